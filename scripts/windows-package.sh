#!/usr/bin/env bash
# make windows-package: the Windows installer, made with NSIS from the application folder of the
# windows-gui build: build-windows/package/Framewright_NMEA2000_Modbus_Slave-VERSION-Setup.exe.
# Prints the installer's path on its last line.
#
# Installed: the two programs and the console tool, the Qt and runtime DLLs and plugins deployed
# beside them, the shipped language files and the NMEA 2000 catalogue (CATALOGUE, with its licence
# and NOTICE); MASTER and PROJECTS are made empty. Never installed:
# what a run of the programs leaves in the build's folder (Framewright.xml, configurations).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=$root/build-windows
jobs=${JOBS:-$(nproc)}

bash scripts/setup.sh --windows-gui "$build/_sources"
bash scripts/build-qt-windows.sh >/dev/null
cmake --preset windows-gui >/dev/null
cmake --build --preset windows-gui --target fw_deploy_qt -j "$jobs"

version=$(sed -n 's/^project(Framewright VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "windows-package.sh: no version in CMakeLists.txt's project()" >&2; exit 1; }
app=$build/app
package=$build/package
stage=$package/stage
rm -rf "$package"
mkdir -p "$stage/LANGUAGE" "$stage/CATALOGUE"

# The programs and DLLs of the application folder, the plugins in their folders, the language
# files and the catalogue from the sources.
cp "$app"/*.exe "$app"/*.dll "$stage/"
(cd "$app" && find . -mindepth 2 -name '*.dll' -print0 | xargs -0 -r cp --parents -t "$stage")
cp -r dist/LANGUAGE/. "$stage/LANGUAGE/"
cp -r dist/catalogue/. "$stage/CATALOGUE/"

# The install and remove lists, in NSIS' terms: Windows separators, "$" doubled.
nsis_path() { local p=${1//\//\\}; printf '%s' "${p//\$/\$\$}"; }
files=$package/files.nsh
unfiles=$package/unfiles.nsh
: >"$files"
: >"$unfiles"
while IFS= read -r dir; do
  rel=${dir#.}
  rel=${rel#/}
  printf 'SetOutPath "$INSTDIR%s"\n' "${rel:+\\$(nsis_path "$rel")}" >>"$files"
  while IFS= read -r file; do
    printf 'File "%s"\n' "$stage/${file#./}" >>"$files"
    printf 'Delete "$INSTDIR\\%s"\n' "$(nsis_path "${file#./}")" >>"$unfiles"
  done < <(cd "$stage" && find "$dir" -mindepth 1 -maxdepth 1 -type f | sort)
done < <(cd "$stage" && find . -type d | sort)
# Folders deepest first, each removed only when nothing else is left in it.
(cd "$stage" && find . -mindepth 1 -type d | sort -r) | while IFS= read -r dir; do
  printf 'RMDir "$INSTDIR\\%s"\n' "$(nsis_path "${dir#./}")" >>"$unfiles"
done

out=$package/Framewright_NMEA2000_Modbus_Slave-$version-Setup.exe
makensis -V2 -DFILES="$files" -DUNFILES="$unfiles" -DVERSION="$version" -DOUTFILE="$out" dist/windows/Framewright.nsi
echo "$out"

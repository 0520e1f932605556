#!/usr/bin/env bash
# Qt 6 for Windows (mingw-w64), cross-built from Debian's qt6-base source package, the same version
# as the Linux build's Qt, with the host tools of qt6-base-dev-tools. Built once into a cache folder
# outside the repository and reused after:
#
#   scripts/build-qt-windows.sh            build what is missing, then print the Qt prefix
#   scripts/build-qt-windows.sh --prefix   print the prefix of a complete build holding every Qt
#                                          module the project uses; fail without building otherwise
#
# The cache folder is ${FW_QT_CACHE:-${XDG_CACHE_HOME:-~/.cache}/framewright}/qt-VERSION-mingw-w64:
#   prefix/        the installed Qt; replaced only by an install that passed the checks below
#   complete       written last, after that: the Debian version and the modules built
#   src/, build/   kept, so that a module added to the project later builds in minutes
#   build.log      the output of the last build
# A build that stops half-way leaves no `complete` (or the old one with the old prefix), so it is
# never taken for a good one; the next run goes on from its build folder.
#
# Only the modules the project uses are built: Core, Gui, Widgets, Network (the Windows platform
# plugin, Schannel for HTTPS) and Test always, and any other qt6-base module that a CMake file of
# the project names (Qt6::Concurrent, find_package(Qt6 COMPONENTS Xml) ...), so a module a window
# starts to use is picked up without changes here.
set -euo pipefail
# One block, read whole before it runs: a checkout or pull may change this file during the build.
{
root=$(cd "$(dirname "$0")/.." && pwd)
mode=build
case "${1:-}" in
  "") ;;
  --prefix) mode=prefix ;;
  *) echo "usage: build-qt-windows.sh [--prefix]" >&2; exit 2 ;;
esac

mingw=x86_64-w64-mingw32
host_cmake=/usr/lib/x86_64-linux-gnu/cmake
debian_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools 2>/dev/null || true)
if [ -z "$debian_version" ]; then
  echo "build-qt-windows.sh: qt6-base-dev-tools is not installed: run scripts/setup.sh --windows-gui build-windows/_sources" >&2
  exit 1
fi
upstream_version=${debian_version%%+*}
upstream_version=${upstream_version%%-*}
cache_root=${FW_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/framewright}
cache=$cache_root/qt-$upstream_version-mingw-w64
prefix=$cache/prefix
marker=$cache/complete

# --- The modules the project uses -----------------------------------------------------------------

# Qt module -> the qt6-base feature that builds it; modules without a feature are always built.
declare -A module_feature=(
  [Core]="" [Gui]="" [Widgets]="" [Network]="" [Test]="" [EntryPoint]=""
  [Concurrent]=concurrent [Xml]=xml [PrintSupport]=printsupport [Sql]=sql [DBus]=dbus
  [OpenGL]=opengl [OpenGLWidgets]=opengl
)
always_built=(Core Gui Widgets Network Test)

project_modules() {
  python3 - "$root" <<'EOF'
import os, re, sys
root = sys.argv[1]
found = set()
for folder, subfolders, files in os.walk(root):
    subfolders[:] = [d for d in subfolders if not d.startswith((".", "build"))]
    for name in files:
        if name != "CMakeLists.txt" and not name.endswith(".cmake"):
            continue
        text = open(os.path.join(folder, name), encoding="utf-8", errors="replace").read()
        text = re.sub(r"#[^\n]*", "", text)
        found.update(re.findall(r"\bQt6?::(\w+)", text))
        for call in re.findall(r"find_package\s*\(\s*Qt6\b([^)]*)\)", text, re.I):
            words = call.split()
            for i, word in enumerate(words):
                if word in ("COMPONENTS", "OPTIONAL_COMPONENTS"):
                    found.update(w for w in words[i + 1:] if re.fullmatch(r"[A-Z]\w*", w) and w.upper() != w)
print(" ".join(sorted({re.sub(r"Private$", "", m) for m in found})))
EOF
}

wanted=("${always_built[@]}")
for m in $(project_modules); do
  if [ -z "${module_feature[$m]+set}" ]; then
    echo "build-qt-windows.sh: the project uses Qt module $m, which is not part of qt6-base; only qt6-base is built for Windows here" >&2
    exit 1
  fi
  [ "$m" = EntryPoint ] && continue
  [[ " ${wanted[*]} " == *" $m "* ]] || wanted+=("$m")
done

marker_value() { sed -n "s/^$1=//p" "$marker" 2>/dev/null; }

# True when the complete build holds this Debian version and every wanted module.
build_is_complete() {
  [ -f "$marker" ] && [ -d "$prefix" ] || return 1
  [ "$(marker_value debian-version)" = "$debian_version" ] || return 1
  local built m
  built=" $(marker_value modules) "
  for m in "${wanted[@]}"; do [[ "$built" == *" $m "* ]] || return 1; done
}

mkdir -p "$cache_root"
exec 8>"$cache.lock"

if [ "$mode" = prefix ]; then
  if ! flock -s -w 10 8; then
    echo "build-qt-windows.sh: Qt for Windows is being built right now (log: $cache/build.log); try again when it is done" >&2
    exit 1
  fi
  if ! build_is_complete; then
    echo "build-qt-windows.sh: no complete Qt $upstream_version for Windows with modules ${wanted[*]} in $cache: run scripts/build-qt-windows.sh (about an hour on two cores)" >&2
    exit 1
  fi
  echo "$prefix"
  exit 0
fi

flock 8
if build_is_complete; then
  echo "Qt $debian_version for Windows is built already ($(marker_value modules)), built in $(marker_value build-time)"
  echo "$prefix"
  exit 0
fi

# A module built before and no longer used stays: the prefix only ever grows.
for m in $(marker_value modules); do
  [ "$(marker_value debian-version)" = "$debian_version" ] || break
  [[ " ${wanted[*]} " == *" $m "* ]] || wanted+=("$m")
done

mkdir -p "$cache"
log=$cache/build.log
exec > >(tee "$log") 2>&1
started=$(date +%s)
echo "== Qt $debian_version for Windows, modules ${wanted[*]}, in $cache (log: $log)"

# Only idle time of a machine shared with others: the lowest CPU and I/O priority.
low=(nice -n 19)
command -v ionice >/dev/null && low+=(ionice -c3)

# --- Sources --------------------------------------------------------------------------------------

if [ "$(cat "$cache/src.version" 2>/dev/null)" != "$debian_version" ] || [ ! -f "$cache/src/CMakeLists.txt" ]; then
  rm -rf "$cache/build" "$cache/src.version"
  echo "== Fetching Debian's qt6-base $debian_version sources"
  bash "$root/scripts/debian-source.sh" qt6-base "$debian_version" "$cache/src"
  echo "$debian_version" >"$cache/src.version"
fi

# The build folder refers to its toolchain file by path: a copy in the cache outlives any checkout.
# Copied only when changed: a newer time stamp alone would make the next run configure Qt again.
cmp -s "$root/cmake/mingw-w64-x86_64.cmake" "$cache/mingw-w64-x86_64.cmake" ||
  cp "$root/cmake/mingw-w64-x86_64.cmake" "$cache/mingw-w64-x86_64.cmake"

# --- Configure ------------------------------------------------------------------------------------

features=(
  # Debian's repacked sources drop the Wintab header that tablet events need, and with OpenGL off
  # the Windows platform plugin still reaches for its OpenGL context through dynamicgl.
  -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF
  # The bundled third-party libraries: Debian ships none of them for mingw-w64.
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_libb2=OFF -DFEATURE_system_textmarkdownreader=OFF
  # HTTPS through Windows' own Schannel, no OpenSSL to ship.
  -DFEATURE_openssl=OFF -DINPUT_openssl=no
  -DFEATURE_vulkan=OFF
)
declare -A feature_on=()
for m in "${wanted[@]}"; do
  [ -n "${module_feature[$m]}" ] && feature_on[${module_feature[$m]}]=1
done
for f in concurrent xml printsupport sql dbus opengl; do
  if [ -n "${feature_on[$f]:-}" ]; then features+=(-DFEATURE_$f=ON); else features+=(-DFEATURE_$f=OFF); fi
done
[ -n "${feature_on[opengl]:-}" ] && features+=(-DINPUT_opengl=desktop) || features+=(-DINPUT_opengl=no)

launcher=()
command -v ccache >/dev/null && launcher=(-DQT_USE_CCACHE=ON)

echo "== Configuring"
"${low[@]}" cmake -G Ninja -S "$cache/src" -B "$cache/build" \
  -DCMAKE_TOOLCHAIN_FILE="$cache/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  "${launcher[@]}" "${features[@]}"

# --- Build and install ----------------------------------------------------------------------------

echo "== Building (lowest priority, ${JOBS:-$(nproc)} jobs)"
"${low[@]}" cmake --build "$cache/build" -j "${JOBS:-$(nproc)}"

partial=$cache/prefix.partial
rm -rf "$partial"
"${low[@]}" cmake --install "$cache/build" --prefix "$partial" >/dev/null

# --- Checks: every module, the plugins the programs and tests load, and every DLL they import -----

problems=()
for m in "${wanted[@]}"; do
  [ -f "$partial/bin/Qt6$m.dll" ] || problems+=("bin/Qt6$m.dll is missing")
  [ -f "$partial/lib/cmake/Qt6$m/Qt6${m}Config.cmake" ] || problems+=("lib/cmake/Qt6$m is missing")
done
for p in platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll tls/qschannelbackend.dll; do
  [ -f "$partial/plugins/$p" ] || problems+=("plugins/$p is missing")
done
runtime_dirs=()
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  found=$($mingw-g++-posix -print-file-name=$dll)
  [ -f "$found" ] && runtime_dirs+=("$(dirname "$found")")
done
while IFS= read -r -d '' dll; do
  objdump_out=$($mingw-objdump -p "$dll") || { problems+=("${dll#$partial/} cannot be read"); continue; }
  grep -q 'pei-x86-64' <<<"$objdump_out" || problems+=("${dll#$partial/} is no 64-bit Windows DLL")
  for import in $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$objdump_out"); do
    case "$import" in
      Qt6*) [ -f "$partial/bin/$import" ] || problems+=("${dll#$partial/} imports $import, which was not built") ;;
      lib*.dll)
        ok=0
        for d in "${runtime_dirs[@]}"; do [ -f "$d/$import" ] && ok=1; done
        [ $ok -eq 1 ] || problems+=("${dll#$partial/} imports $import, found nowhere in the mingw-w64 runtime")
        ;;
    esac
  done
done < <(find "$partial/bin" "$partial/plugins" -name '*.dll' -print0)
if [ ${#problems[@]} -gt 0 ]; then
  printf 'build-qt-windows.sh: the Qt install in %s is not usable:\n' "$partial" >&2
  printf '  %s\n' "${problems[@]}" >&2
  exit 1
fi

seconds=$(($(date +%s) - started))
took="$((seconds / 60)) min $((seconds % 60)) s"
rm -f "$marker"
rm -rf "$prefix"
mv "$partial" "$prefix"
printf 'debian-version=%s\nmodules=%s\nbuild-time=%s\n' "$debian_version" "${wanted[*]}" "$took" >"$marker.tmp"
mv "$marker.tmp" "$marker"
echo "== Qt $debian_version for Windows built and checked in $took: $prefix"
echo "$prefix"
exit 0
}

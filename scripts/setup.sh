#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and screenshots need.
# Does nothing when they are all there already.
#   scripts/setup.sh                      the Linux build
#   scripts/setup.sh --fuzz               also clang and libFuzzer for the fuzz targets
#   scripts/setup.sh --windows SRC_DIR    also the Windows cross build under Wine, and the pugixml
#                                         sources (Debian's, the same version as the Linux build's)
#                                         unpacked into SRC_DIR/pugixml
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libpugixml-dev libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  xvfb xauth python3 fonts-dejavu-core
)
windows_sources=""
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi
if [ "${1:-}" = "--windows" ]; then
  windows_sources="${2:?usage: setup.sh --windows SRC_DIR}"
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev)
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
apt_updated=0

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  apt_updated=1
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ -n "$windows_sources" ] || exit 0
[ -f "$windows_sources/pugixml/CMakeLists.txt" ] && exit 0

# Source entries for this release, derived from the machine's own binary entries (same archive,
# same suites), so no mirror is named here. Other archives the machine lists are left alone.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
src_list=/etc/apt/sources.list.d/framewright-deb-src.sources
if [ -n "$codename" ] && [ ! -f "$src_list" ] && ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
  derived=$(
    {
      # deb822 files: stanzas of type deb whose suites name this release.
      for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v codename="$codename" '
          function flush() { if (stanza != "" && is_deb && has_suite) print stanza "\n"; stanza = ""; is_deb = 0; has_suite = 0 }
          /^[[:space:]]*$/ { flush(); next }
          /^#/ { next }
          /^Types:/ { is_deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/); stanza = stanza "Types: deb-src\n"; next }
          /^Suites:/ { has_suite = ($0 ~ ("[[:space:]]" codename "([[:space:]-]|$)")) }
          { stanza = stanza $0 "\n" }
          END { flush() }' "$f"
      done
      # One-line entries, converted to the same format.
      for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v codename="$codename" '
          $1 == "deb" {
            i = 2; opts = ""
            if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
            if ($(i + 1) !~ ("^" codename "([-/]|$)")) next
            comps = ""; for (j = i + 2; j <= NF; j++) comps = comps " " $j
            signed = ""
            if (match(opts, /signed-by=[^] ]+/)) signed = "Signed-By: " substr(opts, RSTART + 10, RLENGTH - 10) "\n"
            printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n%s\n", $i, $(i + 1), comps, signed
          }' "$f"
      done
    }
  )
  if [ -z "$derived" ]; then
    echo "setup.sh: no Debian source entries could be derived for $codename; add deb-src entries and run again" >&2
    exit 1
  fi
  printf '%s\n' "$derived" | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  apt_updated=0
fi
[ "$apt_updated" -eq 1 ] || "${sudo_cmd[@]}" apt-get update -qq

# Debian's pugixml sources with Debian's patches applied, the same version as libpugixml-dev.
version=$(dpkg-query -W -f='${source:Version}' libpugixml-dev)
work=$(mktemp -d "${TMPDIR:-/tmp}/fw-pugixml.XXXXXX")
(cd "$work" && apt-get source -qq "pugixml=$version" >/dev/null)
mkdir -p "$windows_sources"
rm -rf "$windows_sources/pugixml"
mv "$work"/pugixml-*/ "$windows_sources/pugixml"
rm -rf "$work"

#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and screenshots need.
# Does nothing when they are all there already.
#   scripts/setup.sh --run                only what building and running the programs needs (make run)
#   scripts/setup.sh                      the Linux build with its tests
#   scripts/setup.sh --fuzz               also clang and libFuzzer for the fuzz targets
#   scripts/setup.sh --windows SRC_DIR    also the Windows cross build under Wine, and the pugixml
#                                         sources (Debian's, the same version as the Linux build's)
#                                         unpacked into SRC_DIR/pugixml
#   scripts/setup.sh --windows-gui SRC_DIR  the same, and what the Windows window programs and their
#                                         installer need (Qt itself: scripts/build-qt-windows.sh)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libpugixml-dev libcli11-dev nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core
)
# The tests, the benchmarks and the screenshots.
# libmodbus and can-utils: the Modbus master and the CAN log tools the gateway is tested against.
[ "${1:-}" = "--run" ] || packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth python3
                                    libmodbus-dev can-utils)
windows_sources=""
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi
case "${1:-}" in
  --windows | --windows-gui)
    windows_sources="${2:?usage: setup.sh $1 SRC_DIR}"
    packages+=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev)
    # The installer, and Wine's own Tahoma and the other fonts Windows programs expect, so that the
    # window tests measure their texts in a Windows-like font.
    [ "$1" = --windows ] || packages+=(nsis fonts-wine)
    ;;
esac

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ -n "$windows_sources" ] || exit 0
[ -f "$windows_sources/pugixml/CMakeLists.txt" ] && exit 0

# Debian's pugixml sources with Debian's patches applied, the same version as libpugixml-dev.
bash "$(dirname "$0")/debian-source.sh" pugixml "$(dpkg-query -W -f='${source:Version}' libpugixml-dev)" \
  "$windows_sources/pugixml"

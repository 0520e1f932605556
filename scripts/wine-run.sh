#!/usr/bin/env bash
# Runs a program of the Windows build under Wine: `wine-run.sh PROGRAM.exe ARGS...` (CMake uses it
# as the emulator for tests and test discovery).
#
# The Wine prefix lives in the build tree (FW_WINEPREFIX overrides it), so the user's own ~/.wine
# stays untouched. Its COM ports are ours alone: Wine maps the machine's serial devices (/dev/ttyS0,
# often the machine's console) to COM numbers, and the port tests open every COM number. So the
# prefix reserves COM1 to COM255 empty in HKLM\Software\Wine\Ports before any program runs, and any
# COM link to a real device that Wine still makes (it puts one on COM256) is removed before the
# program starts. Tests map a port with `wine-run.sh --map COMn PATH` (then restart the server).
#
# `wine-run.sh --dll-path DIR[:DIR...] PROGRAM.exe ...` also lets the program load DLLs from those
# folders (the window tests load Qt from where it was built, not from a deployed copy).
# `--font-dir DIR` gives Qt's offscreen platform its fonts: on Windows it reads them from one folder
# (QT_QPA_FONTDIR) and, finding none, measures every letter as a box as wide as the font is high.
# Wine keeps the QT_ variables of Linux programs from Windows ones; WINEQT_... reaches them as QT_...
set -euo pipefail

dll_path=""
font_dir=""
while true; do
  case "${1:-}" in
    --dll-path) dll_path=$2; shift 2 ;;
    --font-dir) font_dir=$2; shift 2 ;;
    *) break ;;
  esac
done

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "wine-run.sh: wine64 not found: run scripts/setup.sh --windows" >&2; exit 127; }
server=$(command -v wineserver)

prefix_for() {
  local dir
  dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ -f "$dir/CMakeCache.txt" ] || { echo "wine-run.sh: $1 is not inside a build tree; set FW_WINEPREFIX" >&2; exit 1; }
  echo "$dir/wine-prefix"
}

quiet() { "$@" </dev/null >/dev/null 2>&1; }

init_prefix() {
  quiet "$wine" wineboot -i
  local reg="$WINEPREFIX/framewright-ports.reg"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
    for n in $(seq 1 255); do printf '"COM%d"=""\r\n' "$n"; done
  } >"$reg"
  quiet "$wine" regedit /S "$reg"
  quiet "$server" -k || true
  quiet "$server" -w || true
  touch "$WINEPREFIX/.framewright-ports"
}

# True while a Wine server runs for this prefix: its services have made their links already, and
# a previous run removed those to real devices.
server_running() {
  local id
  id=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
  compgen -G "/tmp/wine-*/$id/socket" >/dev/null || compgen -G "/tmp/.wine-$(id -u)/$id/socket" >/dev/null
}

# Starts a server that outlives this program for a while, lets Wine's services make their links,
# then removes every COM link to a real device.
prepare_session() {
  server_running && return 0
  quiet "$server" -p30 || true
  quiet "$wine" cmd /c exit
  local link
  for link in "$WINEPREFIX"/dosdevices/com*; do
    [ -L "$link" ] || continue
    case "$(readlink "$link")" in /dev/*) rm -f "$link" ;; esac
  done
  for link in "$WINEPREFIX"/dosdevices/com*; do
    if [ -L "$link" ] && [[ "$(readlink "$link")" == /dev/* ]]; then
      echo "wine-run.sh: $link still points at $(readlink "$link"); not running" >&2
      exit 1
    fi
  done
}

if [ "${1:-}" = "--map" ]; then
  # wine-run.sh --map COMn PATH [BUILD_DIR]: COMn opens PATH from the next Wine session on.
  export WINEPREFIX=${FW_WINEPREFIX:-${4:-.}/wine-prefix}
else
  export WINEPREFIX=${FW_WINEPREFIX:-$(prefix_for "$1")}
fi
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or Gecko installers, and no menu entries or file types of the prefix's programs (shortcuts
# an installer makes) in the desktop of the user running the tests.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
if [ -n "$dll_path" ]; then
  IFS=: read -ra dll_dirs <<<"$dll_path"
  for dir in "${dll_dirs[@]}"; do WINEPATH="${WINEPATH:+$WINEPATH;}Z:${dir//\//\\}"; done
  export WINEPATH
fi
if [ -n "$font_dir" ]; then
  export WINEQT_QPA_FONTDIR=${WINEQT_QPA_FONTDIR:-Z:${font_dir//\//\\}}
fi

mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$WINEPREFIX/.framewright-ports" ] || init_prefix

if [ "${1:-}" = "--map" ]; then
  quiet "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$2" /t REG_SZ /d "$3" /f
  quiet "$server" -k || true
  quiet "$server" -w || true
  exit 0
fi

prepare_session
flock -u 9
exec 9>&-
exec "$wine" "$@"

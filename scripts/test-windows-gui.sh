#!/usr/bin/env bash
# make test-windows-gui: the two window programs built for Windows with Qt (built once by
# scripts/build-qt-windows.sh, an hour or more the first time), every test of that build under Wine
# (the window tests offscreen), then real starts under Wine on a virtual X display:
#   - the configurator shows its main window and writes Framewright.xml when closed;
#   - the updater, started with the command line of the update dialog, updates the simulated device
#     through COM1 and ends with its three "OK" statuses;
#   - the installer installs the application folder, the installed configurator starts, an upgrade
#     keeps the user's configurations and settings, and the uninstaller leaves them.
set -euo pipefail
source "$(dirname "$0")/wine-test-common.sh"
cd "$root"
jobs=${JOBS:-$(nproc)}

bash scripts/setup.sh --windows-gui "$build/_sources"
bash scripts/build-qt-windows.sh
cmake --preset windows-gui
cmake --build --preset windows-gui -j "$jobs"
build_linux_simulator

# Captions of the windows the real starts look for.
configurator_caption="Velmora - Configurator SW38104"
updater_caption="RU38104 ZIV Uzeviv"
driver=$build/tests/fw_window_driver.exe

# A virtual display of our own for the whole run, so every Wine program of the session uses it.
display_file=$build/xvfb.display
rm -f "$display_file"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$display_file" >"$build/xvfb.log" 2>&1 &
started+=($!)
for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "Xvfb did not start: $(cat "$build/xvfb.log")" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$display_file")

WINEPREFIX=$FW_WINEPREFIX wineserver -k </dev/null >/dev/null 2>&1 || true
map_loopback_port
start_wine_session

echo "== Windows tests under Wine, window tests among them"
run_windows_tests windows-gui

failures=()
fail() { echo "FAILED: $*" >&2; failures+=("$*"); }

# Waits at most SECONDS for background process PID to end; its exit code, or 124 at the limit.
wait_end() {
  local pid=$1 seconds=$2 n
  for n in $(seq 1 $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 124
  fi
  wait "$pid"
}

# Starts the configurator of APP (a Linux path), waits for its main window, closes it as its close
# box does, and checks that it wrote a settings file.
start_and_close_configurator() {
  local app=$1 out=$2 caption
  rm -f "$app/Framewright.xml"
  "$wine_run" "$app/Framewright_NMEA2000_Modbus_Slave.exe" >"$out" 2>&1 &
  local pid=$!
  if ! caption=$("$wine_run" "$driver" wait "$configurator_caption" 120 | tr -d '\r'); then
    kill "$pid" 2>/dev/null || true
    fail "the configurator in $app showed no main window (its output: $out)"
    return 0
  fi
  echo "main window: $caption"
  "$wine_run" "$driver" close "$configurator_caption"
  wait_end "$pid" 30 || { fail "the configurator in $app did not end after its main window was closed"; return 0; }
  if [ ! -f "$app/Framewright.xml" ]; then
    fail "the configurator in $app wrote no Framewright.xml on close"
  elif ! python3 -c 'import sys, xml.etree.ElementTree as t; sys.exit(t.parse(sys.argv[1]).getroot().tag != "Conf_Settings")' "$app/Framewright.xml"; then
    fail "$app/Framewright.xml is no settings file"
  else
    echo "Framewright.xml written on close: OK"
  fi
}

echo "== The configurator under Wine"
# A copy of the application folder, as installed: the programs find Qt beside them and nowhere else.
work=$build/real-start
rm -rf "$work"
mkdir -p "$work"
cp -a "$build/app" "$work/app"
rm -rf "$work/app/PROJECTS"/* "$work/app/MASTER"/* "$work/app/Framewright.xml"
start_and_close_configurator "$work/app" "$work/configurator.out"

echo "== The updater under Wine, through COM1 against the simulated device"
make_update_files "$work"
cp "$work/firmware.sim" "$work/app/MASTER/sim38104.sim"
mkdir -p "$work/app/PROJECTS/Wine/bin"
cp "$work/bank.bin" "$work/app/PROJECTS/Wine/bin/bank.bin"
start_simulated_device "$work"
# The updater's status lines reach the debug output, which Wine's debugstr channel prints.
WINEDEBUG=+debugstr "$wine_run" "$work/app/USB_38104_Update.exe" '\\.\COM1' FW FR PW PR \
  "$(win_path "$work/app/MASTER/sim38104.sim")" "$(win_path "$work/app/PROJECTS/Wine/bin/bank.bin")" \
  >"$work/updater.out" 2>&1 &
updater=$!
statuses() { tr -d '\r' <"$work/updater.out" | grep -oE '(INIT|FIRMWARE|PROJECT): [^"\\]*' || true; }
stages_ok() { statuses | grep -E '^(INIT|FIRMWARE|PROJECT): OK$' | sort -u | wc -l; }
for _ in $(seq 1 1200); do
  [ "$(stages_ok)" -eq 3 ] && break
  statuses | grep -qE ': (Device Not Found|PROTECTION|Error.*|File .* not found)$' && break
  kill -0 "$updater" 2>/dev/null || break
  sleep 0.1
done
echo "updater statuses:"
statuses | sed 's/^/  /'
if [ "$(stages_ok)" -ne 3 ]; then
  fail "the updater did not end with INIT, FIRMWARE and PROJECT \"OK\" (its output: $work/updater.out)"
fi
"$wine_run" "$driver" close "$updater_caption" || fail "the updater's window was not there to close"
wait_end "$updater" 30 || fail "the updater did not end after its window was closed"
check_device_holds "$work" "$work/app/MASTER/sim38104.sim" "$work/app/PROJECTS/Wine/bin/bank.bin" ||
  fail "the simulated device does not hold what the updater sent"

echo "== The installer under Wine"
installer=$(bash scripts/windows-package.sh | tail -n 1)
# A Wine prefix of its own, new each time: a machine where nothing was installed before.
export FW_WINEPREFIX=$build/wine-prefix-installer
WINEPREFIX=$FW_WINEPREFIX wineserver -k </dev/null >/dev/null 2>&1 || true
rm -rf "$FW_WINEPREFIX"
installed="$FW_WINEPREFIX/drive_c/Program Files/Framewright NMEA2000 Modbus Slave"
shortcut="$FW_WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Framewright/Framewright NMEA 2000 Modbus Slave.lnk"
install() {
  "$wine_run" "$installer" /S >"$work/installer.out" 2>&1 || fail "the installer ended with $?"
  WINEPREFIX=$FW_WINEPREFIX wineserver -w
}
grep -qa requireAdministrator "$installer" || fail "the installer does not ask for administrator rights"
grep -qa requireAdministrator "$build/app/Framewright_NMEA2000_Modbus_Slave.exe" ||
  fail "the configurator does not ask for administrator rights"

install
for f in Framewright_NMEA2000_Modbus_Slave.exe USB_38104_Update.exe framewright.exe uninstall.exe \
  Qt6Core.dll Qt6Widgets.dll platforms/qwindows.dll LANGUAGE/Italiano.lng; do
  [ -f "$installed/$f" ] || fail "the installer did not install $f"
done
for d in MASTER PROJECTS; do [ -d "$installed/$d" ] || fail "the installer made no $d folder"; done
[ -f "$shortcut" ] || fail "the installer made no Start-menu entry"
start_and_close_configurator "$installed" "$work/installed-configurator.out"

# The user's own: a configuration, a language file and the settings just written, which an upgrade
# and the uninstaller must keep.
mkdir -p "$installed/PROJECTS/Kept"
echo '<kept/>' >"$installed/PROJECTS/Kept/ParGen.xml"
echo 'STR 15 = Mine' >"$installed/LANGUAGE/Mine.lng"
cp "$installed/Framewright.xml" "$work/settings-before-upgrade.xml"
install
cmp -s "$installed/Framewright.xml" "$work/settings-before-upgrade.xml" || fail "an upgrade changed Framewright.xml"
[ -f "$installed/PROJECTS/Kept/ParGen.xml" ] || fail "an upgrade lost a configuration in PROJECTS"
[ -f "$installed/Framewright_NMEA2000_Modbus_Slave.exe" ] || fail "an upgrade left no configurator"

"$wine_run" "$installed/uninstall.exe" /S >"$work/uninstaller.out" 2>&1 || fail "the uninstaller ended with $?"
# It goes on from a copy of itself in the temporary folder: wait for the session to be idle.
WINEPREFIX=$FW_WINEPREFIX wineserver -w
left=$(cd "$installed" && find . -type f | sort | tr '\n' ' ')
[ "$left" = "./Framewright.xml ./LANGUAGE/Mine.lng ./PROJECTS/Kept/ParGen.xml " ] ||
  fail "after the uninstaller, the folder should hold the user's settings and configurations alone; it holds: $left"
[ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu entry"

if [ ${#failures[@]} -gt 0 ]; then
  printf '\n%d failure(s):\n' ${#failures[@]} >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "Windows window programs, their tests and the installer under Wine: OK"

#!/usr/bin/env bash
# make test-windows-gui: the two window programs built for Windows with Qt (built once by
# scripts/build-qt-windows.sh, an hour or more the first time), every test of that build under Wine
# (the window tests offscreen), then real starts under Wine on a virtual X display:
#   - the configurator shows its main window and writes Framewright.xml when closed;
#   - "Update Device USB" builds the bank image of a configuration, and the update dialog starts the
#     updater, which updates the simulated device through COM1 and ends with its three "OK" statuses;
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

failures=()
fail() { echo "FAILED: $*" >&2; failures+=("$*"); }

# A failed test does not stop the run: the real starts and the installer are checked too, and every
# failure is listed at the end.
echo "== Windows tests under Wine, window tests among them"
run_windows_tests windows-gui || fail "Windows tests under Wine (ctest --preset windows-gui lists them above)"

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

# Starts the configurator of APP (a Linux path), with Wine's debug channels WINEDEBUG if given, and
# waits for its main window. Sets `configurator` to its process.
start_configurator() {
  local app=$1 out=$2 caption
  WINEDEBUG=${3:-$WINEDEBUG} "$wine_run" "$app/Framewright_NMEA2000_Modbus_Slave.exe" >"$out" 2>&1 &
  configurator=$!
  if ! caption=$("$wine_run" "$driver" wait "$configurator_caption" 120 | tr -d '\r'); then
    kill "$configurator" 2>/dev/null || true
    fail "the configurator in $app showed no main window (its output: $out)"
    return 1
  fi
  echo "main window: $caption"
}

# Closes the main window as its close box does, and checks that the configurator ends and that
# its settings file is there.
close_configurator() {
  local app=$1
  "$wine_run" "$driver" close "$configurator_caption"
  wait_end "$configurator" 30 || { fail "the configurator in $app did not end after its main window was closed"; return 1; }
  if [ ! -f "$app/Framewright.xml" ]; then
    fail "the configurator in $app wrote no Framewright.xml on close"
  elif ! python3 -c 'import sys, xml.etree.ElementTree as t; sys.exit(t.parse(sys.argv[1]).getroot().tag != "Conf_Settings")' "$app/Framewright.xml"; then
    fail "$app/Framewright.xml is no settings file"
  else
    echo "Framewright.xml written on close: OK"
  fi
}

# The first start, in a folder without settings: the main window, and the settings on close.
first_start() {
  local app=$1 out=$2
  rm -f "$app/Framewright.xml"
  if start_configurator "$app" "$out"; then close_configurator "$app" || true; fi
}

echo "== The configurator under Wine"
# A copy of the application folder, as installed: the programs find Qt beside them and nowhere else.
work=$build/real-start
rm -rf "$work"
mkdir -p "$work"
cp -a "$build/app" "$work/app"
app=$work/app
rm -rf "$app/PROJECTS"/* "$app/MASTER"/* "$app/Framewright.xml"
first_start "$app" "$work/configurator.out"

echo "== Update Device USB under Wine: the updater through COM1 against the simulated device"
# An empty configuration "Wine", remembered as the last one so the configurator reopens it, and a
# firmware image in MASTER.
make_update_files "$work"
cp "$work/firmware.sim" "$app/MASTER/sim38104.sim"
mkdir -p "$app/PROJECTS/Wine/bin"
python3 - "$app/Framewright.xml" Wine <<'EOF'
import os, sys, xml.etree.ElementTree as t
# The first start wrote the settings; should it have failed, a file with this one entry will do.
tree = t.parse(sys.argv[1]) if os.path.exists(sys.argv[1]) else t.ElementTree(t.Element("Conf_Settings"))
group = tree.getroot().find("lastproj")
if group is None:
    group = t.SubElement(tree.getroot(), "lastproj")
name = group.find("projectname")
if name is None:
    name = t.SubElement(group, "projectname")
name.text = sys.argv[2]
tree.write(sys.argv[1], encoding="utf-8", xml_declaration=True)
EOF
start_simulated_device "$ports/simulator" "$work/simulator.out" --baud 0 --dump "$work/dump"
# The updater's status lines reach the debug output, which Wine's debugstr channel prints; the
# updater started by the configurator writes to the configurator's output.
out=$work/update.out
statuses() { tr -d '\r' <"$out" | grep -oE '(INIT|FIRMWARE|PROJECT): [^"\\]*' || true; }
stages_ok() { statuses | grep -E '^(INIT|FIRMWARE|PROJECT): OK$' | sort -u | wc -l; }
if start_configurator "$app" "$out" +debugstr; then
  # The focus starts on the first control, the Information button; with a configuration open, Tab
  # walks Options, Close and the nine step buttons (reading a device's configuration among them) in
  # order, so the eleventh Tab reaches the last of them, "Update Device USB". (Shift+Tab stops on
  # the web address: Qt 6.4 finds a label's only link again when going back from it.) Enter in the
  # update dialog is "Execute Update Firmware", with COM1 (the first port) and the first choice of
  # steps.
  "$wine_run" "$driver" keys "$configurator_caption" $(printf 'tab %.0s' $(seq 1 11)) space ||
    fail "no keys could be typed into the main window"
  if "$wine_run" "$driver" wait "Update Device by USB" 60 >/dev/null; then
    "$wine_run" "$driver" keys "Update Device by USB" enter || fail "no keys could be typed into the update dialog"
    "$wine_run" "$driver" wait "$updater_caption" 60 >/dev/null || fail "the update dialog started no updater"
    # At most two minutes, however busy the machine.
    deadline=$((SECONDS + 120))
    while [ $SECONDS -lt $deadline ]; do
      [ "$(stages_ok)" -eq 3 ] && break
      statuses | grep -qE ': (Device Not Found|PROTECTION|Error.*|File .* not found)$' && break
      sleep 0.5
    done
    echo "updater statuses:"
    statuses | sed 's/^/  /'
    [ "$(stages_ok)" -eq 3 ] ||
      fail "the updater did not end with INIT, FIRMWARE and PROJECT \"OK\" (the output: $out)"
    "$wine_run" "$driver" close "$updater_caption" || fail "the updater's window was not there to close"
    "$wine_run" "$driver" gone "$updater_caption" 30 || fail "the updater did not end after its window was closed"
    # The dialog stays open for another run: its close box leaves it. (Escape would need the focus
    # back from the updater, which Wine does not hand to another program's window on request.) The
    # configurator ignores the close box until it has seen the updater's process end, which comes a
    # little after its window has gone: the box is pressed again, as a user would, for 30 s at most.
    dialog_closed=0
    deadline=$((SECONDS + 30))
    while [ $SECONDS -lt $deadline ]; do
      "$wine_run" "$driver" close "Update Device by USB" || { fail "the update dialog was not there to close"; break; }
      if "$wine_run" "$driver" gone "Update Device by USB" 2; then dialog_closed=1; break; fi
    done 2>/dev/null
    [ $dialog_closed -eq 1 ] || fail "the update dialog did not close with its close box once the updater had ended"
  else
    fail "Tab to \"Update Device USB\" and Space in the main window opened no update dialog (the output: $out)"
  fi
  close_configurator "$app" || true
fi
check_device_holds "$work" "$app/MASTER/sim38104.sim" "$app/PROJECTS/Wine/bin/bank.bin" ||
  fail "the simulated device does not hold the firmware image and the bank image the configurator built"

echo "== The installer under Wine"
installer=$(bash scripts/windows-package.sh | tail -n 1)
# A Wine prefix of its own, new each time: a machine where nothing was installed before.
export FW_WINEPREFIX=$build/wine-prefix-installer
WINEPREFIX=$FW_WINEPREFIX wineserver -k </dev/null >/dev/null 2>&1 || true
rm -rf "$FW_WINEPREFIX"
installed="$FW_WINEPREFIX/drive_c/Program Files/Framewright NMEA2000 Modbus Slave"
shortcut="$FW_WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Framewright/Framewright NMEA 2000 Modbus Slave.lnk"
run_installer() {
  "$wine_run" "$installer" /S >"$work/installer.out" 2>&1 || fail "the installer ended with $?"
  WINEPREFIX=$FW_WINEPREFIX wineserver -w
}
grep -qa requireAdministrator "$installer" || fail "the installer does not ask for administrator rights"
grep -qa requireAdministrator "$build/app/Framewright_NMEA2000_Modbus_Slave.exe" ||
  fail "the configurator does not ask for administrator rights"

run_installer
for f in Framewright_NMEA2000_Modbus_Slave.exe USB_38104_Update.exe framewright.exe uninstall.exe \
  Qt6Core.dll Qt6Widgets.dll platforms/qwindows.dll LANGUAGE/Italiano.lng CATALOGUE/pgns.txt CATALOGUE/LICENSE \
  CATALOGUE/NOTICE; do
  [ -f "$installed/$f" ] || fail "the installer did not install $f"
done
for d in MASTER PROJECTS; do [ -d "$installed/$d" ] || fail "the installer made no $d folder"; done
[ -f "$shortcut" ] || fail "the installer made no Start-menu entry"
first_start "$installed" "$work/installed-configurator.out"

# The user's own: a configuration, a language file and the settings just written, which an upgrade
# and the uninstaller must keep.
mkdir -p "$installed/PROJECTS/Kept"
echo '<kept/>' >"$installed/PROJECTS/Kept/ParGen.xml"
echo 'STR 15 = Mine' >"$installed/LANGUAGE/Mine.lng"
cp "$installed/Framewright.xml" "$work/settings-before-upgrade.xml"
run_installer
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

#!/usr/bin/env bash
# make test-windows: builds the Windows preset, runs its tests under Wine, then one whole update by
# the Windows framewright.exe through Wine's COM1 against the Linux device simulator.
set -euo pipefail
source "$(dirname "$0")/wine-test-common.sh"
cd "$root"
jobs=${JOBS:-$(nproc)}

bash scripts/setup.sh --windows "$build/_sources"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
build_linux_simulator

map_loopback_port
start_wine_session

echo "== Windows tests under Wine"
run_windows_tests windows

echo "== Windows framewright.exe update through COM1 against the simulator"
work=$build/end-to-end
rm -rf "$work"
mkdir -p "$work"
make_update_files "$work"
start_simulated_device "$ports/simulator" "$work/simulator.out" --baud 0 --dump "$work/dump"

set +e
"$wine_run" "$build/app/framewright.exe" update '\\.\COM1' FW FR PW PR \
  "$(win_path "$work/firmware.sim")" "$(win_path "$work/bank.bin")" </dev/null 2>&1 | tr -d '\r' | tee "$work/update.out"
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  kill -INT "$sim_pid"
  wait "$sim_pid" || true
  echo "framewright.exe update ended with $status; the simulator said:" >&2
  cat "$work/simulator.out" >&2
  exit 1
fi
check_device_holds "$work" "$work/firmware.sim" "$work/bank.bin"
grep -q 'PROJECT: OK' "$work/update.out" || { echo "end-to-end update: no 'PROJECT: OK' line" >&2; exit 1; }
echo "end-to-end update through Wine's COM1: OK"

echo "== The Windows serial path at the wire's pace: a whole update against the simulator paced at 115200"
# A firmware of the largest size the device takes and a bank image, both written and read back. The
# ratio printed is the transfers' time over the ideal wire time (scripts/wire_pace.py); the Linux
# build's update of the same device is timed beside it. A figure, not a pass mark: only an update
# that does not end OK fails here.
pace=$build/wire-pace
rm -rf "$pace"
mkdir -p "$pace"
make_update_files "$pace" 114688
start_simulated_device "$ports/paced" "$pace/simulator.out" --baud 115200
python3 scripts/wire_pace.py --label "Windows build, Wine's COM1" --baud 115200 -- \
  "$wine_run" "$build/app/framewright.exe" update '\\.\COM1' FW FR PW PR \
  "$(win_path "$pace/firmware.sim")" "$(win_path "$pace/bank.bin")"
python3 scripts/wire_pace.py --label "Linux build, same device" --baud 115200 -- \
  "$root/build/app/framewright" update "$ports/paced" FW FR PW PR "$pace/firmware.sim" "$pace/bank.bin"

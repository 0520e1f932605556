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
start_simulated_device "$work"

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

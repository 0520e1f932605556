#!/usr/bin/env bash
# make test-windows: builds the Windows preset, runs its tests under Wine, then one whole update by
# the Windows framewright.exe through Wine's COM1 against the Linux device simulator.
#
# Wine's COM ports here: COM1 is the simulator's pseudo-terminal, COM2 an echoing pseudo-terminal
# for the serial port tests (FW_TEST_LOOPBACK_PORT); every other number is reserved empty by
# scripts/wine-run.sh, so nothing reaches the machine's own serial devices.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
build=$root/build-windows
ports=$build/ports
wine_run=$root/scripts/wine-run.sh
export FW_WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all

started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  WINEPREFIX=$FW_WINEPREFIX wineserver -k </dev/null >/dev/null 2>&1 || true
}
trap cleanup EXIT

bash scripts/setup.sh --windows "$build/_sources"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
# The simulator is the Linux one, from the Linux build.
[ -f build/build.ninja ] || cmake --preset default
cmake --build build --target framewright -j "$jobs"

# Reads the first line a background program prints (its port), waiting at most 10 s.
first_line() {
  local file=$1 n
  for n in $(seq 1 100); do
    [ -s "$file" ] && { head -n 1 "$file"; return 0; }
    sleep 0.1
  done
  echo "no port printed in $file" >&2
  return 1
}

mkdir -p "$ports"
python3 tests/platform/pty_echo.py "$ports/loopback" >"$ports/loopback.out" 2>&1 &
started+=($!)
first_line "$ports/loopback.out" >/dev/null
"$wine_run" --map COM2 "$ports/loopback" "$build"

# A server started before the tests, with its output away from ctest's pipes, or every test waits
# for Wine's helpers to let go of them. wine-run.sh starts it (and clears the COM links to real
# devices that a new Wine session makes); it stays while programs keep coming.
"$wine_run" "$build/tests/fw_test_child.exe" exit 0 </dev/null >/dev/null 2>&1

echo "== Windows tests under Wine"
# Once in a few hundred starts on a busy machine, Wine ends a program at once with no output at all
# (seen twice in one CI run, never reproduced in a thousand starts); such a case gets one more run.
# A test that really fails fails twice and stays red.
FW_TEST_LOOPBACK_PORT='\\.\COM2' ctest --preset windows -j "$jobs" --repeat until-pass:2

echo "== Windows framewright.exe update through COM1 against the simulator"
work=$build/end-to-end
rm -rf "$work"
mkdir -p "$work"
# Writes DIR/firmware.sim of SIZE bytes and DIR/bank.bin of the real size, both with every byte
# value, so a lost, doubled or shifted block shows.
update_files() {
  python3 - "$1" "$2" <<'EOF'
import os, sys
work, size = sys.argv[1], int(sys.argv[2])
open(os.path.join(work, "firmware.sim"), "wb").write(bytes((i * 7 + i // 256) & 0xFF for i in range(size)))
open(os.path.join(work, "bank.bin"), "wb").write(bytes((i * 13 + 5 + i // 251) & 0xFF for i in range(83968)))
EOF
}

# Starts the simulator on LINK (its output in OUT, further options after) and maps Wine's COM1 to it.
start_device() {
  local link=$1 out=$2
  shift 2
  "$root/build/app/framewright" simulate-device --link "$link" "$@" >"$out" 2>&1 &
  sim_pid=$!
  started+=($sim_pid)
  first_line "$out" >/dev/null
  WINEPREFIX=$FW_WINEPREFIX wineserver -k </dev/null >/dev/null 2>&1 || true
  "$wine_run" --map COM1 "$link" "$build"
}

# A firmware whose length is no multiple of 128.
update_files "$work" 20000
start_device "$ports/simulator" "$work/simulator.out" --baud 0 --dump "$work/dump"

win_path() { printf 'Z:%s' "${1//\//\\}"; }
set +e
"$wine_run" "$build/app/framewright.exe" update '\\.\COM1' FW FR PW PR \
  "$(win_path "$work/firmware.sim")" "$(win_path "$work/bank.bin")" </dev/null 2>&1 | tr -d '\r' | tee "$work/update.out"
status=${PIPESTATUS[0]}
set -e
kill -INT "$sim_pid"
wait "$sim_pid" || true
if [ "$status" -ne 0 ]; then
  echo "framewright.exe update ended with $status; the simulator said:" >&2
  cat "$work/simulator.out" >&2
  exit 1
fi

python3 - "$work" <<'EOF'
import os, struct, sys
work = sys.argv[1]
firmware = open(os.path.join(work, "firmware.sim"), "rb").read()
bank = open(os.path.join(work, "bank.bin"), "rb").read()
dump = os.path.join(work, "dump")
held_firmware = open(os.path.join(dump, "firmware.bin"), "rb").read()
held_bank = open(os.path.join(dump, "bank.bin"), "rb").read()
record = open(os.path.join(dump, "checksum_record.bin"), "rb").read()
failures = []
if held_firmware[:len(firmware)] != firmware:
    failures.append("the device's firmware differs from the file sent")
if held_bank[:len(bank)] != bank:
    failures.append("the device's bank image differs from the file sent")
expected = struct.pack("<III", 0x8000, 0x8000 + len(firmware), sum(firmware) & 0xFFFFFFFF)
if record != expected:
    failures.append("checksum record %s, expected %s" % (record.hex(), expected.hex()))
for f in failures:
    print("end-to-end update: " + f, file=sys.stderr)
sys.exit(1 if failures else 0)
EOF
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
update_files "$pace" 114688
start_device "$ports/paced" "$pace/simulator.out" --baud 115200
python3 scripts/wire_pace.py --label "Windows build, Wine's COM1" --baud 115200 -- \
  "$wine_run" "$build/app/framewright.exe" update '\\.\COM1' FW FR PW PR \
  "$(win_path "$pace/firmware.sim")" "$(win_path "$pace/bank.bin")"
python3 scripts/wire_pace.py --label "Linux build, same device" --baud 115200 -- \
  "$root/build/app/framewright" update "$ports/paced" FW FR PW PR "$pace/firmware.sim" "$pace/bank.bin"

# Shared by the Windows test runs (test-windows.sh, test-windows-gui.sh): sourced, not run.
#
# Wine's COM ports here: COM1 is the simulator's pseudo-terminal, COM2 an echoing pseudo-terminal
# for the serial port tests (FW_TEST_LOOPBACK_PORT); every other number is reserved empty by
# scripts/wine-run.sh, so nothing reaches the machine's own serial devices.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-windows
ports=$build/ports
wine_run=$root/scripts/wine-run.sh
export FW_WINEPREFIX=${FW_WINEPREFIX:-$build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}

# Background programs started here, stopped at exit with the Wine session.
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  WINEPREFIX=$FW_WINEPREFIX wineserver -k </dev/null >/dev/null 2>&1 || true
}
trap cleanup EXIT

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

# The Linux device simulator comes from the Linux build.
build_linux_simulator() {
  [ -f "$root/build/build.ninja" ] || (cd "$root" && cmake --preset default)
  cmake --build "$root/build" --target framewright -j "${JOBS:-$(nproc)}"
}

# COM2: an echoing pseudo-terminal for the serial port tests.
map_loopback_port() {
  mkdir -p "$ports"
  python3 "$root/tests/platform/pty_echo.py" "$ports/loopback" >"$ports/loopback.out" 2>&1 &
  started+=($!)
  first_line "$ports/loopback.out" >/dev/null
  "$wine_run" --map COM2 "$ports/loopback" "$build"
}

# A server started before the tests, with its output away from ctest's pipes, or every test waits
# for Wine's helpers to let go of them. wine-run.sh starts it (and clears the COM links to real
# devices that a new Wine session makes); it stays while programs keep coming.
start_wine_session() {
  "$wine_run" "$build/tests/fw_test_child.exe" exit 0 </dev/null >/dev/null 2>&1
}

# The Windows tests under Wine. Once in a few hundred starts on a busy machine, Wine ends a program
# at once with no output at all (seen twice in one CI run, never reproduced in a thousand starts);
# such a case gets one more run. A test that really fails fails twice and stays red.
run_windows_tests() {
  FW_TEST_LOOPBACK_PORT='\\.\COM2' ctest --preset "$1" -j "${JOBS:-$(nproc)}" --repeat until-pass:2
}

# WORK/firmware.sim of SIZE bytes (20000 when not given: no multiple of 128) and WORK/bank.bin of
# the real size, both with every byte value, so a lost, doubled or shifted block shows.
make_update_files() {
  python3 - "$1" "${2:-20000}" <<'EOF'
import os, sys
work, size = sys.argv[1], int(sys.argv[2])
open(os.path.join(work, "firmware.sim"), "wb").write(bytes((i * 7 + i // 256) & 0xFF for i in range(size)))
open(os.path.join(work, "bank.bin"), "wb").write(bytes((i * 13 + 5 + i // 251) & 0xFF for i in range(83968)))
EOF
}

# Starts the simulated device on LINK (its output in OUT, further simulate-device options after)
# and maps Wine's COM1 to it (from a new Wine session on). Sets sim_pid.
start_simulated_device() {
  local link=$1 out=$2
  shift 2
  "$root/build/app/framewright" simulate-device --link "$link" "$@" >"$out" 2>&1 &
  sim_pid=$!
  started+=($sim_pid)
  first_line "$out" >/dev/null
  WINEPREFIX=$FW_WINEPREFIX wineserver -k </dev/null >/dev/null 2>&1 || true
  "$wine_run" --map COM1 "$link" "$build"
}

# Stops the simulated device (which dumps its memory) and checks that it holds FIRMWARE and BANK
# and the firmware's checksum record.
check_device_holds() {
  local work=$1 firmware=$2 bank=$3
  kill -INT "$sim_pid"
  wait "$sim_pid" || true
  python3 - "$work/dump" "$firmware" "$bank" <<'EOF'
import os, struct, sys
dump, firmware_file, bank_file = sys.argv[1:4]
firmware = open(firmware_file, "rb").read()
bank = open(bank_file, "rb").read()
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
    print("update: " + f, file=sys.stderr)
sys.exit(1 if failures else 0)
EOF
}

win_path() { printf 'Z:%s' "${1//\//\\}"; }

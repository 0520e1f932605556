#!/usr/bin/env bash
# Starts the configurator from the application folder of the build tree. Where no USB serial device
# is plugged in, a simulated device stands in (once the console tool offers it) and is stopped when
# the configurator ends.
set -euo pipefail
app="$(cd "$(dirname "$0")/.." && pwd)/build/app"
exe="$app/Framewright_NMEA2000_Modbus_Slave"
tool="$app/framewright"
if [ ! -x "$exe" ]; then
  echo "The configurator window is not built yet; the console tool is at $app/framewright" >&2
  exit 1
fi

# The debug build carries LeakSanitizer; the desktop libraries keep a few buffers to the end.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

simulator_pid=""
stop_simulator() {
  if [ -n "$simulator_pid" ]; then
    kill "$simulator_pid" 2>/dev/null || true
    wait "$simulator_pid" 2>/dev/null || true
  fi
}

shopt -s nullglob
hardware=(/dev/ttyUSB* /dev/ttyACM*)
if [ ${#hardware[@]} -eq 0 ] && [ -x "$tool" ] && "$tool" simulate-device --help >/dev/null 2>&1; then
  link="$app/simulated-device"
  "$tool" simulate-device --link "$link" >"$app/simulated-device.log" 2>&1 &
  simulator_pid=$!
  trap stop_simulator EXIT
  echo "No USB serial device found: a simulated device answers at $link (log: $app/simulated-device.log)"
fi

"$exe" "$@"

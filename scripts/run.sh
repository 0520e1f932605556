#!/usr/bin/env bash
# Starts the configurator from the application folder of the optimised build that `make run` makes
# (build-run/), beside a simulated device
# whose port the update dialog lists first (through FRAMEWRIGHT_PORTS), so that a configuration can
# be written into a device without hardware. Where MASTER holds no firmware image and no USB serial
# device is plugged in, the demonstration image of the build stands in for the time of the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-run"
app="$build/app"
exe="$app/Framewright_NMEA2000_Modbus_Slave"
tool="$app/framewright"
demo="$build/demo/sim38104.sim"
firmware="$app/MASTER/sim38104.sim"
if [ ! -x "$exe" ]; then
  echo "The configurator is not built yet: make run builds it" >&2
  exit 1
fi

# The debug build carries LeakSanitizer; the desktop libraries keep a few buffers to the end.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

simulator_pid=""
demo_placed=""
finish() {
  if [ -n "$simulator_pid" ]; then
    kill "$simulator_pid" 2>/dev/null || true
    wait "$simulator_pid" 2>/dev/null || true
  fi
  # The demonstration image goes with the run, unless someone replaced it meanwhile: left in MASTER
  # it would be written into the next device, real or not.
  if [ -n "$demo_placed" ] && cmp -s "$demo" "$firmware"; then
    rm -f "$firmware"
  fi
}
trap finish EXIT
# Stopped by a signal (Ctrl-C, a kill of the run), bash would leave without its EXIT trap: the
# demonstration image would stay in MASTER.
trap 'exit 130' INT
trap 'exit 143' TERM

shopt -s nullglob
hardware=(/dev/ttyUSB* /dev/ttyACM*)

link="$app/simulated-device"
log="$app/simulated-device.log"
memory="$app/simulated-device-memory"
"$tool" simulate-device --link "$link" --dump "$memory" >"$log" 2>&1 &
simulator_pid=$!
for _ in $(seq 1 100); do
  [ -e "$link" ] && break
  kill -0 "$simulator_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -e "$link" ]; then
  export FRAMEWRIGHT_PORTS="$link${FRAMEWRIGHT_PORTS:+:$FRAMEWRIGHT_PORTS}"
  echo "Simulated device: $link (listed first in the update dialog; log: $log)"
else
  echo "The simulated device did not start; see $log" >&2
  simulator_pid=""
fi

if [ ! -e "$firmware" ] && [ -f "$demo" ]; then
  if [ ${#hardware[@]} -eq 0 ]; then
    mkdir -p "$app/MASTER"
    cp "$demo" "$firmware"
    demo_placed=1
    echo "Firmware image: the demonstration image, in $firmware until the configurator ends"
  else
    echo "A serial device is plugged in (${hardware[*]}): no demonstration image is put into MASTER;" \
         "put the device's firmware image there as sim38104.sim" >&2
  fi
fi

"$exe" "$@"

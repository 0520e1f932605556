#!/usr/bin/env bash
# make test-windows: builds the Windows preset, runs its tests under Wine, then one whole update by
# the Windows framewright.exe through Wine's COM1 against the Linux device simulator, and the
# simulated gateway of the Windows build on Wine's COM3 polled by libmodbus.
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

echo "== Windows framewright.exe preview and simulate-gateway --port through Wine's COM3"
# The gateway's configuration: Modbus slave 7 at 19200 bit/s, even parity; engine speed of PGN 127488
# from source 17 in register 16, a transmit register 65. libmodbus (fw_modbus_master, Linux build)
# is the master on a pseudo-terminal that Wine's COM3 opens.
cmake --build "$root/build" --target fw_modbus_master -j "$jobs"
gw=$build/gateway
rm -rf "$gw"
mkdir -p "$gw/Boat"
printf '%s' '<ParGen><Baud_Ser>4</Baud_Ser><Par_Ser>2</Par_Ser><IDDev_Ser>7</IDDev_Ser></ParGen>' >"$gw/Boat/ParGen.xml"
printf '%s' '<COBID><row DataPage="1" PGN="61952" ID_DEV="17" MultiFrame="N" FastPacket="N" StartByte="" NByte="" Delete="N"/></COBID>' >"$gw/Boat/RCobDef.xml"
printf '%s' '<RInfoCob><row Index="16" NrPdo="1" PosComp="196610"/><row Index="17" NrPdo="1" PosComp="1"/></RInfoCob>' >"$gw/Boat/RInfoCob.xml"
printf '%s' '<COBID><row Priority="6" DP="0" PGN="65288" ID_DEV="35" Trans_Prot="N" Fast_Prot="N"/></COBID>' >"$gw/Boat/TCobDef.xml"
printf '%s' '<TInfoCob><Version Index="2"/><Rows><row Index="65" NrPdo="1" PosComp="131075" Write_J1939="1"/></Rows></TInfoCob>' >"$gw/Boat/TInfoCob.xml"
printf '(1718000000.100000) can0 09F20011#057017D00705FFFF\n' >"$gw/boat.log"

# preview: the same JSON as the Linux build's
"$wine_run" "$build/app/framewright.exe" preview "$(win_path "$gw/Boat")" --candump "$(win_path "$gw/boat.log")" \
  --write 65=258 --json </dev/null | tr -d '\r' >"$gw/preview-windows.json"
"$root/build/app/framewright" preview "$gw/Boat" --candump "$gw/boat.log" --write 65=258 --json >"$gw/preview-linux.json"
cmp "$gw/preview-windows.json" "$gw/preview-linux.json" || { echo "preview: the Windows build printed something else" >&2; exit 1; }
grep -q '"value":6000' "$gw/preview-windows.json" || { echo "preview: register 16 is not 6000" >&2; exit 1; }

"$root/build/tests/fw_modbus_master" "$ports/gateway" 19200 E 7 read:16:6000,5 write:65:0x0102 read:65:0x0102 \
  writes:65:0x0304 refused:17:2:2 >"$gw/master.out" 2>&1 &
master_pid=$!
started+=($master_pid)
first_line "$gw/master.out" >/dev/null
WINEPREFIX=$FW_WINEPREFIX wineserver -k </dev/null >/dev/null 2>&1 || true
"$wine_run" --map COM3 "$ports/gateway" "$build"
"$wine_run" "$build/app/framewright.exe" simulate-gateway "$(win_path "$gw/Boat")" --port '\\.\COM3' \
  --candump "$(win_path "$gw/boat.log")" --fast </dev/null >"$gw/gateway.out" 2>&1 &
gateway_pid=$!
started+=($gateway_pid)
set +e
wait "$master_pid"
status=$?
set -e
kill "$gateway_pid" 2>/dev/null || true
cat "$gw/master.out"
tr -d '\r' <"$gw/gateway.out"
if [ "$status" -ne 0 ]; then
  echo "simulate-gateway under Wine: the Modbus master's steps failed" >&2
  exit 1
fi
tr -d '\r' <"$gw/gateway.out" | grep -q ' can0 18FF0823#FF0304FFFFFFFFFF' \
  || { echo "simulate-gateway under Wine: the written frame was not printed" >&2; exit 1; }
echo "simulate-gateway through Wine's COM3 with libmodbus as the master: OK"

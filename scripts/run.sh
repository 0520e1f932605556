#!/usr/bin/env bash
# Starts the configurator from the application folder of the build tree.
set -euo pipefail
app="$(cd "$(dirname "$0")/.." && pwd)/build/app"
exe="$app/Framewright_NMEA2000_Modbus_Slave"
if [ ! -x "$exe" ]; then
  echo "The configurator window is not built yet; the console tool is at $app/framewright" >&2
  exit 1
fi
exec "$exe"

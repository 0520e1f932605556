#!/usr/bin/env bash
# Renders the configurator's main window and every dialog, in English and in each shipped language,
# into screenshots/<language>/<form>.png. Needs a display: runs under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="$root/build/tools/fw_screenshots"
if [ ! -x "$tool" ]; then
  echo "screenshots: $tool is not built (cmake --build build --target fw_screenshots)" >&2
  exit 1
fi
rm -rf "$root/screenshots"
mkdir -p "$root/screenshots"
# The debug build carries LeakSanitizer; the desktop libraries keep a few buffers to the end.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
xvfb-run -a -s "-screen 0 1280x1024x24" "$tool" "$root/screenshots" "$root/dist/LANGUAGE" "$root/dist/catalogue"
# The README's walk-through shows these; they are kept in the repository.
mkdir -p "$root/docs/walkthrough"
cp "$root/screenshots/walkthrough/"*.png "$root/docs/walkthrough/"
# The read dialog in Italian too, beside its English picture in the walk-through.
cp "$root/screenshots/Italiano/Read_Device_Dialog.png" "$root/docs/walkthrough/11-read-device-italiano.png"
# Both Preview panels of the register map editors, in each shipped language, for the README.
mkdir -p "$root/docs/preview"
for dir in "$root/screenshots/"*/; do
  language=$(basename "$dir")
  for panel in receive transmit; do
    [ -f "$dir/Preview_Dialog_$panel.png" ] && cp "$dir/Preview_Dialog_$panel.png" "$root/docs/preview/$panel-$language.png"
  done
done

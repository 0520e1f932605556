#!/usr/bin/env bash
# Replaces the NMEA 2000 PGN catalogue in dist/catalogue/ with canboat's data of another version:
#   scripts/update-catalogue.sh [VERSION]     (default: the version the catalogue holds now)
# Fetches the npm package @canboat/pgns@VERSION with npm (Debian: apt-get install npm) into a
# temporary folder, converts its canboat.json into dist/catalogue/pgns.txt and writes the NOTICE
# naming canboat, the package, the version and the licence. The build and the tests never fetch it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/dist/catalogue"
current="$(awk -F'\t' '$1 == "V" { print $3; exit }' "$out/pgns.txt" 2>/dev/null || true)"
version="${1:-$current}"
[ -n "$version" ] || { echo "usage: $0 VERSION" >&2; exit 2; }
command -v npm >/dev/null || { echo "$0: npm is needed (apt-get install npm)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@canboat/pgns@$version" >/dev/null)
tar -xzf "$work"/canboat-pgns-*.tgz -C "$work"
package="$work/package"
licence="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["license"])' "$package/package.json")"

python3 "$root/scripts/convert_catalogue.py" "$package/canboat.json" "$out/pgns.txt.tmp" "$version" "$licence"
mv "$out/pgns.txt.tmp" "$out/pgns.txt"

# The package carries no licence file of its own: its licence's text, which Debian keeps.
if [ -f "$package/LICENSE" ]; then
  cp "$package/LICENSE" "$out/LICENSE"
elif [ "$licence" = "Apache-2.0" ]; then
  cp /usr/share/common-licenses/Apache-2.0 "$out/LICENSE"
else
  echo "$0: the package's licence is now $licence: put its text into $out/LICENSE" >&2
  exit 1
fi

copyright="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["Copyright"].strip())' "$package/canboat.json")"
cat >"$out/NOTICE" <<NOTICE
NMEA 2000 PGN catalogue

pgns.txt holds the PGN definitions of canboat (https://github.com/canboat/canboat), taken from the
npm package @canboat/pgns, version $version, file canboat.json, licensed under the $licence licence
(the text is in LICENSE beside this file). It was converted into this file's form by
scripts/convert_catalogue.py of Framewright; the definitions themselves are unchanged.

canboat.json carries this notice:

$copyright
NOTICE
echo "dist/catalogue: @canboat/pgns $version ($licence)"

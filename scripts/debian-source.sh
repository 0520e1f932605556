#!/usr/bin/env bash
# Unpacks a Debian source package, with Debian's patches applied, for the Windows cross builds:
#   scripts/debian-source.sh PACKAGE VERSION DEST
# DEST/ then holds the unpacked tree (it is replaced whole, so a half-unpacked tree never stays).
#
# Where the machine lists no source entries, they are derived from its own binary entries (same
# archive, same suites), so no mirror is named here. Other archives the machine lists are left alone.
set -euo pipefail
package=${1:?usage: debian-source.sh PACKAGE VERSION DEST}
version=${2:?usage: debian-source.sh PACKAGE VERSION DEST}
dest=${3:?usage: debian-source.sh PACKAGE VERSION DEST}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
src_list=/etc/apt/sources.list.d/framewright-deb-src.sources
if [ -n "$codename" ] && [ ! -f "$src_list" ] && ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
  derived=$(
    {
      # deb822 files: stanzas of type deb whose suites name this release.
      for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v codename="$codename" '
          function flush() { if (stanza != "" && is_deb && has_suite) print stanza "\n"; stanza = ""; is_deb = 0; has_suite = 0 }
          /^[[:space:]]*$/ { flush(); next }
          /^#/ { next }
          /^Types:/ { is_deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/); stanza = stanza "Types: deb-src\n"; next }
          /^Suites:/ { has_suite = ($0 ~ ("[[:space:]]" codename "([[:space:]-]|$)")) }
          { stanza = stanza $0 "\n" }
          END { flush() }' "$f"
      done
      # One-line entries, converted to the same format.
      for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v codename="$codename" '
          $1 == "deb" {
            i = 2; opts = ""
            if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
            if ($(i + 1) !~ ("^" codename "([-/]|$)")) next
            comps = ""; for (j = i + 2; j <= NF; j++) comps = comps " " $j
            signed = ""
            if (match(opts, /signed-by=[^] ]+/)) signed = "Signed-By: " substr(opts, RSTART + 10, RLENGTH - 10) "\n"
            printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n%s\n", $i, $(i + 1), comps, signed
          }' "$f"
      done
    }
  )
  if [ -z "$derived" ]; then
    echo "debian-source.sh: no Debian source entries could be derived for $codename; add deb-src entries and run again" >&2
    exit 1
  fi
  printf '%s\n' "$derived" | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
elif ! apt-cache showsrc "$package" 2>/dev/null | grep -qx "Version: $version"; then
  "${sudo_cmd[@]}" apt-get update -qq
fi

mkdir -p "$(dirname "$dest")"
work=$(mktemp -d "$(dirname "$dest")/.fw-source.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq "$package=$version" >/dev/null)
unpacked=("$work"/*/)
if [ ${#unpacked[@]} -ne 1 ] || [ ! -d "${unpacked[0]}" ]; then
  echo "debian-source.sh: apt-get source $package=$version left no single source folder in $work" >&2
  exit 1
fi
rm -rf "$dest"
mv "${unpacked[0]}" "$dest"

#!/usr/bin/env python3
"""Converts canboat's canboat.json into the catalogue file the configurator reads.

    convert_catalogue.py CANBOAT_JSON OUT_FILE PACKAGE_VERSION LICENCE

One line per record, fields separated by tabs, the free text last on its line:
    V  package  version  licence (the package's, as SPDX names it)  canboat's own data version
    P  pgn  type  length  priority  interval  name          one per definition
    R  first-field  fields  count-field                        a repeating field set of the definition above
    F  bit-offset  bit-length  resolution  signed  unit  field-type  match  name
'-' stands for a value the catalogue leaves out. A PGN with several definitions (proprietary ones
told apart by manufacturer code) lists its generic definition first.
"""
import json
import sys
from decimal import Decimal

TYPES = {"Single": "S", "Fast": "F", "ISO": "I", "Mixed": "M"}


def text(value):
    """Free text of the file: one line, no tabs."""
    value = str(value)
    if "\t" in value or "\n" in value or "\r" in value:
        raise SystemExit(f"convert_catalogue: a tab or line break in {value!r}")
    return value


def number(value):
    """A number as a plain decimal, no exponent, so every reader takes it as written."""
    if value is None:
        return "-"
    if isinstance(value, bool):
        raise SystemExit(f"convert_catalogue: {value!r} is not a number")
    if isinstance(value, int):
        return str(value)
    plain = format(Decimal(repr(value)), "f")
    if "." in plain:
        plain = plain.rstrip("0").rstrip(".")
    return plain


def definition_lines(d):
    interval = d.get("TransmissionInterval")
    lines = ["\t".join(["P", str(d["PGN"]), TYPES[d["Type"]], number(d.get("Length")), number(d.get("Priority")),
                        "irregular" if interval is None and d.get("TransmissionIrregular") else number(interval),
                        text(d["Description"])])]
    for n in (1, 2):
        start = d.get(f"RepeatingFieldSet{n}StartField")
        if start is not None:
            lines.append("\t".join(["R", str(start), str(d[f"RepeatingFieldSet{n}Size"]),
                                    number(d.get(f"RepeatingFieldSet{n}CountField"))]))
    for f in d["Fields"]:
        lines.append("\t".join(["F", number(f.get("BitOffset")), number(f.get("BitLength")),
                                number(f.get("Resolution")), "1" if f.get("Signed") else "0",
                                text(f.get("Unit") or "-"), text(f["FieldType"]), number(f.get("Match")),
                                text(f["Name"])]))
    return lines


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    source, out, package_version, licence = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        data = json.load(f)
    pgns = data["PGNs"]
    # Generic before proprietary, otherwise as canboat lists them (stable sort).
    order = {}
    for i, d in enumerate(pgns):
        order.setdefault(d["PGN"], i)
    pgns = sorted(pgns, key=lambda d: (order[d["PGN"]], 0 if d.get("Fallback") else 1))
    lines = [
        "# NMEA 2000 PGN catalogue converted from canboat's canboat.json by scripts/convert_catalogue.py;",
        "# see NOTICE and LICENSE beside it. Regenerate with scripts/update-catalogue.sh, do not edit.",
        "\t".join(["V", "@canboat/pgns", package_version, text(licence),
                   text(data.get("Version", "-"))]),
    ]
    for d in pgns:
        lines += definition_lines(d)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    fields = sum(len(d["Fields"]) for d in pgns)
    print(f"{len(pgns)} definitions of {len(order)} PGNs, {fields} fields")


if __name__ == "__main__":
    main()

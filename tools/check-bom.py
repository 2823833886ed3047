#!/usr/bin/env python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""Holds a bill of materials and the notices against the link map, apart
from the code that wrote them (tools/inventory.py): its own reading of the
map, and ar and nm instead of the inventory's reading of objdump.

  check-bom.py map MAP BOM AR NM
  check-bom.py notices INVENTORY NOTICES

`map` fails unless every archive member and start-up object that the map
shows taken is an occurrence of some component of the bill (of more than one where
parts of its source are under different licences), and a
member whose name its archive holds more than once is named by its place in
`ar t`, and that member, taken out with `ar xN`, defines the symbol that the
map says the link took it for; and a member that defines symbols of one of
NAMESPACES is in that one's component. `notices` fails unless the notices, CR LF
text, hold every component's copyright lines and licence text and no line
of a Debian copyright file's syntax.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

# Code of others that the checker knows by its namespace in the symbols a
# member defines, whatever the inventory says: the component that must hold
# such a member.
NAMESPACES = {"fast_float": "fast_float", "ryu": "Ryu"}


def taken(map_path):
    """(archive, member, symbol) and start-up objects, as the map shows."""
    with open(map_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if "Discarded input sections" not in text:
        sys.exit(f"check-bom: {map_path} is not a link map of ld's (no \"Discarded input "
                 "sections\")")
    end = text.index("Discarded input sections")
    # A link that took no archive member (the .deb's program) has no such part.
    start = text.find("Archive member included")
    part = text[start:end] if 0 <= start < end else ""
    members = re.findall(r"^(/\S+\.a)\(([^)\s]+)\)\s+\S+\s+\(([^)\n]*)\)", part, re.M)
    starts = re.findall(r"^LOAD (/\S+\.o)$", text, re.M)
    return members, starts


def symbols_of(nm, archive, cache={}):
    """The defined symbols of each member of an archive, by name."""
    if archive not in cache:
        out = subprocess.run([nm, "--defined-only", archive], capture_output=True, text=True,
                             check=True).stdout
        parts = re.split(r"^(\S+):$", out, flags=re.M)
        cache[archive] = {}
        for k in range(1, len(parts), 2):
            cache[archive][parts[k]] = cache[archive].get(parts[k], "") + parts[k + 1]
    return cache[archive]


def check_map(map_path, bom_path, ar, nm):
    with open(bom_path, encoding="utf-8") as f:
        bom = json.load(f)
    where = {}
    for component in bom.get("components", []):
        for occurrence in component.get("evidence", {}).get("occurrences", []):
            where.setdefault(occurrence["location"], []).append(component["name"])
    failures = []
    members, starts = taken(map_path)
    for path in starts:
        label = os.path.basename(path)
        if label not in where:
            failures.append(f"{label}: in no component of the bill")
    with tempfile.TemporaryDirectory() as scratch:
        for path, member, symbol in dict.fromkeys(members):
            names = subprocess.run([ar, "t", path], capture_output=True, text=True,
                                   check=True).stdout.split()
            label = f"{os.path.basename(path)}({member})"
            if names.count(member) > 1:
                listed = [k for k in where if k.startswith(label + " #")]
                if len(listed) != 1:
                    failures.append(f"{label}: {names.count(member)} members of that name, "
                                    f"and the bill names {len(listed)} of them")
                    continue
                place = int(listed[0].split("#")[1])
                if place > len(names) or names[place - 1] != member:
                    failures.append(f"{listed[0]}: member {place} of the archive is not {member}")
                    continue
                nth = names[:place].count(member)
                subprocess.run([ar, "xN", str(nth), path, member], cwd=scratch, check=True)
                defined = subprocess.run([nm, "--defined-only", os.path.join(scratch, member)],
                                         capture_output=True, text=True, check=True).stdout
                if not re.search(rf"\s_?{re.escape(symbol)}$", defined, re.M):
                    failures.append(f"{listed[0]}: does not define {symbol}, which the map "
                                    "says the link took it for")
                label = listed[0]
            if label not in where:
                failures.append(f"{label}: in no component of the bill")
            symbols = symbols_of(nm, path).get(member, "")
            for space, name in NAMESPACES.items():
                if re.search(rf"(?:[^0-9]|_GLOBAL__N_1){len(space)}{space}", symbols) \
                        and name not in where.get(label, []):
                    failures.append(f"{label}: holds {space}'s code, not in its component")
    for line in failures:
        print(f"check-bom: {line}")
    if not members and not starts:
        print("check-bom: the map names no object of the toolchain")
        return 1
    return 1 if failures else 0


def squeeze(text):
    return " ".join(text.split())


def check_notices(inventory_path, notices_path):
    with open(inventory_path, encoding="utf-8") as f:
        inventory = json.load(f)
    with open(notices_path, "rb") as f:
        raw = f.read()
    failures = []
    if b"\n" in raw.replace(b"\r\n", b""):
        failures.append("a line ends without CR LF")
    text = raw.decode("utf-8")
    for line in text.split("\r\n"):
        if re.match(r"(Files|License|Copyright|Format):", line) or line == " .":
            failures.append(f"a line of a Debian copyright file: {line!r}")
    notices = squeeze(text)
    for component in inventory["components"][1:]:
        for piece in component["copyright"] + [component["licence"], component.get("text", "")]:
            if squeeze(piece) not in notices:
                failures.append(f"{component['name']}: the notices lack {piece[:60]!r}")
    for line in failures:
        print(f"check-bom: {notices_path}: {line}")
    return 1 if failures else 0


def main(argv):
    if len(argv) == 6 and argv[1] == "map":
        # The tests of the zip name the bill beside it.
        return check_map(argv[2], os.environ.get("NYILVANTARTAS_TEST_BOM", argv[3]), *argv[4:])
    if len(argv) == 4 and argv[1] == "notices":
        # The tests of the zip name the notices taken out of it.
        return check_notices(argv[2], os.environ.get("NYILVANTARTAS_TEST_NOTICES", argv[3]))
    print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

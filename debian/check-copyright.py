#!/usr/bin/env python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""check-copyright.py MAP OBJDUMP PROGRAM COPYRIGHT: fails unless the
package's copyright file accounts for what the link put into the program.

Every archive member and start-up object that the link map shows taken must
come from a package of OWES_NOTHING, whose terms ask nothing of a program
linked with it; and every header that the program's debug information names
(its line tables) must carry no copyright line but the Free Software
Foundation's (GCC's, under the GCC Runtime Library Exception) unless that
line and the notice under it stand in COPYRIGHT. Names each that fails.
"""
import os
import re
import subprocess
import sys

# The headers' notices are read as the zip's inventory reads them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import inventory  # noqa: E402

OWES_NOTHING = {
    # glibc's start files and libc_nonshared.a: LGPL-2.1+ with the exception
    # that gives unlimited permission to link them into any program.
    "libc6-dev": "GNU C Library start files",
    # crtbeginS.o and the like: the GCC Runtime Library Exception.
    "libgcc-12-dev": "GCC runtime start files",
}


def squeeze(text):
    return " ".join(text.split())


def main(argv):
    if len(argv) != 5:
        print(__doc__.strip().split("\n\n")[0], file=sys.stderr)
        return 2
    map_path, objdump, program, copyright_path = argv[1:]
    with open(copyright_path, encoding="utf-8") as f:
        copyright_text = squeeze(re.sub(r"^ \.$", "", f.read(), flags=re.M))
    failures = []
    with open(map_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    # A program that links its libraries dynamically may take no member.
    start = text.find("Archive member included")
    part = text[start:text.index("Discarded input sections")] if start >= 0 else ""
    objects = [f"{a}({m})" for a, m in re.findall(r"^(/\S+\.a)\(([^)\s]+)\)", part, re.M)]
    objects += re.findall(r"^LOAD (/\S+\.o)$", text, re.M)
    for obj in dict.fromkeys(objects):
        path = obj.split("(")[0]
        package = inventory.package_of(path)
        if package is None or package[0] not in OWES_NOTHING:
            failures.append(f"{obj}: from {package[0] if package else 'no package'}, "
                            "which debian/copyright does not account for")
    rawline = subprocess.run([objdump, "--dwarf=rawline", program], capture_output=True,
                             text=True, check=True).stdout
    headers = inventory.file_table(rawline)
    if not headers:
        failures.append(f"{program}: its debug information names no file")
    for header in headers:
        for line, holder, notice in inventory.header_notices(header) or []:
            if holder.startswith("Free Software Foundation"):
                continue
            if squeeze(line) not in copyright_text or squeeze(notice) not in copyright_text:
                failures.append(f"{header}: debian/copyright lacks \"{line}\" and its notice "
                                "(debian/derive.py, STL_HEADERS)")
    for line in failures:
        print(f"not covered: {line}")
    print(f"{len(dict.fromkeys(objects))} objects, {len(headers)} files of the debug "
          f"information checked, {len(failures)} not covered")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

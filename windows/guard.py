#!/usr/bin/python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""guard.py MAP NOTICES CXX: fails unless NOTICES lists exactly the archive
members and start files that the link map MAP shows, and names the GCC
major release and the mingw-w64 release that CXX compiles with (Debian's
reports no GCC minor release). No Debian version is read: a point release
that links the same members passes."""
import re
import subprocess
import sys

RECIPE = 'see HACKING.md, "When the toolchain changes"'


def name(archive, member):
    # The import stubs that dlltool made for each DLL's functions.
    if re.fullmatch(r"lib[a-z0-9]+?(_def)?([ht]|s[0-9]+)\.o", member):
        return ("import stubs", archive)
    return (archive, re.sub(r"^lib32_\w+?_a-|\.o$", "", member))


def main(map_path, notices_path, cxx):
    with open(map_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    part = text[text.index("Archive member included"):text.index("Discarded input sections")]
    taken = {name(a.rsplit("/", 1)[-1], m) for a, m in re.findall(r"^(\S+\.a)\((\S+)\)", part, re.M)}
    taken |= {("start files", s) for s in re.findall(r"^LOAD /\S+/(\w+)\.o$", text, re.M)}
    listed, archive = set(), None
    with open(notices_path, encoding="utf-8") as f:
        notices = f.read()
    for line in notices.splitlines():
        found = re.fullmatch(r"  (start files|import stubs|\S+\.a): (.+)", line)
        if found:
            archive, line = found.groups()
        elif not re.match(r"    \S", line):
            archive = None
        if archive:
            listed |= {(archive, word) for word in line.split()}
    faults = [f"{a}({m}) is linked in, but {notices_path} does not cover it"
              for a, m in sorted(taken - listed)]
    faults += [f"{a}({m}) is in {notices_path}, but no longer linked in"
               for a, m in sorted(listed - taken)]
    macros = dict(re.findall(r"#define (\w+) (\S+)", subprocess.run(
        [cxx, "-E", "-dM", "-include", "_mingw_mac.h", "-x", "c++", "-"],
        stdin=subprocess.DEVNULL, capture_output=True, text=True, check=True).stdout))
    for release in ("GCC {__GNUC__}.",
                    "mingw-w64 runtime {__MINGW64_VERSION_MAJOR}.{__MINGW64_VERSION_MINOR}."
                    "{__MINGW64_VERSION_BUGFIX}"):
        release = release.format(**macros)
        if release not in " ".join(notices.split()):
            faults.append(f"{notices_path} is not written for {release}")
    for fault in faults:
        print(f"guard: {fault}: {RECIPE}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

#!/usr/bin/env python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""inventory-cases.py WORKDIR OBJDUMP NM AR CXX CXX_POSIX: links small programs as the
exe is linked and holds what tools/inventory.py makes of each against
what it must be, and against tools/check-bom.py, which must refuse the
inventory with a wrong classification planted in it. Fails naming each
case that went otherwise.
"""
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
IOSTREAM = "#include <iostream>\nint main() { std::cout << 1.5f << '\\n'; }\n"
FROM_CHARS = ("#include <charconv>\nint main(int, char** v) {\n double d = 0;\n"
              " std::from_chars(v[0], v[0] + 1, d);\n return d > 0; }\n")
THREAD = "#include <thread>\nint main() { std::thread t([] {}); t.join(); }\n"

# name, thread model (CXX is win32's, CXX_POSIX posix's), program, a component that must be there (name, licence,
# a source file or copyright line it must list, and text the notices must
# hold), a planting that check-bom.py must refuse (a component's name to
# drop, or an object to move to another member of its name).
CASES = [
    ("namesakes: strtof is gdtoa's, taken by __mingw_strtof", "win32", IOSTREAM,
     ("mingw-w64 (Lucent)", "LicenseRef-Lucent", "mingw-w64-crt/gdtoa/strtof.c", "LUCENT DISCLAIMS"),
     ("move", "lib32_libmingwex_a-strtof.o")),
    ("from_chars for a double holds fast_float", "win32", FROM_CHARS,
     ("fast_float", "MIT", "Copyright (c) 2021 The fast_float authors", "The fast_float authors"),
     ("drop", "fast_float")),
    ("the posix thread model holds winpthreads", "posix", THREAD,
     ("mingw-w64 (expat)", "MIT", "Copyright (c) 2011-2016 mingw-w64 project",
      "2011-2016 mingw-w64 project"),
     ("drop", "mingw-w64 (expat)")),
]


def run(*command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True)


def case(work, tools, name, model, program, must, plant):
    objdump, nm, ar, cxx, cxx_posix = tools
    compiler = cxx_posix if model == "posix" else cxx
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "fixture.cpp"), "w", encoding="utf-8") as f:
        f.write(program)
    for step in ([compiler, "-std=c++17", "-g", "-O2", "-c", "fixture.cpp", "-o", "fixture.o"],
                 [compiler, "-static", "-Wl,-Map,fixture.map", "fixture.o", "-o", "fixture.exe"]):
        done = run(*step, cwd=work)
        if done.returncode:
            return [f"{' '.join(step)} failed: {done.stderr.strip()}"]
    inventory = [sys.executable, os.path.join(HERE, "..", "tools", "inventory.py")]
    done = run(*inventory, "inventory", "fixture.map", objdump, nm, "fixture.exe", "inv.json",
               cwd=work)
    if done.returncode:
        return [f"the inventory failed: {done.stderr.strip()}"]
    for step in (["notices", "inv.json", "notices.txt"],
                 ["bom", "inv.json", "fixture.exe", "0", "bom.json"]):
        run(*inventory, *step, cwd=work).check_returncode()
    with open(os.path.join(work, "inv.json"), encoding="utf-8") as f:
        components = json.load(f)["components"]
    with open(os.path.join(work, "notices.txt"), encoding="utf-8") as f:
        notices = " ".join(f.read().split())
    failures = []
    found = [c for c in components if c["name"] == must[0]]
    if not found or found[0]["licence"] != must[1] or \
            must[2] not in found[0]["files"] + found[0]["copyright"]:
        failures.append(f"no component {must[0]} under {must[1]} with {must[2]}")
    if must[3] not in notices:
        failures.append(f"the notices lack {must[3]!r}")
    check = [sys.executable, os.path.join(HERE, "..", "tools", "check-bom.py"), "map", "fixture.map"]
    if run(*check, "bom.json", ar, nm, cwd=work).returncode:
        failures.append("check-bom.py refused the bill as written")
    with open(os.path.join(work, "bom.json"), encoding="utf-8") as f:
        bom = json.load(f)
    kind, what = plant
    if kind == "drop":
        bom["components"] = [c for c in bom["components"] if c["name"] != what]
    else:
        # Renumber the object as the namesake that the link did not take.
        with open(os.path.join(work, "fixture.map"), encoding="utf-8", errors="replace") as f:
            archive = re.search(rf"^(/\S+)\({re.escape(what)}\)", f.read(), re.M).group(1)
        names = run(ar, "t", archive, cwd=work).stdout.split()
        for c in bom["components"]:
            for o in c["evidence"]["occurrences"]:
                if f"({what}) #" in o["location"]:
                    label, taken = o["location"].split(" #")
                    other = [k + 1 for k, n in enumerate(names)
                             if n == what and k + 1 != int(taken)]
                    o["location"] = f"{label} #{other[0]}"
    with open(os.path.join(work, "planted.json"), "w", encoding="utf-8") as f:
        json.dump(bom, f)
    if run(*check, "planted.json", ar, nm, cwd=work).returncode == 0:
        failures.append(f"check-bom.py took the bill with {kind} {what} planted in it")
    return failures


def main(argv):
    if len(argv) != 7:
        print(__doc__.strip().split("\n\n")[0], file=sys.stderr)
        return 2
    failed = False
    for k, (name, *rest) in enumerate(CASES):
        failures = case(os.path.join(argv[1], str(k)), argv[2:], name, *rest)
        for line in failures:
            print(f"{name}: {line}")
        failed = failed or bool(failures)
        print(f"{name}: {'FAILED' if failures else 'ok'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

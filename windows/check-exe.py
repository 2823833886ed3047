#!/usr/bin/python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""check-exe.py VERSION DESCRIPTION DESCRIPTION_HU COPYRIGHT EXE: the exe's own checks.
check-exe.py --map MAP NOTICES CXX, the guard: NOTICES covers exactly the link map's members
and start files and names CXX's GCC major and mingw-w64 releases (not Debian's versions)."""
import os
import re
import subprocess
import sys


def exe_faults(version, description, description_hu, copyright, exe):
    import pefile  # not needed to build

    exe = os.environ.get("NYILVANTARTAS_TEST_PROGRAM", exe)
    data = open(exe, "rb").read()
    pe = pefile.PE(data=data)
    header = pe.OPTIONAL_HEADER
    dlls = {entry.dll.decode().upper() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    ver = pe.VS_FIXEDFILEINFO[0]
    numbers = f"{ver.FileVersionMS >> 16}.{ver.FileVersionMS & 0xFFFF}.{ver.FileVersionLS >> 16}"
    checks = {
        "not 32-bit x86": pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"],
        "no console": header.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"],
        # ADVAPI32.dll seeds the stack protector's canary.
        f"imports {dlls}": dlls and dlls <= {"KERNEL32.DLL", "MSVCRT.DLL", "ADVAPI32.DLL"},
        "no ASLR": header.IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE
        and hasattr(pe, "DIRECTORY_ENTRY_BASERELOC"),  # the relocations that move it
        "no NX": header.IMAGE_DLLCHARACTERISTICS_NX_COMPAT,
        # libssp's message, linked in only where a function checks a canary.
        "no stack protector": b"*** stack smashing detected ***" in data,
        f"version {numbers}, not {version}": numbers == version,
    }
    strings = {(table.LangID.decode().upper(), key.decode()): value.decode()
               for info in pe.FileInfo[0] if info.Key == b"StringFileInfo"
               for table in info.StringTable for key, value in table.entries.items()}
    for block, text in (("040904B0", description), ("040E04B0", description_hu)):
        for key, value in ("FileDescription", text), ("FileVersion", version), \
                ("LegalCopyright", copyright):
            checks[f"{block}'s {key} is not {value}"] = strings.get((block, key)) == value
    return [f"check-exe: {exe}: {fault}" for fault, ok in checks.items() if not ok]


def map_faults(map_path, notices_path, cxx):
    text = open(map_path, encoding="utf-8", errors="replace").read()
    part = text[text.index("Archive member included"):text.index("Discarded input sections")]
    taken = {("start files", s) for s in re.findall(r"^LOAD /\S+/(\w+)\.o$", text, re.M)}
    for archive, member in re.findall(r"^\S*?([^/\s]+\.a)\((\S+)\)", part, re.M):
        # The import stubs that dlltool made for each DLL's functions.
        if re.fullmatch(r"lib[a-z0-9]+?(_def)?([ht]|s[0-9]+)\.o", member):
            taken.add(("import stubs", archive))
        else:
            taken.add((archive, re.sub(r"^lib32_\w+?_a-|\.o$", "", member)))
    notices = open(notices_path, encoding="utf-8").read()
    listed = {(a, word) for a, words in re.findall(
        r"^  (start files|import stubs|\S+\.a): (.+(?:\n    \S.*)*)", notices, re.M)
        for word in words.split()}
    faults = [f"{a}({m}) is linked in, but {notices_path} does not cover it"
              for a, m in sorted(taken - listed)]
    faults += [f"{a}({m}) is in {notices_path}, but no longer linked in"
               for a, m in sorted(listed - taken)]
    macros = dict(re.findall(r"#define (\w+) (\S+)", subprocess.run(
        [cxx, "-E", "-dM", "-include", "_mingw_mac.h", "-x", "c++", "-"],
        stdin=subprocess.DEVNULL, capture_output=True, text=True, check=True).stdout))
    for release in ("GCC {__GNUC__}.", "mingw-w64 runtime {__MINGW64_VERSION_MAJOR}."
                    "{__MINGW64_VERSION_MINOR}.{__MINGW64_VERSION_BUGFIX}"):
        if release.format(**macros) not in " ".join(notices.split()):
            faults.append(f"{notices_path} is not written for {release.format(**macros)}")
    return [f'guard: {f}: see HACKING.md, "When the toolchain changes"' for f in faults]


if __name__ == "__main__":
    faults = map_faults(*sys.argv[2:]) if sys.argv[1] == "--map" else exe_faults(*sys.argv[1:])
    sys.exit("\n".join(faults) or None)

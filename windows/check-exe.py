#!/usr/bin/python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""check-exe.py VERSION DESCRIPTION DESCRIPTION_HU COPYRIGHT EXE: fails
unless EXE (or NYILVANTARTAS_TEST_PROGRAM, the zip's) is a 32-bit console
program that imports only Windows' own DLLs, loads at a random address
(ASLR), keeps its data from running (NX), holds the stack protector, and
whose version resource gives VERSION, and in its English and Hungarian
blocks DESCRIPTION or DESCRIPTION_HU and COPYRIGHT."""
import os
import sys

import pefile


def main(version, description, description_hu, copyright, exe):
    exe = os.environ.get("NYILVANTARTAS_TEST_PROGRAM", exe)
    with open(exe, "rb") as f:
        data = f.read()
    pe = pefile.PE(data=data)
    faults = []
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]:
        faults.append("not a 32-bit x86 exe")
    if pe.OPTIONAL_HEADER.Subsystem != pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"]:
        faults.append("not a console program")
    # ADVAPI32.dll seeds the stack protector's canary.
    dlls = {entry.dll.decode().upper() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    if not dlls or dlls - {"KERNEL32.DLL", "MSVCRT.DLL", "ADVAPI32.DLL"}:
        faults.append(f"imports {sorted(dlls)}, not only Windows' own DLLs")
    for flag in ("DYNAMIC_BASE", "NX_COMPAT"):
        if not getattr(pe.OPTIONAL_HEADER, f"IMAGE_DLLCHARACTERISTICS_{flag}"):
            faults.append(f"no {flag}")
    # DYNAMIC_BASE does nothing without the relocations that move the image.
    if not hasattr(pe, "DIRECTORY_ENTRY_BASERELOC"):
        faults.append("no base relocations")
    # libssp's message, linked in only where a function checks a canary.
    if b"*** stack smashing detected ***" not in data:
        faults.append("no stack protector")
    fixed = pe.VS_FIXEDFILEINFO[0]
    numbers = [fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
               fixed.FileVersionLS >> 16]
    if ".".join(map(str, numbers)) != version:
        faults.append(f"the version resource's numbers are {numbers}, not {version}")
    blocks = {table.LangID.decode().upper(): {k.decode(): v.decode() for k, v in
                                               table.entries.items()}
              for info in pe.FileInfo[0] if info.Key == b"StringFileInfo"
              for table in info.StringTable}
    for block, text in (("040904B0", description), ("040E04B0", description_hu)):
        wanted = {"FileDescription": text, "FileVersion": version, "LegalCopyright": copyright}
        got = {key: blocks.get(block, {}).get(key) for key in wanted}
        if got != wanted:
            faults.append(f"the version resource's block {block} has {got}, not {wanted}")
    for fault in faults:
        print(f"check-exe: {exe}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

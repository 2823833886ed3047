#!/usr/bin/python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""Checks that a plain Windows machine runs the exe and shows what it is.

  check-exe.py --version V --description D --description-hu D
               --authors A --copyright C EXE

(NYILVANTARTAS_TEST_PROGRAM in the environment names another exe to check,
one taken out of the zip.)

Fails unless EXE is a 32-bit x86 console program whose only imports are
KERNEL32.dll, msvcrt.dll and ADVAPI32.dll, that Windows may load at a random
address and whose data it will not execute, whose functions check a stack
canary, and whose version resource says what it is: its version in numbers,
and its strings in English and in Hungarian. Every fact that does not hold
is named before it fails.
"""

import argparse
import os
import struct
import sys

import pefile

# ADVAPI32.dll seeds the stack protector's canary; like the other two, it is
# a system library that every Windows has.
ALLOWED_DLLS = {"KERNEL32.DLL", "MSVCRT.DLL", "ADVAPI32.DLL"}
# libssp's message on a smashed canary: linked in only when a function of the
# program checks one, and kept by strip.
STACK_SMASHING = b"*** stack smashing detected ***"
# StringFileInfo's blocks, language and code page (Unicode) as their keys,
# with the argument that gives each one's FileDescription. Translation lists
# the same pairs in this order, as Explorer looks them up.
BLOCKS = [("040904B0", "description"), ("040E04B0", "description_hu")]


def text(value):
    """A string as pefile gives it (UTF-8 bytes) or as argv holds it."""
    if isinstance(value, str):
        # argv's bytes as they came, whatever the locale made of them.
        value = os.fsencode(value)
    return value.decode("utf-8", "backslashreplace")


def check_headers(pe, faults):
    header = pe.FILE_HEADER
    optional = pe.OPTIONAL_HEADER
    if (header.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]
            or optional.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE):
        faults.append(f"not a PE32 x86 image: machine {header.Machine:#06x}, "
                      f"optional header magic {optional.Magic:#05x}")
    if optional.Subsystem != pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"]:
        faults.append(f"not a console (Windows CUI) program: subsystem {optional.Subsystem}")
    for flag in ("DYNAMIC_BASE", "NX_COMPAT"):
        bit = pefile.DLL_CHARACTERISTICS[f"IMAGE_DLLCHARACTERISTICS_{flag}"]
        if optional.DllCharacteristics & bit:
            print(f"DllCharacteristics: {flag}")
        else:
            faults.append(f"DllCharacteristics {optional.DllCharacteristics:#06x} lacks {flag}")
    # DYNAMIC_BASE does nothing without the relocations that move the image.
    relocations = optional.DATA_DIRECTORY[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    if relocations.Size == 0:
        faults.append("no base relocations: Windows cannot load the exe at another address")


def check_imports(pe, faults):
    # A delay-loaded DLL must be on the machine all the same.
    dlls = [entry.dll.decode("ascii", "backslashreplace")
            for name in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT")
            for entry in getattr(pe, name, [])]
    if not dlls:
        faults.append("no imports found")
    for dll in dlls:
        if dll.upper() in ALLOWED_DLLS:
            print(f"imports {dll}")
        else:
            faults.append(f"imports {dll}, which a plain Windows machine may not have")


def translation(data, var):
    """Translation's language and code page pairs, read from the file:
    pefile keeps only the last pair."""
    start = var.get_file_offset()
    length, value_length, _ = struct.unpack_from("<3H", data, start)
    key = "Translation\0".encode("utf-16-le")
    at = start + 6
    if data[at:at + len(key)] != key:
        return None
    at = (at + len(key) + 3) & ~3
    value = data[at:at + value_length]
    if value_length % 4 or len(value) != value_length or at + value_length > start + length:
        return None
    return list(struct.iter_unpack("<2H", value))


def check_version(pe, data, args, faults):
    infos = [info for infos in getattr(pe, "FileInfo", []) for info in infos]
    if not infos:
        faults.append("no version resource")
        return
    # The numbers, which Explorer's Details tab shows as the file version.
    fixed = getattr(pe, "VS_FIXEDFILEINFO", [None])[0]
    numbers = ([int(part) for part in args.version.split(".")] + [0] * 4)[:4]
    for name in ("FileVersion", "ProductVersion"):
        if fixed is None:
            faults.append(f"the version resource has no fixed {name}")
            continue
        high, low = getattr(fixed, f"{name}MS"), getattr(fixed, f"{name}LS")
        found = f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"
        wanted = ".".join(map(str, numbers))
        if found == wanted:
            print(f"version resource: fixed {name} {found}")
        else:
            faults.append(f"the version resource's fixed {name} is {found}, not {wanted}")

    tables = [table for info in infos if info.Key == b"StringFileInfo"
              for table in info.StringTable]
    for key, argument in BLOCKS:
        blocks = [table.entries for table in tables if text(table.LangID).upper() == key]
        if len(blocks) != 1:
            faults.append(f"the version resource has {len(blocks) or 'no'} "
                          f"{'block' if len(blocks) < 2 else 'blocks'} {key}")
            continue
        strings = {text(name): text(value) for name, value in blocks[0].items()}
        expected = {
            "CompanyName": args.authors,
            "FileDescription": getattr(args, argument),
            "FileVersion": args.version,
            "InternalName": "nyilvantartas",
            "LegalCopyright": args.copyright,
            "OriginalFilename": "nyilvantartas.exe",
            "ProductName": "nyilvantartas",
            "ProductVersion": args.version,
        }
        for name, value in expected.items():
            value = text(value)
            if name not in strings:
                faults.append(f'the version resource\'s block {key} lacks {name}="{value}"')
            elif strings[name] != value:
                faults.append(f'the version resource\'s block {key} has {name}="{strings[name]}", '
                              f'not "{value}"')
            else:
                print(f"version resource, {key}: {name}={value}")

    wanted = [(int(key[:4], 16), int(key[4:], 16)) for key, _ in BLOCKS]
    shown = ", ".join(f"{language:04X}{code_page:04X}" for language, code_page in wanted)
    found = [translation(data, var) for info in infos if info.Key == b"VarFileInfo"
             for var in info.Var if b"Translation" in var.entry]
    if found != [wanted]:
        got = ["unreadable" if pairs is None else
               ", ".join(f"{language:04X}{code_page:04X}" for language, code_page in pairs)
               for pairs in found]
        faults.append(f"the version resource's Translation is {'; '.join(got) or 'missing'}, "
                      f"not {shown} (language and code page)")
    else:
        print(f"version resource: Translation {shown}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("version", "description", "description-hu", "authors", "copyright"):
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("exe")
    args = parser.parse_args()
    exe = os.environ.get("NYILVANTARTAS_TEST_PROGRAM", args.exe)

    with open(exe, "rb") as file:
        data = file.read()
    try:
        pe = pefile.PE(data=data)
    except pefile.PEFormatError as error:
        sys.exit(f"check-exe: {exe} is not a PE image: {error}")

    faults = []
    check_headers(pe, faults)
    check_imports(pe, faults)
    if STACK_SMASHING in data:
        print(f"stack protector: {STACK_SMASHING.decode()}")
    else:
        faults.append("no stack protector: libssp's message is not in the exe")
    check_version(pe, data, args, faults)
    for fault in faults:
        print(f"check-exe: {exe}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

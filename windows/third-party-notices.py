#!/usr/bin/env python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""The notices of the third-party code that a static link put into a program.

  third-party-notices.py notices MAP OBJDUMP OUT PROGRAM LICENCE...
  third-party-notices.py check MAP OBJDUMP NOTICES
  third-party-notices.py gcc-terms ARCHIVE

(NYILVANTARTAS_TEST_NOTICES in the environment names other notices to check.)

Every input that the link map shows taken from the toolchain (an archive
member, or a start-up object given by path) is traced to its Debian package
with dpkg, and so to that package's copyright file on this machine:
- in a machine-readable (DEP-5) copyright file, the member's own source file
  name, read from its debug information, chooses the paragraphs: every one
  whose Files patterns match it but `*` alone, or the `*` paragraph when no
  other matches; only an import stub may have no source name (and so takes
  the `*` paragraph), any other object without one is not covered;
- in GCC's free-form file, the member's library must be one of those that the
  file puts under the GCC Runtime Library Exception.

`notices` writes, with CR LF line ends, the paragraphs so chosen whose
licence is among the LICENCEs given (the ones read and accepted for the
program), each with its copyright and licence text as the copyright file has
them. `check` fails unless the notices hold, for every input of the link,
its paragraphs' copyright and licence text, and names each input that they
do not cover. `gcc-terms` prints the package that holds one of GCC's runtime
archives, the first and last year of GCC's copyright, and the GCC terms of
its copyright file, a line each for the first two.
"""
import fnmatch
import os
import re
import subprocess
import sys
import textwrap

GCC_EXCEPTION = "GPL-3+ with GCC-exception-3.1"
# GCC's copyright file names its runtime libraries by their source folders.
GCC_LIBRARIES = {
    "libgcc": "libgcc",
    "libgcc_eh": "libgcc",
    "crtbegin": "libgcc",
    "crtend": "libgcc",
    "libssp": "libssp",
    "libssp_nonshared": "libssp",
    "libstdc++": "libstdc++-v3",
}


def linked_inputs(map_path):
    """The toolchain's inputs that the link took code from: (path, member),
    member None for an object given by path."""
    with open(map_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    start = text.index("Archive member included")
    end = text.index("\n", text.index("Discarded input sections", start))
    # Every archive member, wherever its archive is; only the program's own
    # objects, given by a relative path, are left out.
    members = re.findall(r"^(\S+\.a)\((\S+)\)", text[start:end], re.M)
    objects = re.findall(r"^LOAD (/\S+\.o)$", text, re.M)
    seen = []
    for path, member in members + [(o, None) for o in objects]:
        key = (os.path.realpath(path), member)
        if key not in seen:
            seen.append(key)
    return seen


def package_of(path, cache={}):
    if path not in cache:
        out = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True)
        if out.returncode != 0:
            cache[path] = None
        else:
            name = out.stdout.split(":")[0].strip()
            version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name],
                                     capture_output=True, text=True, check=True).stdout
            cache[path] = (name, version)
    return cache[path]


def objects_of(objdump, path, cache={}):
    """For each object in an archive (or the one object a path names): the
    file name of its compilation unit from the debug information, or None,
    and whether it is an import stub (a member that dlltool made from a .def
    file, all of whose code is the stub in its .idata sections)."""
    if path not in cache:
        def per_object(option):
            dump = subprocess.run([objdump, option, path], capture_output=True, text=True,
                                  check=True).stdout
            parts = re.split(r"^(\S+):\s+file format \S+$", dump, flags=re.M)
            return {os.path.basename(parts[k]): parts[k + 1] for k in range(1, len(parts), 2)}
        info, headers = per_object("--dwarf=info"), per_object("-h")
        cache[path] = {}
        for obj, sections in headers.items():
            found = re.search(r"DW_TAG_compile_unit.*?DW_AT_name\s*:\s*(?:\([^)]*\):\s*)?(\S+)",
                              info.get(obj, ""), re.S)
            name = found.group(1) if found else None
            if name and name.startswith("./"):
                name = name[2:]
            cache[path][obj] = (name, ".idata$" in sections)
    return cache[path]


def dep5_paragraphs(copyright_text):
    """(patterns, copyright, licence name, paragraph text) of each Files
    paragraph, and the standalone licence texts by name."""
    files, licences = [], {}
    for block in re.split(r"\n[ \t]*\n", copyright_text):
        fields = dict(re.findall(r"^([A-Za-z-]+):(.*(?:\n[ \t].*)*)", block, re.M))
        licence = fields.get("License", "")
        name = licence.split("\n")[0].strip()
        if "Files" in fields:
            files.append((fields["Files"].split(), fields.get("Copyright", "").strip(), name,
                          block.strip()))
        elif name and "\n" in licence:
            licences[name] = licence
    return files, licences


def gcc_sections(copyright_text):
    """GCC's copyright statement, its list of runtime libraries under the
    exception, and the exception's text."""
    # The statement up to its pointer to a Debian system's licence files,
    # which neither a Windows user nor the program's package has to hand.
    statement = re.search(r"^GCC is Copyright.*?for more details\.", copyright_text,
                          re.S | re.M)
    runtime = re.search(r"^The following runtime libraries are licensed.*?:\n\n(?:[ \t]+\S[^\n]*\n)+",
                        copyright_text, re.S | re.M)
    exception = re.search(r"^GCC RUNTIME LIBRARY EXCEPTION\n.*?No Weakening of GCC Copyleft\."
                          r".*?license\s+of\s+GCC\.", copyright_text, re.S | re.M)
    if not (statement and runtime and exception):
        return None
    return statement.group(0), runtime.group(0).strip(), exception.group(0)


class Requirement:
    """What the notices must hold for one input: its package, its licence's
    name and the texts that must appear in them."""

    def __init__(self, package, licence, texts, shown):
        # shown: the paragraph's Files line and the text that the notices give.
        self.package, self.licence, self.texts, self.shown = package, licence, texts, shown


def requirements(map_path, objdump):
    """Each input of the link with what covers it, or the reason it has none."""
    copyrights = {}
    result = []
    for path, member in linked_inputs(map_path):
        label = f"{os.path.basename(path)}({member})" if member else os.path.basename(path)
        package = package_of(path)
        if package is None:
            result.append((label, None, "no Debian package holds it, so its licence is unknown"))
            continue
        doc = f"/usr/share/doc/{package[0]}/copyright"
        if doc not in copyrights:
            with open(doc, encoding="utf-8") as f:
                copyrights[doc] = f.read()
        text = copyrights[doc]
        if text.startswith("Format:"):
            files, licences = dep5_paragraphs(text)
            objects = objects_of(objdump, path)
            name, stub = objects.get(member or os.path.basename(path), (None, False))
            if name is None and not stub:
                result.append((label, None, "its debug information names no source file, "
                                            "so its licence is unknown"))
                continue
            chosen = [p for p in files if name and any(
                pat != "*" and fnmatch.fnmatchcase(name, pat) for pat in p[0])]
            if not chosen:
                chosen = [p for p in files if p[0] == ["*"]]
            if not chosen:
                result.append((label, None, f"no paragraph of {doc} covers {name or 'it'}"))
                continue
            for patterns, holder, licence, block in chosen:
                body = block.split("License:", 1)[1]
                if "\n" not in body.strip() and licence in licences:
                    # The text stands in a paragraph of its own.
                    body = licences[licence]
                    block += "\n\n" + body.strip()
                result.append((label, Requirement(package, licence, [holder, body],
                                                  ("Files: " + " ".join(patterns), block)),
                               name))
        else:
            sections = gcc_sections(text)
            stem = re.sub(r"\.(a|o)$", "", os.path.basename(path))
            library = GCC_LIBRARIES.get(stem)
            if sections is None or library is None or f"- {library}" not in sections[1]:
                result.append((label, None, f"{doc} does not put {stem} under the GCC "
                                            "Runtime Library Exception"))
                continue
            result.append((label, Requirement(package, GCC_EXCEPTION, list(sections),
                                              ("GCC", "\n\n".join(sections))), library))
    return result


def squeeze(text):
    return " ".join(text.replace("\n.\n", "\n").split())


def write_notices(map_path, objdump, out, program, accepted):
    # One section for each text, however many packages share it (GCC's
    # compiler packages have one copyright file), listing what it covers.
    sections = {}
    for label, req, name in requirements(map_path, objdump):
        if req is None or req.licence not in accepted:
            continue
        packages, archives, sources = sections.setdefault(req.shown[1], ([], {}, []))
        if req.package not in packages:
            packages.append(req.package)
        archive = label.split("(")[0]
        archives[archive] = archives.get(archive, 0) + 1
        if req.shown[0] != "Files: *" and name not in sources:
            sources.append(name)
    lines = [f"Third-party notices for {program}", "",
             f"{program} is linked statically: besides the program's own code, whose",
             "licence is in LICENSE.txt, it holds code of the compiler's run-time",
             "libraries, as Debian builds them. Each part follows with its copyright",
             "notice, its licence and, where the licence asks for them, its conditions",
             "and disclaimer, as the Debian package's copyright file gives them.", ""]
    for block in sorted(sections, key=lambda b: (sections[b][0], b)):
        packages, archives, sources = sections[block]
        sources = sorted(sources)
        lines += ["=" * 72]
        lines += textwrap.wrap("From the Debian package " + ", ".join(
            f"{p} {v}" for p, v in packages) + "; linked in from " + ", ".join(
            f"{a} ({n} object{'s' if n > 1 else ''})" for a, n in sorted(archives.items()))
            + (" (" + ", ".join(sources) + ")" if sources else "") + ".", 72,
            break_on_hyphens=False)
        lines += ["", block, ""]
    with open(out, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines))


def check(map_path, objdump, notices_path):
    with open(notices_path, encoding="utf-8") as f:
        notices = squeeze(f.read())
    failures = []
    labels = set()
    for label, req, why in requirements(map_path, objdump):
        labels.add(label)
        if req is None:
            failures.append(f"{label}: {why}")
            continue
        missing = [t for t in req.texts if squeeze(t) not in notices]
        if missing:
            failures.append(f"{label} ({why}): the notices lack the {req.licence} terms of "
                            f"{req.package[0]} ({req.shown[0]})")
    for line in failures:
        print(f"not covered: {line}")
    if not labels:
        print("the link map names no input from the toolchain")
        return 1
    print(f"{len(labels)} objects of the link checked, {len(failures)} not covered")
    return 1 if failures else 0


def gcc_terms(archive):
    """The package that holds one of GCC's runtime archives, and the terms of
    its copyright file: its statement, its runtime libraries, the exception."""
    package = package_of(os.path.realpath(archive))
    if package is None:
        print(f"no Debian package holds {archive}", file=sys.stderr)
        return 1
    with open(f"/usr/share/doc/{package[0]}/copyright", encoding="utf-8") as f:
        sections = gcc_sections(f.read())
    if sections is None:
        print(f"the copyright file of {package[0]} has no GCC Runtime Library Exception",
              file=sys.stderr)
        return 1
    years = re.findall(r"\b(?:19|20)[0-9][0-9]\b", sections[0].split("Free Software")[0])
    if not years:
        print(f"the copyright file of {package[0]} gives no years for GCC", file=sys.stderr)
        return 1
    print(f"{package[0]} {package[1]}")
    print(f"{min(years)}-{max(years)}")
    print("\n\n".join(sections))
    return 0


def main(argv):
    if len(argv) >= 6 and argv[1] == "notices":
        write_notices(argv[2], argv[3], argv[4], argv[5], set(argv[6:]))
        return 0
    if len(argv) == 3 and argv[1] == "gcc-terms":
        return gcc_terms(argv[2])
    if len(argv) == 5 and argv[1] == "check":
        # The tests of the zip name the notices taken out of it.
        return check(argv[2], argv[3], os.environ.get("NYILVANTARTAS_TEST_NOTICES", argv[4]))
    print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

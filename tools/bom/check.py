#!/usr/bin/python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""Holds each bill against what it describes, apart from the data and the
code that wrote it: it reads the artefacts, the link map, the archives
(objdump, nm), the Debian copyright files and dpkg-query itself.

  check.py zip BILL ZIP MAP OBJDUMP NM
  check.py deb BILL DEB
  check.py spdx BILL TARBALL
  check.py plants KIND ARGS...

`zip`: the zip's and the exe's SHA-256; every member and start file that
the map shows taken is an occurrence of one work, nested in the component
of the Debian package that holds it, under the licence that its source
has (mingw-w64's copyright file by its last matching paragraph for the
member's compilation unit; GCC's runtime exception, or libiberty's
exception for the demangler); the notices in the zip, CR LF, hold each
work's copyright lines and each LicenseRef-'s text. `deb`: the program's
SHA-256 and exactly the packages of its Depends. For both: every purl is
Debian's form with the version, architecture and source package that
dpkg-query reports, no purl or reference twice, a supplier for each
component, a time and an author. `spdx`: each file's hash, and only the
copyrights and licences that its SPDX lines or .reuse/dep5 give it.
`plants` plants each fault of its table in the bill and fails unless the
check refuses every one. NYILVANTARTAS_TEST_ZIP, where set, names the zip
to check instead of ZIP, with its bill beside it (windows/check-zip.sh).
"""
import copy
import fnmatch
import functools
import hashlib
import io
import json
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import urllib.parse
import zipfile

from debian.copyright import Copyright

# The SPDX form of the licences of mingw-w64's copyright file that the
# exe may hold; any other stops the check until it has been read.
DEP5 = {"ZPL-2.1": "ZPL-2.1", "public-domain": "LicenseRef-public-domain",
        "Lucent": "LicenseRef-Lucent", "David-Gay": "LicenseRef-David-Gay",
        "Keith-Marshall": "LicenseRef-Keith-Marshall"}
GCC = "GPL-3.0-or-later WITH GCC-exception-3.1"
LIBIBERTY = "GPL-2.0-or-later WITH GCC-exception-2.0"


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def hashes(component):
    return [h["content"] for h in component.get("hashes", []) if h["alg"] == "SHA-256"]


def licence(component):
    found = [x.get("expression") or x["license"].get("id") or x["license"].get("name")
             for x in component.get("licenses", [])]
    return found[0] if len(found) == 1 else found


def walk(components):
    for c in components:
        yield c
        yield from walk(c.get("components", []))


@functools.cache
def dpkg(name):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Version} ${Architecture} ${source:Package}",
                           name], capture_output=True, text=True)
    return done.stdout.split() if done.returncode == 0 else None


def common(bill, said):
    """What every CycloneDX bill of ours must hold."""
    meta = bill.get("metadata", {})
    if not meta.get("timestamp") or not (meta.get("authors") or meta.get("tools")):
        said.append("no time, or neither author nor tool")
    refs, purls = [], []
    for c in walk([meta.get("component", {})] + bill.get("components", [])):
        refs.append(c.get("bom-ref"))
        if not c.get("supplier", {}).get("name"):
            said.append(f"{c.get('name')}: no supplier")
        if "purl" not in c:
            continue
        purls.append(c["purl"])
        found = re.fullmatch(r"pkg:deb/debian/([^@]+)@([^?]+)\?(.*)", c["purl"])
        qualifiers = dict(urllib.parse.parse_qsl(found.group(3))) if found else {}
        name = urllib.parse.unquote(found.group(1)) if found else c["purl"]
        arch = qualifiers.get("arch", "")
        have = dpkg(name if arch in ("all", "") else f"{name}:{arch}")
        if have is None:
            said.append(f"{c['purl']}: dpkg-query knows no such package")
            continue
        want = f"arch={have[1]}&distro=debian-12" + (
            f"&upstream={urllib.parse.quote(have[2], safe='')}" if have[2] != name else "")
        want = f"pkg:deb/debian/{found.group(1)}@{urllib.parse.quote(have[0], safe='')}?{want}"
        if c["purl"] != want:
            said.append(f"{c['purl']}: dpkg-query gives {want}")
        if c.get("version") != have[0]:
            said.append(f"{name}: version {c.get('version')}, dpkg-query gives {have[0]}")
    for kind, values in (("bom-ref", refs), ("purl", purls)):
        for value in sorted({v for v in values if values.count(v) > 1}):
            said.append(f"{kind} {value} stands twice")
    graph = {d["ref"] for d in bill.get("dependencies", [])} | {
        r for d in bill.get("dependencies", []) for r in d.get("dependsOn", [])}
    for ref in sorted(graph - set(refs) - {meta.get("component", {}).get("bom-ref")}):
        said.append(f"the dependency graph names {ref}, which no component is")


def taken(map_path):
    """{label: (archive or start file, symbol)} of the map."""
    with open(map_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    part = text[text.find("Archive member included"):text.find("Discarded input sections")]
    found = {f"{os.path.basename(a)}({m})": (a, s) for a, m, s in
             re.findall(r"^(/\S+\.a)\((\S+)\)\s+\S+ \((.*)\)$", part, re.M)}
    for path in re.findall(r"^LOAD (/\S+\.o)$", text, re.M):
        found[os.path.basename(path)] = (path, None)
    return found


def units(objdump, nm, path):
    """(member, compilation unit, defined symbols) of each object of an
    archive or the one object a path names, in the archive's order."""
    info = re.split(r"^(\S+):\s+file format \S+$", run(objdump, "--dwarf=info",
                                                         "--dwarf-depth=1", path), flags=re.M)
    names = run(nm, "--defined-only", path)
    names = re.split(r"^(\S+):$", names, flags=re.M) if path.endswith(".a") else [
        "", os.path.basename(path), names]
    result = []
    for k in range(1, len(info), 2):
        unit = re.search(r"DW_AT_name\s*:.*?(\S+)$", info[k + 1], re.M)
        symbols = set(re.findall(r"^\S*\s+\S\s+(\S+)$", names[k + 1], re.M))
        result.append((os.path.basename(info[k]), unit and unit.group(1).removeprefix("./"),
                       symbols))
    return result


@functools.cache
def archive(path, objdump, nm):
    """The package that holds an archive or start file, and its units."""
    return (run("dpkg-query", "-S", os.path.realpath(path)).split(":")[0],
            units(objdump, nm, path))


def licence_of(label, path, symbol, objdump, nm):
    """The licence that the member's own source and its package's
    copyright file give it."""
    package, members = archive(path, objdump, nm)
    member = label[label.find("(") + 1:-1] if label.endswith(")") else label
    same = [u for u in members if u[0] == member]
    if len(same) > 1:
        same = [u for u in same if symbol in u[2] or f"_{symbol}" in u[2]]
    if len(same) != 1:
        return package, f"{len(same)} members of that name define {symbol}"
    _, unit, symbols = same[0]
    terms = dep5(package)
    if terms is None:
        return package, LIBIBERTY if symbols & {"__cxa_demangle", "___cxa_demangle"} else GCC
    synopsis = terms(unit or "*")
    return package, DEP5.get(synopsis, synopsis)


@functools.cache
def dep5(package):
    """The licence by DEP-5's last matching paragraph, where the package's
    copyright file is machine-readable (GCC's is not)."""
    with open(f"/usr/share/doc/{package}/copyright", encoding="utf-8") as f:
        text = f.read()
    if not text.startswith("Format:"):
        return None
    found = Copyright(io.StringIO(text))
    return functools.cache(lambda path: found.find_files_paragraph(path).license.synopsis)


def check_zip(bill, zip_path, map_path, objdump, nm):
    said = []
    common(bill, said)
    with open(zip_path, "rb") as f:
        if hashes(bill["metadata"]["component"]) != [sha256(f.read())]:
            said.append("the zip's SHA-256 is not the bill's")
    with zipfile.ZipFile(zip_path) as z:
        exe, raw = z.read("nyilvantartas.exe"), z.read("THIRD-PARTY-NOTICES.txt")
    components = {c.get("bom-ref"): c for c in bill.get("components", [])}
    if hashes(components.get("nyilvantartas.exe", {})) != [sha256(exe)]:
        said.append("the exe's SHA-256 is not the bill's")
    works = [(c, w) for c in bill.get("components", []) for w in c.get("components", [])]
    for label, (path, symbol) in sorted(taken(map_path).items()):
        holders = [(c, w) for c, w in works if any(
            fnmatch.fnmatchcase(label, o["location"])
            for o in w.get("evidence", {}).get("occurrences", []))]
        if len(holders) != 1:
            said.append(f"{label}: in {len(holders)} works of the bill")
            continue
        package, wanted = licence_of(label, path, symbol, objdump, nm)
        (c, w), = holders
        if c.get("name") != package or licence(w) != wanted:
            said.append(f"{label}: {w.get('name')} of {c.get('name')} under {licence(w)}, "
                        f"not of {package} under {wanted}")
    if b"\n" in raw.replace(b"\r\n", b""):
        said.append("a line of the notices ends without CR LF")
    notices = " ".join(raw.decode("utf-8").split())
    for _, w in works:
        texts = [x["license"]["text"]["content"] for x in w.get("licenses", [])
                 if "text" in x.get("license", {})]
        for piece in w.get("copyright", "").split("\n") + texts:
            if " ".join(piece.split()) not in notices and piece != "public domain":
                said.append(f"{w.get('name')}: the notices lack {piece[:50]!r}")
    return said


def check_deb(bill, deb):
    said = []
    common(bill, said)
    with open(deb, "rb") as f:
        if hashes(bill["metadata"]["component"]) != [sha256(f.read())]:
            said.append("the .deb's SHA-256 is not the bill's")
    package = run("dpkg-deb", "-f", deb, "Package").strip()
    with tarfile.open(fileobj=io.BytesIO(subprocess.run(
            ["dpkg-deb", "--fsys-tarfile", deb], capture_output=True, check=True).stdout)) as t:
        program = t.extractfile(f"./usr/bin/{package}").read()
    components = {c.get("name"): c for c in bill.get("components", [])}
    if hashes(components.pop(f"/usr/bin/{package}", {})) != [sha256(program)]:
        said.append(f"/usr/bin/{package}'s SHA-256 is not the bill's")
    depends = {a.split("(")[0].strip() for a in
               re.split(r"[,|]", run("dpkg-deb", "-f", deb, "Depends"))}
    listed = [c.get("name") for c in bill.get("components", [])][1:]
    if sorted(listed) != sorted(depends):
        said.append(f"the bill lists {sorted(listed)}, the Depends {sorted(depends)}")
    said += [f"{name}: a build input" for name in listed if name.endswith("-dev")]
    return said


def spdx_files(text):
    return {m.group(1): m.group(0) for m in re.finditer(
        r"^FileName: \./(.+)\n(?:(?!FileName: ).*\n?)*", text, re.M)}


def check_spdx(text, tarball):
    said = []
    with tarfile.open(tarball) as t:
        files = {m.name.split("/", 1)[1]: t.extractfile(m).read() for m in t.getmembers()
                 if m.isfile()}
    dep5 = Copyright(io.StringIO(files[".reuse/dep5"].decode("utf-8")))
    listed = spdx_files(text)
    for path, data in files.items():
        skipped = path.startswith(("LICENSES/", ".reuse/")) or os.path.basename(
            path).startswith(("LICENSE", "COPYING")) or not data
        if path not in listed and not skipped:
            said.append(f"{path}: not in the document")
    for path, block in listed.items():
        if path not in files:
            said.append(f"{path}: not in the tarball")
            continue
        content = files[path].decode("utf-8", errors="replace")
        paragraph = dep5.find_files_paragraph(path)
        # REUSE-IgnoreStart
        holders = re.findall(r"^.*SPDX-FileCopyrightText: (.+?)\s*(?:-->|\*/)?$", content, re.M)
        # REUSE-IgnoreEnd
        ids = re.findall(r"SPDX-License-Identifier: (\S+)", content)
        if paragraph:
            holders += paragraph.copyright.split("\n")
            ids.append(paragraph.license.synopsis)
        if f"FileChecksum: SHA1: {hashlib.sha1(files[path]).hexdigest()}" not in block:
            said.append(f"{path}: its SHA1 is not the document's")
        claimed = re.findall(r"^FileCopyrightText: <text>(.*?)</text>", block, re.M | re.S)
        for line in (x.strip() for c in claimed for x in c.split("\n") if x.strip()):
            if line.removeprefix("SPDX-FileCopyrightText: ") not in holders:
                said.append(f"{path}: claims {line!r}, which the file does not hold")
        for id in re.findall(r"^LicenseInfoInFile: (\S+)$", block, re.M):
            if id not in ids:
                said.append(f"{path}: claims the licence {id}")
    return said


def first_work(bill):
    return next(w for c in bill["components"] for w in c.get("components", []))


def first_purl(bill):
    return next(c for c in bill["components"] if "purl" in c)


# The faults that the check must refuse, each planted alone: a name and
# what it does to the bill; both CycloneDX bills take the same, and each
# one more of its own.
CYCLONEDX = {
    "a dropped component": lambda b: b["components"].pop(),
    "a wrong hash": lambda b: b["components"][0]["hashes"][0].update(content="0" * 64),
    "a wrong version": lambda b: first_purl(b).update(
        purl=first_purl(b)["purl"].replace("@", "@1", 1)),
    "a purl without its distro": lambda b: first_purl(b).update(
        purl=first_purl(b)["purl"].replace("&distro=debian-12", "")),
    "a component twice": lambda b: b["components"].append(copy.deepcopy(b["components"][-1])),
    "a component without its supplier": lambda b: b["components"][0].pop("supplier"),
}
PLANTS = {
    "zip": {**CYCLONEDX, "a wrong licence": lambda b: first_work(b).update(
        licenses=[{"license": {"id": "MIT"}}])},
    "deb": {**CYCLONEDX, "a build input": lambda b: b["components"].append(
        {"bom-ref": "libstdc++-12-dev", "type": "library", "name": "libstdc++-12-dev",
         "supplier": {"name": "Debian"}})},
    "spdx": {
        "a wrong licence": lambda t: re.sub(r"^LicenseInfoInFile: MIT$", "LicenseInfoInFile: "
                                            "GPL-3.0-or-later", t, count=1, flags=re.M),
        "a dropped component": lambda t: t.replace(
            next(iter(spdx_files(t).values())), "", 1),
        "a wrong hash": lambda t: re.sub(r"^FileChecksum: SHA1: \S+$",
                                         "FileChecksum: SHA1: " + "0" * 40, t, count=1,
                                         flags=re.M),
        # REUSE-IgnoreStart
        "a copyright the file lacks": lambda t: t.replace(
            "FileCopyrightText: <text>", "FileCopyrightText: <text>Copyright (c) 1994 "
            "Hewlett-Packard Company\n", 1),
        # REUSE-IgnoreEnd
    },
}


def check(kind, bill_path, *args):
    with open(bill_path, encoding="utf-8") as f:
        text = f.read()
    if kind == "spdx":
        return check_spdx(text, *args)
    return {"zip": check_zip, "deb": check_deb}[kind](json.loads(text), *args)


def plants(kind, bill_path, *args):
    with open(bill_path, encoding="utf-8") as f:
        text = f.read()
    failed = check(kind, bill_path, *args)
    for line in failed:
        print(f"check: the bill as written: {line}")
    with tempfile.TemporaryDirectory() as scratch:
        planted = os.path.join(scratch, "planted")
        for name, plant in PLANTS[kind].items():
            if kind == "spdx":
                changed = plant(text)
            else:
                changed = json.loads(text)
                plant(changed)
                changed = json.dumps(changed)
            with open(planted, "w", encoding="utf-8") as f:
                f.write(changed)
            said = check(kind, planted, *args)
            print(f"check: {name}: {'refused: ' + said[0] if said else 'TAKEN'}")
            failed = failed or not said
    return 1 if failed else 0


def main(argv):
    kinds = {"zip": 7, "deb": 4, "spdx": 4}
    args = argv[1:]
    planting = args[:1] == ["plants"]
    if planting:
        args = args[1:]
    if not args or kinds.get(args[0]) != len(args) + 1:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    if args[0] == "zip" and os.environ.get("NYILVANTARTAS_TEST_ZIP"):
        zip_path = os.environ["NYILVANTARTAS_TEST_ZIP"]
        args[1:3] = [zip_path.removesuffix(".zip") + ".cdx.json", zip_path]
    if planting:
        return plants(*args)
    said = check(*args)
    for line in said:
        print(f"check: {args[1]}: {line}")
    return 1 if said else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""The zip's notices and bills of materials, from windows/third-party.toml.

  bills.py guard MAP
  bills.py notices OUT
  bills.py zip ZIP VERSION OUT
  bills.py deb DEB OUT
  bills.py spdx TARBALL OUT

`guard` holds the link map and dpkg-query against the data: every archive
member and start file that the link took is listed in one work, every one
listed is taken, a namesake is the one that defines the data's symbol,
each work's `uses` are the map's references between works, and each
package is installed at the data's version; it names every mismatch.
`notices` writes THIRD-PARTY-NOTICES.txt (CR LF). `zip` writes the zip's
CycloneDX 1.6 bill: the zip's and its exe's SHA-256, a component for each
Debian package (its purl, once) with its works nested in it, and the
works' dependency graph. `deb` writes the .deb's: its program's SHA-256
and the packages of its Depends at the versions that dpkg reports.
`spdx` writes the tarball's: the SPDX document of `reuse spdx` over the
unpacked tarball, with its two lines that reuse takes from the clock and
from chance set from SOURCE_DATE_EPOCH and the tarball's hash. Bills are
dated by SOURCE_DATE_EPOCH and carry a serial number derived from
their content, so that they are the same from every build.
"""
import datetime
import fnmatch
import hashlib
import io
import json
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import textwrap
import tomllib
import urllib.parse
import uuid
import zipfile

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = os.path.join(ROOT, "windows", "third-party.toml")
RECIPE = "see HACKING.md, \"When the toolchain changes\""


def load():
    with open(DATA, "rb") as f:
        return tomllib.load(f)


def dpkg(package, fields="${Version} ${Architecture} ${source:Package} ${source:Version}"):
    done = subprocess.run(["dpkg-query", "-W", f"-f={fields}", package],
                          capture_output=True, text=True)
    return done.stdout.split() if done.returncode == 0 else None


def owner(path):
    done = subprocess.run(["dpkg-query", "-S", os.path.realpath(path)],
                          capture_output=True, text=True)
    return done.stdout.split(":")[0] if done.returncode == 0 else None


def linked(map_path):
    """{label: (path, symbol)} of every member and start file the link
    took, and the (taken, by) pairs of the map's references; the
    program's own objects are "program"."""
    with open(map_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    build = os.path.dirname(os.path.abspath(map_path))

    def label(name):
        found = re.fullmatch(r"(\S+\.a)\((\S+)\)", name)
        if found:
            return f"{os.path.basename(found.group(1))}({found.group(2)})", found.group(1)
        if not os.path.isabs(name) or name.startswith(build + os.sep):
            return "program", None
        return os.path.basename(name), name
    taken, edges = {}, set()
    part = text[text.find("Archive member included"):text.find("Discarded input sections")]
    for name, by, symbol in re.findall(r"^(\S+\.a\(\S+\))\s+(\S+) \((.*)\)$", part, re.M):
        member, path = label(name)
        taken[member] = (path, symbol)
        edges.add((label(by)[0], member))
    for name in re.findall(r"^LOAD (\S+\.(?:o|obj))$", text, re.M):
        start, path = label(name)
        if start != "program":
            taken[start] = (path, None)
    return taken, edges


def work_of(data, label):
    return [key for key, work in data["works"].items()
            if any(fnmatch.fnmatchcase(label, p) for p in work.get("members", []))]


def guard(map_path):
    data, said = load(), []
    taken, edges = linked(map_path)
    if not taken:
        said.append(f"{map_path} names no member of the toolchain")
    packages = {}
    for label, (path, symbol) in sorted(taken.items()):
        works = work_of(data, label)
        if len(works) != 1:
            said.append(f"{label}: in {len(works) or 'no'} works of the data" +
                        (f" ({', '.join(works)})" if works else ""))
            continue
        package = packages.setdefault(path, owner(path))
        if package != data["works"][works[0]]["package"]:
            said.append(f"{label}: from the package {package}, not "
                        f"{data['works'][works[0]]['package']}")
        wanted = data.get("namesakes", {}).get(label)
        if wanted and wanted != symbol:
            said.append(f"{label}: the link took the namesake that defines {symbol}, "
                        f"not {wanted}")
    for key, work in data["works"].items():
        for pattern in work.get("members", []):
            if not any(fnmatch.fnmatchcase(label, pattern) for label in taken):
                said.append(f"{pattern}: listed in {key}, but the link no longer takes it")
    found = set()
    for by, member in edges:
        source = ["program"] if by == "program" else work_of(data, by)
        target = work_of(data, member)
        if len(source) == 1 and len(target) == 1 and source != target:
            found.add((source[0], target[0]))
    listed = {("program", w) for w in data["program-uses"]} | {
        (key, w) for key, work in data["works"].items() for w in work.get("uses", [])}
    for source, target in sorted(found - listed):
        said.append(f"{source} uses {target}, which its uses do not list")
    for source, target in sorted(listed - found):
        said.append(f"{source} lists {target} in its uses, which the link does not show")
    for name, package in data["packages"].items():
        have = dpkg(name)
        want = [package[k] for k in ("version", "arch", "source", "source-version")]
        if have != want:
            said.append(f"{name}: installed as {' '.join(have or ['nothing'])}, "
                        f"the data has {' '.join(want)}")
    for line in said:
        print(f"third-party guard: {line}", file=sys.stderr)
    if said:
        print(f"third-party guard: windows/third-party.toml does not describe this link: "
              f"{RECIPE}", file=sys.stderr)
    return 1 if said else 0


def licence_ids(expression):
    return [w for w in re.split(r"[\s()]+", expression) if w and w not in ("AND", "OR", "WITH")]


def notices(out):
    data = load()
    rule = "=" * 72
    wrap = lambda text: textwrap.wrap(text, 72, break_on_hyphens=False)  # noqa: E731
    lines = ["Third-party notices for nyilvantartas.exe", ""]
    lines += wrap("nyilvantartas.exe is linked statically: besides the program's own code, "
                  "whose licence is in LICENSE.txt, it holds code of the compiler's run-time "
                  "libraries, as Debian builds them. Each part follows: who holds its "
                  "copyright, under which licence, and the licence's text, given once for all "
                  "the parts under it.")
    groups = {}
    for work in data["works"].values():
        groups.setdefault(work["licence"], []).append(work)
    given = set()
    for licence, works in groups.items():
        lines += ["", rule, ""]
        for work in works:
            package = data["packages"][work["package"]]
            lines += wrap(f"{work['name']}, from {package['upstream']} "
                          f"{package['upstream-version']}, in the Debian package "
                          f"{work['package']} {package['version']}.")
            lines += [f"  {line}" for line in work["copyright"] or ["No copyright holder: "
                                                                    "in the public domain."]]
            lines += [f"  Licence: {licence}", ""]
        for id in licence_ids(licence):
            if id in data["licences"] and id not in given:
                given.add(id)
                lines += [data["licences"][id].strip("\n"), ""]
            elif id.startswith("LicenseRef-") and id not in given:
                sys.exit(f"notices: {id} has no text in {DATA}")
    with open(out, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines).rstrip("\n") + "\n")
    return 0


def sha256(data):
    return [{"alg": "SHA-256", "content": hashlib.sha256(data).hexdigest()}]


def purl(name, version, arch, source):
    qualifiers = f"arch={arch}&distro=debian-12"
    if source != name:
        qualifiers += f"&upstream={urllib.parse.quote(source, safe='')}"
    return (f"pkg:deb/debian/{urllib.parse.quote(name, safe='')}@"
            f"{urllib.parse.quote(version, safe='')}?{qualifiers}")


def licences(expression, texts):
    """CycloneDX's form: a listed id as an id, a LicenseRef- with its
    text, anything else as an expression."""
    if " " in expression:
        return [{"expression": expression}]
    if expression.startswith("LicenseRef-"):
        return [{"license": {"name": expression, "text": {
            "contentType": "text/plain", "content": texts[expression].strip("\n")}}}]
    return [{"license": {"id": expression}}]


def own():
    """The program's copyright line and its authors, from LICENSE."""
    with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as f:
        # REUSE-IgnoreStart
        line = re.search(r"^Copyright \(c\) [0-9]+ (.+)$", f.read(), re.M)
        # REUSE-IgnoreEnd
    return line.group(0), line.group(1)


def ours():
    """The supplier of the program and of its packages: its authors."""
    return {"name": own()[1]}


def timestamp():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        sys.exit("bills: SOURCE_DATE_EPOCH is not set: the bill's time is the commit's")
    when = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc)
    return when.strftime("%Y-%m-%dT%H:%M:%SZ")


def document(subject, components, dependencies, version):
    body = {
        "bomFormat": "CycloneDX", "specVersion": "1.6", "version": 1,
        "metadata": {
            "timestamp": timestamp(),
            "authors": [{"name": own()[1]}],
            "tools": {"components": [{"type": "application", "name": "nyilvantartas bills.py",
                                      "version": version}]},
            "component": subject,
        },
        "components": components,
        "dependencies": dependencies,
    }
    # The serial number is a name-based UUID of the rest: the same inputs
    # give the same bill.
    serial = uuid.uuid5(uuid.NAMESPACE_URL, json.dumps(body, sort_keys=True))
    return {"bomFormat": "CycloneDX", "specVersion": "1.6",
            "serialNumber": f"urn:uuid:{serial}", **body}


def write(bill, out):
    with open(out, "w", encoding="utf-8") as f:
        json.dump(bill, f, indent=1, ensure_ascii=False)
        f.write("\n")
    return 0


def zip_bill(zip_path, version, out):
    data = load()
    with open(zip_path, "rb") as f:
        zipped = f.read()
    with zipfile.ZipFile(zip_path) as z:
        exe = z.read("nyilvantartas.exe")
    supplier = {"name": data["supplier"], "url": [data["supplier-url"]]}
    line, _ = own()
    program = {"bom-ref": "nyilvantartas.exe", "type": "application", "name": "nyilvantartas.exe",
               "supplier": ours(), "version": version, "hashes": sha256(exe), "copyright": line,
               "licenses": [{"license": {"id": "MIT"}}]}
    components = [program]
    for name, package in data["packages"].items():
        works = {k: w for k, w in data["works"].items() if w["package"] == name}
        expression = " AND ".join(sorted({w["licence"] for w in works.values()}))
        components.append({
            "bom-ref": name, "type": "library", "supplier": supplier, "name": name,
            "version": package["version"],
            "purl": purl(name, package["version"], package["arch"], package["source"]),
            "licenses": licences(expression, data["licences"]),
            "properties": [{"name": "debian:source",
                            "value": f"{package['source']} {package['source-version']}"}],
            "components": [{
                "bom-ref": key, "type": "library", "supplier": supplier, "name": w["name"],
                "version": package["upstream-version"],
                "copyright": "\n".join(w["copyright"]) or "public domain",
                "licenses": licences(w["licence"], data["licences"]),
                "pedigree": {"ancestors": [{"type": "library", "name": package["upstream"],
                                            "version": package["upstream-version"]}]},
                "evidence": {"occurrences": [{"location": m} for m in
                                             w.get("members", []) + w.get("headers", [])]},
            } for key, w in works.items()],
        })
    name = os.path.basename(zip_path)
    dependencies = [{"ref": name, "dependsOn": ["nyilvantartas.exe"]},
                    {"ref": "nyilvantartas.exe", "dependsOn": data["program-uses"] + [
                        key for key, w in data["works"].items() if "headers" in w]}]
    dependencies += [{"ref": key, "dependsOn": w.get("uses", [])}
                     for key, w in data["works"].items()]
    subject = {"bom-ref": name, "type": "file", "name": name, "supplier": ours(),
               "version": version, "hashes": sha256(zipped)}
    return write(document(subject, components, dependencies, version), out)


def deb_bill(deb, out):
    fields = {}
    for field in ("Package", "Version", "Architecture", "Depends"):
        fields[field] = subprocess.run(["dpkg-deb", "-f", deb, field], capture_output=True,
                                       text=True, check=True).stdout.strip()
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True,
                         check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tar)) as t:
        program = t.extractfile(f"./usr/bin/{fields['Package']}").read()
    components, refs = [], []
    for alternatives in fields["Depends"].split(","):
        # The one of an alternative that is installed: what dpkg reports.
        for name in (a.split("(")[0].strip() for a in alternatives.split("|")):
            arch = fields["Architecture"] if fields["Architecture"] != "all" else None
            have = dpkg(f"{name}:{arch}" if arch else name)
            if have:
                break
        else:
            sys.exit(f"bills: {alternatives.strip()} of {deb}'s Depends is not installed")
        version, arch, source, _ = have
        ref = purl(name, version, arch, source)
        refs.append(ref)
        components.append({"bom-ref": ref, "type": "library", "name": name, "version": version,
                           "supplier": {"name": "Debian", "url": ["https://www.debian.org"]},
                           "purl": ref})
    path = f"/usr/bin/{fields['Package']}"
    components.insert(0, {"bom-ref": path, "type": "application", "name": path,
                          "supplier": ours(), "version": fields["Version"],
                          "hashes": sha256(program), "copyright": own()[0],
                          "licenses": [{"license": {"id": "MIT"}}]})
    name = os.path.basename(deb)
    with open(deb, "rb") as f:
        subject = {"bom-ref": name, "type": "file", "name": name, "supplier": ours(),
                   "version": fields["Version"], "hashes": sha256(f.read())}
    dependencies = [{"ref": name, "dependsOn": [path]}, {"ref": path, "dependsOn": refs}]
    dependencies += [{"ref": r, "dependsOn": []} for r in refs]
    return write(document(subject, components, dependencies, fields["Version"]), out)


def spdx(tarball, out):
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(["tar", "-xzf", tarball, "-C", scratch], check=True)
        (top,) = os.listdir(scratch)
        done = subprocess.run(["reuse", "--root", os.path.join(scratch, top), "spdx"],
                              capture_output=True, text=True)
    if done.returncode:
        sys.exit(f"bills: reuse spdx failed: {done.stderr.strip()}")
    with open(tarball, "rb") as f:
        name = uuid.uuid5(uuid.NAMESPACE_URL, hashlib.sha256(f.read()).hexdigest())
    text = re.sub(r"^(DocumentNamespace: .*-v2\.1-)\S+$", rf"\g<1>{name}", done.stdout,
                  count=1, flags=re.M)
    text = re.sub(r"^Created: .*$", f"Created: {timestamp()}", text, count=1, flags=re.M)
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


def main(argv):
    commands = {("guard", 3): guard, ("notices", 3): notices, ("zip", 5): zip_bill,
                ("deb", 4): deb_bill, ("spdx", 4): spdx}
    command = commands.get((argv[1] if len(argv) > 1 else "", len(argv)))
    if command is None:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    return command(*argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))

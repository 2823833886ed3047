#!/usr/bin/env python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""tools/source-bom.py TARBALL VERSION OUT: the CycloneDX 1.6 bill of
materials of the source tarball: the tarball by its SHA-256, and each of its
files with its own hash, licence and copyright as `reuse spdx` reads them
(the files' SPDX lines and .reuse/dep5). No time, and a serial number that
is a name-based UUID of the rest, so that the same tarball gives the same
bill.
"""
import hashlib
import json
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import uuid


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().split("\n\n")[0], file=sys.stderr)
        return 2
    tarball, version, out = argv[1:]
    name = os.path.basename(tarball)
    with tempfile.TemporaryDirectory() as scratch:
        with tarfile.open(tarball) as archive:
            archive.extractall(scratch, filter="data")
        (top,) = os.listdir(scratch)
        tree = os.path.join(scratch, top)
        said = subprocess.run(["reuse", "--root", tree, "spdx"], capture_output=True, text=True)
        if said.returncode:
            print(f"source-bom: reuse spdx failed: {said.stderr.strip()}", file=sys.stderr)
            return 1
        components = []
        for block in said.stdout.split("\n\n"):
            found = re.search(r"^FileName: \./(.+)$", block, re.M)
            if not found:
                continue
            path = found.group(1)
            licences = sorted(set(re.findall(r"^LicenseInfoInFile: (\S+)$", block, re.M)))
            # reuse gives each file's lines inside <text>, with or without the
            # SPDX prefix (a file of .reuse/dep5 has none).
            texts = re.findall(r"^FileCopyrightText: <text>(.*?)</text>", block, re.M | re.S)
            holders = [re.sub(r"^SPDX-FileCopyrightText: ", "", line.strip())
                       for text in texts for line in text.splitlines() if line.strip()]
            if not holders:
                print(f"source-bom: {path} states no copyright", file=sys.stderr)
                return 1
            if not licences or licences == ["NOASSERTION"]:
                print(f"source-bom: {path} states no licence", file=sys.stderr)
                return 1
            licence = ([{"license": {"id": licences[0]}}] if len(licences) == 1
                       else [{"expression": " AND ".join(licences)}])
            components.append({
                "bom-ref": path, "type": "file", "name": path,
                "hashes": [{"alg": "SHA-256", "content": sha256(os.path.join(tree, path))}],
                "licenses": licence,
                "copyright": "\n".join(f"Copyright (c) {h.strip()}" for h in holders),
            })
    components.sort(key=lambda c: c["name"])
    if not components:
        print("source-bom: reuse names no file", file=sys.stderr)
        return 1
    document = {
        "metadata": {"component": {
            "bom-ref": name, "type": "application", "name": name, "version": version,
            "hashes": [{"alg": "SHA-256", "content": sha256(tarball)}],
        }},
        "components": components,
        "dependencies": [{"ref": name, "dependsOn": [c["bom-ref"] for c in components]}],
    }
    body = json.dumps(document, sort_keys=True, ensure_ascii=False)
    document = {"bomFormat": "CycloneDX", "specVersion": "1.6",
                "serialNumber": f"urn:uuid:{uuid.uuid5(uuid.NAMESPACE_URL, body)}",
                "version": 1, **document}
    with open(out, "w", encoding="utf-8") as f:
        json.dump(document, f, indent=1, ensure_ascii=False)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

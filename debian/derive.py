#!/usr/bin/python3
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
"""debian/changelog and debian/copyright, derived from the files that users
read: CHANGELOG.md (every release, newest first, headed "## X.Y.Z
(YYYY-MM-DD)") and LICENSE (its copyright line and the licence's text).

  debian/derive.py          writes both files
  debian/derive.py --check  fails, naming each file that differs from what
                            it would write (tools/lint runs this)

The Maintainer and the Source name are debian/control's. The changelog is
plain text: Markdown's code marks go, items become Debian's "*" items, and
each entry is dated at midnight UTC of its release's day, which is the
package's SOURCE_DATE_EPOCH.
"""
import argparse
import datetime
import email.utils
import pathlib
import re
import sys

from debian import changelog, copyright, deb822

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADING = re.compile(r"^## (\d+\.\d+\.\d+) \((\d{4}-\d\d-\d\d)\)$")


def releases(text):
    """(version, date, lines) of each entry of CHANGELOG.md, newest first."""
    entries = []
    for line in text.splitlines():
        if line.startswith("## "):
            found = HEADING.match(line)
            if not found:
                sys.exit(f"derive: CHANGELOG.md: not \"## X.Y.Z (YYYY-MM-DD)\": {line}")
            entries.append((found.group(1), found.group(2), []))
        elif entries:
            entries[-1][2].append(line)
    if not entries:
        sys.exit("derive: CHANGELOG.md has no entry \"## X.Y.Z (YYYY-MM-DD)\"")
    return entries


def debian_changes(lines):
    """An entry's lines as Debian's: "- " items as "  * ", their further lines
    indented to match, other lines by two blanks, no blank lines, no `."""
    changes = [""]
    for line in lines:
        line = line.replace("`", "").rstrip()
        if not line:
            continue
        if line.startswith("- "):
            changes.append("  * " + line[2:])
        else:
            changes.append("  " + line)
    return changes + [""]


def derived_changelog(control):
    log = changelog.Changelog()
    text = (ROOT / "CHANGELOG.md").read_text(encoding="utf-8")
    # Changelog.new_block puts each block first: add the oldest first.
    for version, day, lines in reversed(releases(text)):
        midnight = datetime.datetime.fromisoformat(day).replace(tzinfo=datetime.timezone.utc)
        log.new_block(package=control["Source"], version=version, distributions="unstable",
                      urgency="medium", author=control["Maintainer"],
                      date=email.utils.format_datetime(midnight), changes=debian_changes(lines))
    return str(log)


def derived_copyright(control):
    text = (ROOT / "LICENSE").read_text(encoding="utf-8")
    found = re.search(r"^Copyright \(c\) (\d+) (.+)\n", text, re.M)
    if not found:
        sys.exit("derive: LICENSE has no line \"Copyright (c) YEAR AUTHORS\"")
    body = text[found.end():].strip()
    doc = copyright.Copyright()
    doc.header.upstream_name = control["Source"]
    doc.add_files_paragraph(copyright.FilesParagraph.create(
        ["*"], f"{found.group(1)} {found.group(2)}", copyright.License("Expat")))
    doc.add_license_paragraph(copyright.LicenseParagraph.create(
        copyright.License("Expat", body)))
    return doc.dump()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="fail if a file differs from what would be written")
    args = parser.parse_args()
    with open(ROOT / "debian" / "control", encoding="utf-8") as f:
        control = deb822.Deb822(f)
    stale = []
    for name, text in (("changelog", derived_changelog(control)),
                       ("copyright", derived_copyright(control))):
        path = ROOT / "debian" / name
        if path.exists() and path.read_text(encoding="utf-8") == text:
            continue
        if args.check:
            stale.append(f"debian/{name}")
        else:
            path.write_text(text, encoding="utf-8")
    if stale:
        print(f"derive: {' and '.join(stale)} differ from what CHANGELOG.md and LICENSE give: "
              "run debian/derive.py", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

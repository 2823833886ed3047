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
import glob
import pathlib
import re
import sys
import textwrap

from debian import changelog, copyright, deb822

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
import inventory  # noqa: E402  (the one reading of a header's notices)

# libstdc++'s headers whose templates the program compiles in and that carry
# notices of holders besides GCC's (HP's and SGI's STL), which ask for the
# notice in supporting documentation; debian.copyright_against_map fails,
# naming the header, when the program reads one more.
STL_HEADERS = ["bits/stl_iterator.h", "bits/allocator.h"]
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


def stl_notices():
    """The notices of STL_HEADERS besides GCC's, each text once with the
    copyright lines under it, from this machine's libstdc++ headers."""
    # The newest GCC's, by its version's number (12 after 9).
    found = sorted(glob.glob("/usr/include/c++/[0-9]*/" + STL_HEADERS[0]),
                   key=lambda path: int(path.split("/")[4]))
    if not found:
        sys.exit(f"derive: no libstdc++ header {STL_HEADERS[0]} under /usr/include/c++")
    root = found[-1][:-len(STL_HEADERS[0])]
    texts = {}
    for header in STL_HEADERS:
        for line, holder, notice in inventory.header_notices(root + header) or []:
            if not holder.startswith("Free Software Foundation"):
                lines = texts.setdefault(notice, [])
                if line not in lines:
                    lines.append(line)
    parts = [textwrap.fill("The program holds code of templates of libstdc++'s headers "
                           "(GCC's, under GPL-3+ with the GCC Runtime Library Exception), "
                           "some of which carry these notices:", 72)]
    for notice, lines in texts.items():
        parts += ["\n".join(sorted(lines)), notice]
    # A field's further lines start with a blank; an empty one is " .".
    text = "\n\n".join(parts).split("\n")
    return "\n".join(text[:1] + [f" {line}" if line.strip() else " ." for line in text[1:]])


def derived_copyright(control):
    text = (ROOT / "LICENSE").read_text(encoding="utf-8")
    found = re.search(r"^Copyright \(c\) (\d+) (.+)\n", text, re.M)
    if not found:
        sys.exit("derive: LICENSE has no line \"Copyright (c) YEAR AUTHORS\"")
    body = text[found.end():].strip()
    doc = copyright.Copyright()
    doc.header.upstream_name = control["Source"]
    doc.header.comment = stl_notices()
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

#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# tests/check-deb.sh DEB: installs the Debian package for real, runs the
# deb preset's dialog tests (built by its workflow) against the installed
# program, checks that man finds and renders both manual pages and that the
# changelog holds this version's entry of CHANGELOG.md word for word, then
# purges the package and checks that none of its files remain. Installing and
# purging need root: through sudo unless run as root.
set -euo pipefail
deb=$(realpath "$1")
cd "$(dirname "$0")/.."
fail() { echo "check-deb: $*" >&2; exit 1; }
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q)

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
dpkg-query -W nyilvantartas >/dev/null 2>&1 && "${apt[@]}" purge nyilvantartas >/dev/null
"${apt[@]}" install --no-install-recommends "$deb" >/dev/null 2>&1

program=$(command -v nyilvantartas) || fail "nyilvantartas is not on the PATH"
[[ $program == /usr/bin/nyilvantartas ]] || fail "nyilvantartas on the PATH is $program"
NYILVANTARTAS_TEST_PROGRAM=$program ctest --preset deb -L dialog

[[ $(man -w nyilvantartas) == /usr/share/man/man1/nyilvantartas.1.gz ]] || fail "no English page"
[[ $(man -L hu -w nyilvantartas) == /usr/share/man/hu/man1/nyilvantartas.1.gz ]] || fail "no Hungarian page"
LANG=C.UTF-8 MANWIDTH=80 man -L hu -P cat nyilvantartas 2>/dev/null | grep -q 'LEÍRÁS' ||
    fail "the Hungarian page does not show its accents"

# The entry's words, in order, as CHANGELOG.md has them (less the items'
# dashes) and as the package's changelog has them (less its heading, its
# items' stars and its trailer): a lost line or letter shows as a difference.
version=$(dpkg-deb -f "$deb" Version)
got=$(zcat /usr/share/doc/nyilvantartas/changelog.gz)
[[ ${got%%$'\n'*} == "nyilvantartas ($version) unstable; urgency=medium" ]] ||
    fail "the changelog begins ${got%%$'\n'*}"
words() { sed -e 's/^ *[-*] //' | tr -s '[:space:]' '\n' | sed '/^$/d'; }
differences=$(diff <(awk -v v="## $version" '$0 == v { on = 1; next } /^## / { on = 0 } on' \
    CHANGELOG.md | words) <(sed -e '1d' -e '/^ -- /d' <<<"$got" | words)) ||
    fail "the package's changelog differs from CHANGELOG.md's entry for $version:
$differences"

"${apt[@]}" purge nyilvantartas >/dev/null
for file in $files; do
    [[ ! -e $file ]] || fail "$file is left after purge"
done
echo "check-deb: installed, passed the dialog tests, found both pages, purged clean ($(wc -w <<<"$files") files)"

#!/usr/bin/env bash
# tests/check-deb.sh DEB: installs the Debian package for real (as root),
# drives a dialog through the installed program, checks that man finds and
# renders both manual pages, then purges the package and checks that none
# of its files remain.
set -euo pipefail
deb=$(realpath "$1")
fail() { echo "check-deb: $*" >&2; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
dpkg-query -W nyilvantartas >/dev/null 2>&1 && apt-get purge -y -q nyilvantartas >/dev/null
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >/dev/null 2>&1

[[ $(command -v nyilvantartas) == /usr/bin/nyilvantartas ]] || fail "nyilvantartas is not on the PATH"
dialog='Morvelint!\nHanyan vannak a nyilvantartasban? :'
dialog+='A(z) 1. szemely szem.szama? :A(z) 2. szemely szem.szama? :A(z) 3. szemely szem.szama? :'
dialog+='Van f\351rfi\nA ferfi sorszama: 2\nDB=2\n'
# shellcheck disable=SC2059 # the dialog is the format: it holds escapes, no %
expected=$(printf "$dialog" | od -An -tx1)
actual=$(cd / && printf '3 25 17 1\n' | nyilvantartas | od -An -tx1)
[[ $actual == "$expected" ]] || fail "the installed program's dialog differs: $actual"

[[ $(man -w nyilvantartas) == /usr/share/man/man1/nyilvantartas.1.gz ]] || fail "no English page"
[[ $(man -L hu -w nyilvantartas) == /usr/share/man/hu/man1/nyilvantartas.1.gz ]] || fail "no Hungarian page"
LANG=C.UTF-8 MANWIDTH=80 man -L hu -P cat nyilvantartas 2>/dev/null | grep -q 'férfiakról' ||
    fail "the Hungarian page does not show its accents"

apt-get purge -y -q nyilvantartas >/dev/null
for file in $files; do
    [[ ! -e $file ]] || fail "$file is left after purge"
done
echo "check-deb: installed, ran a dialog, found both pages, purged clean ($(wc -w <<<"$files") files)"

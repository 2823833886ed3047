#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# debian/check-deb.sh DEB: installs the Debian package for real, runs the
# deb preset's dialog tests (built by dpkg-buildpackage) against the
# installed program, checks that man finds and renders both manual pages and
# that the changelog is debian/changelog, in plain text, with every release
# of CHANGELOG.md, then purges the package and checks that none of its files
# remain. Installing and purging need root: through sudo unless run as root.
set -euo pipefail
deb=$(realpath "$1")
cd "$(dirname "$0")/.."
fail() { echo "check-deb: $*" >&2; exit 1; }
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q)

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
# apt-get's own words show only when it fails.
quiet() {
    local said
    said=$("$@" 2>&1) || { printf '%s\n' "$said" >&2; fail "$* failed"; }
}
if dpkg-query -W nyilvantartas >/dev/null 2>&1; then
    quiet "${apt[@]}" purge nyilvantartas
fi
quiet "${apt[@]}" install --no-install-recommends "$deb"

program=$(command -v nyilvantartas) || fail "nyilvantartas is not on the PATH"
[[ $program == /usr/bin/nyilvantartas ]] || fail "nyilvantartas on the PATH is $program"
NYILVANTARTAS_TEST_PROGRAM=$program ctest --test-dir build/deb --output-on-failure -L dialog

[[ $(man -w nyilvantartas) == /usr/share/man/man1/nyilvantartas.1.gz ]] || fail "no English page"
[[ $(man -L hu -w nyilvantartas) == /usr/share/man/hu/man1/nyilvantartas.1.gz ]] || fail "no Hungarian page"
# The whole page first: grep -q under pipefail could stop man mid-write.
page=$(LANG=C.UTF-8 MANWIDTH=80 man -L hu -P cat nyilvantartas 2>/dev/null)
[[ $page == *LEÍRÁS* ]] || fail "the Hungarian page does not show its accents"

changelog=$(zcat /usr/share/doc/nyilvantartas/changelog.gz)
[[ $changelog == "$(<debian/changelog)" ]] || fail "the installed changelog is not debian/changelog"
[[ $changelog != *'`'* ]] || fail "the changelog keeps Markdown's backticks"
released=$(sed -n 's/^## \([0-9][0-9.]*\) .*/\1/p' CHANGELOG.md)
listed=$(dpkg-parsechangelog -l debian/changelog --format rfc822 --all | sed -n "s/^Version: //p")
[[ $listed == "$released" ]] ||
    fail "the changelog lists ${listed//$'\n'/ }, CHANGELOG.md ${released//$'\n'/ }"
# Policy: documentation over 4 kB is compressed; the copyright file never is.
for file in $files; do
    if [[ $file == /usr/share/doc/* && $file != */copyright && $file != *.gz ]] &&
        (($(stat -c %s "$file") > 4096)); then
        fail "$file is over 4 kB and not compressed"
    fi
done

quiet "${apt[@]}" purge nyilvantartas
for file in $files; do
    [[ ! -e $file ]] || fail "$file is left after purge"
done
echo "check-deb: installed, passed the dialog tests, found both pages, purged clean ($(wc -w <<<"$files") files)"

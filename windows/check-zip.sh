#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# windows/check-zip.sh ZIP: fails unless the Windows zip holds the exe, the
# launcher, README.txt, LICENSE.txt and THIRD-PARTY-NOTICES.txt at its top,
# with no folder (Explorer's "Extract All" makes the folder), then runs the
# dialog table, the exe's checks, the launcher's test and the notices' test
# and the bill of materials' tests against the files taken out of it and
# the bill beside it, under Wine, with the win32 preset's
# tests (built by its workflow).
set -euo pipefail
zip=$(realpath "$1")
cd "$(dirname "$0")/.."
fail() {
    echo "check-zip: $*" >&2
    exit 1
}
members=$(cmake -E tar tf "$zip" | LC_ALL=C sort | tr '\n' ' ')
[[ $members != */* ]] || fail "$zip has a folder: $members"
expected="LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt inditas.cmd nyilvantartas.exe "
[[ $members == "$expected" ]] || fail "$zip holds $members, not $expected"
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/nyilvantartas-zip.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
cmake -E chdir "$unpacked" cmake -E tar xf "$zip"
export NYILVANTARTAS_TEST_PROGRAM=$unpacked/nyilvantartas.exe
export NYILVANTARTAS_TEST_LAUNCHER=$unpacked/inditas.cmd
export NYILVANTARTAS_TEST_NOTICES=$unpacked/THIRD-PARTY-NOTICES.txt
# The zip's bill of materials lies beside it.
export NYILVANTARTAS_TEST_BOM=${zip%.zip}.cdx.json
[[ -f $NYILVANTARTAS_TEST_BOM ]] || fail "no bill of materials $NYILVANTARTAS_TEST_BOM"
ctest --preset win32 -R DialogTable
ctest --preset win32 -L zip

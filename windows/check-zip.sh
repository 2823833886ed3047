#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# windows/check-zip.sh ZIP: fails unless the Windows zip holds the exe, the
# launcher, README.txt, LICENSE.txt and THIRD-PARTY-NOTICES.txt at its top,
# with no folder (Explorer's "Extract All" makes the folder), then runs the
# dialog table, the exe's checks and the launcher's test against the
# files taken out of it, and the bill's tests against the zip and the bill
# beside it, under Wine, with the win32 preset's tests (built by its
# workflow).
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
# The zip and its bill of materials, which lies beside it, for the bill's
# check and its validator.
export NYILVANTARTAS_TEST_ZIP=$zip NYILVANTARTAS_TEST_BOM=${zip%.zip}.cdx.json
[[ -f $NYILVANTARTAS_TEST_BOM ]] || fail "no bill of materials $NYILVANTARTAS_TEST_BOM"
ctest --preset win32 -R DialogTable
ctest --preset win32 -L zip

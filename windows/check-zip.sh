#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# windows/check-zip.sh ZIP: the zip holds just its five files at its top (Extract All makes the
# folder), and the dialog table and the exe's and launcher's tests pass on them, taken out.
set -euo pipefail
zip=$(realpath "$1")
cd "$(dirname "$0")/.."
members=$(cmake -E tar tf "$zip" | LC_ALL=C sort | tr '\n' ' ')
expected="LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt inditas.cmd nyilvantartas.exe "
if [[ $members != "$expected" ]]; then
    echo "check-zip: $zip holds $members, not $expected" >&2
    exit 1
fi
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/nyilvantartas-zip.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
cmake -E chdir "$unpacked" cmake -E tar xf "$zip"
export NYILVANTARTAS_TEST_PROGRAM=$unpacked/nyilvantartas.exe
export NYILVANTARTAS_TEST_LAUNCHER=$unpacked/inditas.cmd
ctest --preset win32 -R DialogTable
ctest --preset win32 -L zip

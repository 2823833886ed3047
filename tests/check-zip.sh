#!/usr/bin/env bash
# tests/check-zip.sh ZIP: takes the exe out of the Windows zip and runs the
# dialog table and the exe's checks (imports, version resource) against it
# under Wine, with the win32 preset's tests (built by its workflow).
set -euo pipefail
zip=$(realpath "$1")
cd "$(dirname "$0")/.."
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/nyilvantartas-zip.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
cmake -E chdir "$unpacked" cmake -E tar xf "$zip"
exe=("$unpacked"/*/nyilvantartas.exe)
[[ -f ${exe[0]} ]] || { echo "check-zip: no nyilvantartas.exe in $zip" >&2; exit 1; }
NYILVANTARTAS_TEST_PROGRAM=${exe[0]} ctest --preset win32 -R 'DialogTable|^windows\.'

#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# windows/check-launcher.sh LAUNCHER EXE RUN...: runs the zip's launcher
# under Wine (RUN... runs a Windows program: windows/wine.sh, its prefix and
# wine) from another folder, the launcher and the exe in a folder whose name
# has blanks, accents and cmd's signs, and fails unless it writes the exe's
# bytes, then pause's prompt only where Explorer started it, and ends with
# the exe's status; and, without the exe, unless it says so and ends with
# 9009. NYILVANTARTAS_TEST_LAUNCHER and NYILVANTARTAS_TEST_PROGRAM name
# other files to check (the zip's).
set -euo pipefail
# Wine maps the folder's UTF-8 name to Windows' letters only under a UTF-8
# locale.
export LC_ALL=C.UTF-8
launcher=$(realpath "${NYILVANTARTAS_TEST_LAUNCHER:-$1}")
exe=$(realpath "${NYILVANTARTAS_TEST_PROGRAM:-$2}")
shift 2
run=("$@")
fail() {
    echo "check-launcher: $*" >&2
    exit 1
}
# cmd.exe mislays labels in a file whose lines end in a bare LF.
if LC_ALL=C grep -qv $'\r$' "$launcher"; then
    fail "$launcher has lines that do not end in CR LF"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/nyilvantartas-launcher.XXXXXX")
trap 'rm -rf "$work"' EXIT
dir="$work/Kovács Árpád & fia (1)"
mkdir -p "$dir" "$work/without"
cp "$launcher" "$dir/inditas.cmd"
cp "$launcher" "$work/without/inditas.cmd"
cp "$exe" "$dir/nyilvantartas.exe"
cd "$work"
"${run[@]}" cmd /c pause </dev/null >pause.out

# Wine's cmd leaves %cmdcmdline% unset and takes it from the environment:
# none, a cmd window's, Explorer's for a double-click. An ERRORLEVEL
# variable must not stand in for the exe's status.
win=$("${run[@]}" winepath -w "$dir/inditas.cmd" | tr -d '\r')
lines=(- '"C:\Windows\system32\cmd.exe" ' "C:\\Windows\\system32\\cmd.exe /c \"\"$win\" \"")
launch() { # FOLDER CMDCMDLINE ANSWERS
    local vars=(ERRORLEVEL=7)
    [[ $2 == - ]] || vars+=("CMDCMDLINE=$2")
    rc=0
    printf '%s' "$3" | env -u CMDCMDLINE "${vars[@]}" "${run[@]}" "$1/inditas.cmd" \
        >got.out 2>got.err || rc=$?
}
for case in $'0:3\n25\n17\n1\n' "1:"; do
    status=${case%%:*}
    answers=${case#*:}
    rc=0
    printf '%s' "$answers" | "${run[@]}" "$dir/nyilvantartas.exe" >exe.out 2>exe.err || rc=$?
    [[ $rc == "$status" ]] || fail "the exe ended with $rc, not $status"
    for line in "${lines[@]}"; do
        launch "$dir" "$line" "$answers"
        expected=/dev/null
        [[ $line != *'/c ""'* ]] || expected=pause.out
        what="the launcher, with CMDCMDLINE $line and answers ${answers//$'\n'/ },"
        [[ $rc == "$status" ]] || fail "$what ended with $rc, not $status"
        cat exe.out "$expected" | cmp - got.out || fail "$what wrote other bytes than the exe"
        cmp exe.err got.err || fail "$what wrote other bytes to stderr than the exe"
    done
done

# Wine passes on the low byte of 9009. Its cmd reads a batch file in its
# OEM code page whatever chcp says, so the Hungarian is checked up to its
# first accented letter.
launch "$work/without" - ""
[[ $rc == $((9009 % 256)) ]] || fail "the launcher without the exe ended with $rc, not 9009"
[[ ! -s got.out ]] || fail "the launcher without the exe wrote to stdout: $(cat got.out)"
for text in "inditas.cmd: nyilvantartas.exe is not in this folder." \
    "inditas.cmd: a nyilvantartas.exe nincs ebben a mapp"; do
    grep -qF -- "$text" got.err ||
        fail "the launcher without the exe did not write \"$text\"; it wrote: $(cat got.err)"
done

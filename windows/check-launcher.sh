#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# windows/check-launcher.sh LAUNCHER EXE RUN...: under Wine (RUN...), from elsewhere, beside the
# exe in a folder named with blanks, accents and cmd's signs, the launcher (or
# $NYILVANTARTAS_TEST_LAUNCHER) writes the exe's bytes, pause's prompt only where Explorer
# started it, and ends with the exe's status; without the exe it says so and ends with 9009.
set -euo pipefail
export LC_ALL=C.UTF-8 # for Wine to map the folder's name
launcher=$(realpath "${NYILVANTARTAS_TEST_LAUNCHER:-$1}")
exe=$(realpath "${NYILVANTARTAS_TEST_PROGRAM:-$2}")
shift 2
run=("$@")
fail() { echo "check-launcher: $*" >&2; exit 1; }
# cmd.exe mislays labels in a file whose lines end in a bare LF.
! LC_ALL=C grep -qv $'\r$' "$launcher" || fail "$launcher has lines that do not end in CR LF"
work=$(mktemp -d "${TMPDIR:-/tmp}/nyilvantartas-launcher.XXXXXX")
trap 'rm -rf "$work"' EXIT
dir="$work/Kovács Árpád & fia (1)"
mkdir "$dir"
cp "$launcher" "$dir/inditas.cmd"
cp "$launcher" "$work/inditas.cmd"
cp "$exe" "$dir/nyilvantartas.exe"
cd "$work"
"${run[@]}" cmd /c pause </dev/null >pause.out

# Wine's cmd takes %cmdcmdline% from the environment: none, a cmd window's, Explorer's.
win=$("${run[@]}" winepath -w "$dir/inditas.cmd" | tr -d '\r')
lines=(- '"C:\Windows\system32\cmd.exe" ' "C:\\Windows\\system32\\cmd.exe /c \"\"$win\" \"")
launch() { # FOLDER CMDCMDLINE ANSWERS; a variable ERRORLEVEL must not pass for the status
    local vars=(ERRORLEVEL=7)
    [[ $2 == - ]] || vars+=("CMDCMDLINE=$2")
    rc=0
    printf %s "$3" | env -u CMDCMDLINE "${vars[@]}" "${run[@]}" "$1/inditas.cmd" \
        >got.out 2>got.err || rc=$?
}
for case in $'0:3\n25\n17\n1\n' 1:; do
    status=${case%%:*} answers=${case#*:} rc=0
    printf %s "$answers" | "${run[@]}" "$dir/nyilvantartas.exe" >exe.out 2>exe.err || rc=$?
    [[ $rc == "$status" ]] || fail "the exe ended with $rc, not $status"
    for line in "${lines[@]}"; do
        launch "$dir" "$line" "$answers"
        pause=/dev/null
        [[ $line != *'/c ""'* ]] || pause=pause.out
        what="the launcher, with CMDCMDLINE $line and answers ${answers//$'\n'/ },"
        [[ $rc == "$status" ]] || fail "$what ended with $rc, not $status"
        cat exe.out "$pause" | cmp - got.out || fail "$what wrote other bytes than the exe"
        cmp exe.err got.err || fail "$what wrote other bytes to stderr than the exe"
    done
done

# Wine passes on 9009's low byte, and reads a batch file in its OEM code page whatever chcp
# says: the Hungarian is checked up to its first accented letter.
launch "$work" - ""
[[ $rc == $((9009 % 256)) ]] || fail "the launcher without the exe ended with $rc, not 9009"
[[ ! -s got.out ]] || fail "the launcher without the exe wrote to stdout: $(cat got.out)"
err=$(<got.err)
[[ $err == *"inditas.cmd: nyilvantartas.exe is not in this folder."* &&
    $err == *"inditas.cmd: a nyilvantartas.exe nincs ebben a mapp"* ]] ||
    fail "the launcher without the exe did not say so in English and Hungarian: $err"

#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# tests/check-launcher.sh LAUNCHER EXE RUN...: runs the zip's launcher under
# Wine (RUN... runs a Windows program: tests/wine.sh, its prefix and wine)
# from another folder, with it and the exe in a folder whose name has a
# blank and parentheses, and fails unless it writes the exe's own bytes and
# ends with the exe's exit status, and a double-click's window waits for a
# key. NYILVANTARTAS_TEST_LAUNCHER and NYILVANTARTAS_TEST_PROGRAM in the
# environment name other files to check (the zip's).
set -euo pipefail
launcher=$(realpath "${NYILVANTARTAS_TEST_LAUNCHER:-$1}")
exe=$(realpath "${NYILVANTARTAS_TEST_PROGRAM:-$2}")
shift 2
run=("$@")

fail() {
    echo "check-launcher: $*" >&2
    exit 1
}

# cmd.exe reads the file in the console's code page, and mislays labels in
# one whose lines end in a bare LF.
if LC_ALL=C grep -q '[^[:print:][:space:]]' "$launcher"; then
    fail "$launcher has bytes other than printable ASCII"
fi
if LC_ALL=C grep -qv $'\r$' "$launcher"; then
    fail "$launcher has lines that do not end in CR LF"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/nyilvantartas-launcher.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A second download of the zip unpacks into a folder named "... (1)".
dir="$work/unzipped (1)"
mkdir "$dir" "$work/elsewhere"
cp "$launcher" "$dir/inditas.cmd"
cp "$exe" "$dir/nyilvantartas.exe"
cd "$work/elsewhere"
win_path=$("${run[@]}" winepath -w "$dir/inditas.cmd" | tr -d '\r')

# Wine's cmd.exe leaves %cmdcmdline% unset, and takes it from the
# environment: there it is set as Explorer's double-click and a cmd.exe
# window opened before would have it.
explorer="C:\\Windows\\system32\\cmd.exe /c \"\"$win_path\" \""
window="\"C:\\Windows\\system32\\cmd.exe\" "

# What pause writes when its input has ended, as the program's has.
"${run[@]}" cmd /c pause </dev/null >pause.out

answer() {
    [[ -z $1 ]] || printf '%s\n' "$1"
}
for case in "0:3 25 17 1" "1:"; do
    status=${case%%:*}
    answers=${case#*:}
    rc=0
    answer "$answers" | "${run[@]}" "$dir/nyilvantartas.exe" >exe.out 2>exe.err || rc=$?
    [[ $rc == "$status" ]] || fail "the exe ended with $rc for \"$answers\", not $status"
    cat exe.out pause.out >paused.out
    for form in explorer window wine; do
        case $form in
        explorer) cmdline=(env "CMDCMDLINE=$explorer") expected=paused.out ;;
        window) cmdline=(env "CMDCMDLINE=$window") expected=exe.out ;;
        wine) cmdline=(env -u CMDCMDLINE) expected=exe.out ;;
        esac
        rc=0
        answer "$answers" | "${cmdline[@]}" "${run[@]}" "$dir/inditas.cmd" >got.out 2>got.err || rc=$?
        what="the launcher started from $form with \"$answers\""
        [[ $rc == "$status" ]] || fail "$what ended with $rc, not $status"
        cmp got.out "$expected" || fail "$what wrote other bytes than $expected"
        cmp got.err exe.err || fail "$what wrote other bytes to stderr than the exe"
    done
done

# In a console (Wine has one on a terminal) the launcher puts back the code
# page that it found, here one that is neither 1250 nor Wine's first.
printf '%s\r\n' '@echo off' 'chcp 1250 >nul' 'chcp >cp-1250.txt' 'chcp 850 >nul' \
    'chcp >cp-before.txt' "call \"$win_path\" <nul >nul" 'chcp >cp-after.txt' >"$work/outer.cmd"
SHELL=$BASH script -qec "$(printf '%q ' "${run[@]}" "$work/outer.cmd")" /dev/null </dev/null >/dev/null
if cmp -s cp-1250.txt cp-before.txt; then
    fail "no console: chcp shows no change of code page"
fi
cmp cp-before.txt cp-after.txt || fail "the launcher did not put back the console's code page"

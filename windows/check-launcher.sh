#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# windows/check-launcher.sh LAUNCHER EXE RUN...: runs the zip's launcher under
# Wine (RUN... runs a Windows program: windows/wine.sh, its prefix and wine)
# from another folder, with it and the exe in a folder whose path has
# blanks, accents and cmd's signs, and fails unless it writes the exe's own
# bytes and ends with the exe's exit status, whatever ERRORLEVEL the
# environment holds, and a double-click's window waits for a key, also
# when one cmd window runs it again and again; and, where the exe is
# missing, its path too long or cmd cannot start it, unless it says so and
# ends with 9009. NYILVANTARTAS_TEST_LAUNCHER and
# NYILVANTARTAS_TEST_PROGRAM in the environment name other files to check
# (the zip's).
set -euo pipefail
# The folder's accented name is UTF-8, which bash spells and Wine maps to
# Windows' letters only under a UTF-8 locale, whatever the caller's.
export LC_ALL=C.UTF-8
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
# A second download of the zip unpacks into a folder named "... (1)", here
# in a user's folder whose name has accented letters and the signs that cmd
# takes as its own where they are not quoted.
users="$work/"$'Kov\u00e1cs \u00c1rp\u00e1d & fia ^ ! \' ; ='
dir="$users/unzipped (1)"
mkdir -p "$dir" "$work/elsewhere"
cp "$launcher" "$dir/inditas.cmd"
cp "$exe" "$dir/nyilvantartas.exe"
cd "$work/elsewhere"

# What pause writes when its input has ended, as the program's has.
"${run[@]}" cmd /c pause </dev/null >pause.out

# A script that runs the launcher in its folder and writes the status that
# it sees, whole: a Unix exit status keeps only its low byte. Wine's call
# makes any status but 0 a 1, and its cmd /c takes a quoted path's signs as
# its own, so it runs cmd /c inditas.cmd in that folder, named in the
# environment (cmd reads a batch file in the console's code page).
printf '%s\r\n' '@echo off' 'pushd "%nyt_test_folder%"' 'cmd /c inditas.cmd' \
    'set "nyt_test_status=%errorlevel%"' 'popd' '>status.txt echo %nyt_test_status%' \
    >"$work/run.cmd"

answer() {
    [[ -z $1 ]] || printf '%s\n' "$1"
}

# How the launcher is started: FORM ERRORLEVEL, the value of a variable of
# that name in its environment (inherited, or set by a calling script), or -
# for none. Wine's cmd.exe leaves %cmdcmdline% unset, and takes it from the
# environment: there it is set as Explorer's double-click and a cmd.exe
# window opened before would have it.
launches=("explorer -" "explorer 1" "window -" "window 0" "wine -" "wine 0" "wine 1" "script -")

# launch DIR FORM ERRORLEVEL ANSWERS: starts DIR's launcher as one of the
# launches, gives it ANSWERS, and writes its stdout and stderr to got.out
# and got.err; sets rc to its status, and expected to what it writes after
# the program's output (pause's prompt or nothing).
declare -A win_paths
launch() {
    local vars=()
    [[ -n ${win_paths[$1]-} ]] || win_paths[$1]=$("${run[@]}" winepath -w "$1/inditas.cmd" | tr -d '\r')
    local win_path=${win_paths[$1]}
    [[ $3 == - ]] || vars+=("ERRORLEVEL=$3")
    expected=/dev/null
    case $2 in
    explorer)
        vars+=("CMDCMDLINE=C:\\Windows\\system32\\cmd.exe /c \"\"$win_path\" \"")
        expected=pause.out
        ;;
    window | script) vars+=("CMDCMDLINE=\"C:\\Windows\\system32\\cmd.exe\" ") ;;
    esac
    local command=("$1/inditas.cmd")
    if [[ $2 == script ]]; then
        vars+=("nyt_test_folder=${win_path%\\*}")
        command=("$work/run.cmd")
        rm -f status.txt
    fi
    rc=0
    answer "$4" | env -u CMDCMDLINE -u ERRORLEVEL "${vars[@]}" "${run[@]}" "${command[@]}" \
        >got.out 2>got.err || rc=$?
    if [[ $2 == script ]]; then
        [[ -s status.txt ]] || fail "the script that runs $1/inditas.cmd ended with $rc, and no status"
        rc=$(tr -d '\r\n ' <status.txt)
    fi
}

# unix_status FORM STATUS: what launch sees of STATUS: wine passes on its
# low byte, the script all of it.
unix_status() {
    if [[ $1 == script ]]; then echo "$2"; else echo $(($2 % 256)); fi
}

for case in "0:3 25 17 1" "1:"; do
    status=${case%%:*}
    answers=${case#*:}
    rc=0
    answer "$answers" | "${run[@]}" "$dir/nyilvantartas.exe" >exe.out 2>exe.err || rc=$?
    [[ $rc == "$status" ]] || fail "the exe ended with $rc for \"$answers\", not $status"
    for row in "${launches[@]}"; do
        read -r form errorlevel <<<"$row"
        launch "$dir" "$form" "$errorlevel" "$answers"
        cat exe.out "$expected" >expected.out
        what="the launcher started from $form with ERRORLEVEL $errorlevel and \"$answers\""
        [[ $rc == $(unix_status "$form" "$status") ]] || fail "$what ended with $rc, not $status"
        cmp got.out expected.out || fail "$what wrote other bytes than the exe, then $expected"
        cmp got.err exe.err || fail "$what wrote other bytes to stderr than the exe"
    done
done

# Where the exe cannot start, the launcher says why on stderr, in English
# and in Hungarian, and ends with cmd's status for a command that it cannot
# find: in a folder without the exe, and in one whose path makes the exe's
# 260 characters, one more than Windows' MAX_PATH (NUL included) allows,
# while the launcher's is still shorter. And where cmd runs the exe but
# cannot start it, and ends with that status itself: Wine's cmd does so
# where the exe's path is 259 characters, one less.
missing="$users/without the exe"
mkdir "$missing"
cp "$launcher" "$missing/inditas.cmd"
utf16_length() {
    printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | wc -c | awk '{ print $1 / 2 }'
}
users_length=$(utf16_length "$("${run[@]}" winepath -w "$users" | tr -d '\r')")
# long_folder LENGTH: makes a folder in $users, named long, with the launcher
# and the exe, where the exe's path is LENGTH characters.
long_folder() {
    local folder_length=$(($1 - 18)) # less \nyilvantartas.exe
    local name_length=$((folder_length - users_length - 1))
    ((name_length > 0 && name_length < 256)) || fail "no folder name fits $users for a path of $1"
    printf -v long '%*s' "$name_length" ''
    long="$users/${long// /x}"
    mkdir "$long"
    cp "$launcher" "$long/inditas.cmd"
    cp "$exe" "$long/nyilvantartas.exe"
    # (winepath cuts what it writes at MAX_PATH.)
    local length
    length=$(utf16_length "$("${run[@]}" winepath -w "$long" | tr -d '\r')")
    [[ $length == "$folder_length" ]] || fail "the path of $long is $length characters long, not $folder_length"
}
long_folder 260
too_long=$long
long_folder 259
one_less=$long
# cannot_start FOLDER WHY...: the launcher in FOLDER, however started, ends
# with 9009 and writes nothing but pause's prompt, if any, to stdout, and
# what it cannot do, WHY (in each language) and what to do to stderr.
cannot_start() {
    local folder=$1
    shift
    for row in "${launches[@]}"; do
        read -r form errorlevel <<<"$row"
        launch "$folder" "$form" "$errorlevel" ""
        what="the launcher in $folder, started from $form with ERRORLEVEL $errorlevel,"
        status=$(unix_status "$form" 9009)
        [[ $rc == "$status" ]] || fail "$what ended with $rc, not $status (of 9009)"
        cmp got.out "$expected" || fail "$what wrote other bytes than $expected"
        for text in 'inditas.cmd: cannot start nyilvantartas.exe' \
            'inditas.cmd: a nyilvantartas.exe nem indithato' 'C:\nyilvantartas' "$@"; do
            grep -qF "$text" got.err || fail "$what did not write \"$text\" to stderr"
        done
    done
}
cannot_start "$missing" 'it is not in this' 'nincs ebben a'
cannot_start "$too_long" 'it is not in this' 'nincs ebben a'
cannot_start "$one_less" 'it is in this folder' 'ebben a mappaban van'

# Started again and again in one cmd window, as one types inditas there, the
# launcher runs the exe each time: where a substring past a value's end
# reads, Wine's cmd gives what an earlier command left, such as a longer
# path. A script runs it, with the typical answers, in one cmd: in a folder
# whose exe's path is 200 characters, then three times in the first folder,
# and writes each status (which Wine's call makes 0 or 1).
long_folder 200
answer "3 25 17 1" | "${run[@]}" "$dir/nyilvantartas.exe" >exe.out 2>exe.err
answer "3 25 17 1" >"$work/answers.txt"
again=(1 2 3 4)
{
    printf '%s\r\n' '@echo off'
    for n in "${again[@]}"; do
        folder=nyt_test_folder
        ((n > 1)) || folder=nyt_test_long
        printf '%s\r\n' "pushd \"%$folder%\"" \
            "call inditas <\"%~dp0answers.txt\" >\"%~dp0out$n.txt\" 2>\"%~dp0err$n.txt\"" \
            ">\"%~dp0status$n.txt\" echo %errorlevel%" popd
    done
} >"$work/again.cmd"
env -u CMDCMDLINE -u ERRORLEVEL "nyt_test_folder=$("${run[@]}" winepath -w "$dir" | tr -d '\r')" \
    "nyt_test_long=$("${run[@]}" winepath -w "$long" | tr -d '\r')" \
    "${run[@]}" "$work/again.cmd" </dev/null >/dev/null 2>&1 || true
for n in "${again[@]}"; do
    what="the launcher's run $n of ${#again[@]} in one cmd window"
    [[ -s $work/status$n.txt ]] || fail "$what wrote no status"
    rc=$(tr -d '\r\n ' <"$work/status$n.txt")
    [[ $rc == 0 ]] || fail "$what ended with $rc, not 0; it wrote to stderr: $(cat "$work/err$n.txt")"
    cmp "$work/out$n.txt" exe.out || fail "$what wrote other bytes than the exe"
    cmp "$work/err$n.txt" exe.err || fail "$what wrote other bytes to stderr than the exe"
done

# In a console (Wine has one on a terminal) the launcher puts back the code
# page that it found, here one that is neither 1250 nor Wine's first.
win_path=$("${run[@]}" winepath -w "$dir/inditas.cmd" | tr -d '\r')
printf '%s\r\n' '@echo off' 'chcp 1250 >nul' 'chcp >cp-1250.txt' 'chcp 850 >nul' \
    'chcp >cp-before.txt' 'call "%nyt_test_launcher%" <nul >nul' 'chcp >cp-after.txt' >"$work/outer.cmd"
SHELL=$BASH script -qec "$(printf '%q ' env "nyt_test_launcher=$win_path" "${run[@]}" "$work/outer.cmd")" \
    /dev/null </dev/null >/dev/null
if cmp -s cp-1250.txt cp-before.txt; then
    fail "no console: chcp shows no change of code page"
fi
cmp cp-before.txt cp-after.txt || fail "the launcher did not put back the console's code page"

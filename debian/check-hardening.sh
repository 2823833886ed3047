#!/bin/sh
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# check-hardening.sh READELF PROGRAM: fails unless the built program carries
# the protections that Debian's build flags give it, as read back from the
# file: position-independent, a read-only GOT after relocation (GNU_RELRO),
# every symbol bound at start-up (BIND_NOW) and the stack protector's
# failure handler imported. Names each one missing.
set -u
readelf=$1
program=$2
missing=""

headers=$("$readelf" -lW "$program") || exit 1
dynamic=$("$readelf" -dW "$program") || exit 1
symbols=$("$readelf" -W --dyn-syms "$program") || exit 1

# A shared library is of type DYN too: PIE is its own flag.
printf '%s\n' "$dynamic" | grep -Eq '\(FLAGS_1\) +Flags:.* PIE( |$)' || missing="$missing PIE"
printf '%s\n' "$headers" | grep -Eq '^ +GNU_RELRO ' || missing="$missing GNU_RELRO"
# The linker writes -z now as BIND_NOW in FLAGS and NOW in FLAGS_1; either does.
printf '%s\n' "$dynamic" |
    grep -Eq '\(FLAGS\) +.*BIND_NOW|\(BIND_NOW\)|\(FLAGS_1\) +Flags:.* NOW( |$)' ||
    missing="$missing BIND_NOW"
printf '%s\n' "$symbols" | grep -Eq ' UND __stack_chk_fail(@|$)' || missing="$missing __stack_chk_fail"

if [ -n "$missing" ]; then
    echo "check-hardening: $program lacks:$missing" >&2
    exit 1
fi
echo "check-hardening: $program is PIE, with GNU_RELRO and BIND_NOW, and imports __stack_chk_fail"

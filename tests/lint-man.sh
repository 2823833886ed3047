#!/bin/sh
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# lint-man.sh PAGE...: fails on anything that mandoc or groff has to say
# about a manual page. groff renders as man-db does (UTF-8 input and
# output), and exits 0 even when it warns, so its output is what counts.
set -u
status=0
for page in "$@"; do
    mandoc -T lint "$page" || status=1
    said=$(groff -man -ww -z -Tutf8 -K utf8 "$page" 2>&1)
    if [ -n "$said" ]; then
        printf '%s\n' "$said"
        status=1
    fi
done
exit $status

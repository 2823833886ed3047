#!/bin/sh
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# lint-man.sh [--required] PAGE...: fails on anything that mandoc or groff
# has to say about a manual page. groff renders as man-db does (UTF-8 input
# and output), and exits 0 even when it warns, so its output is what counts.
# Without either linter it prints the line by which CTest reports the test
# as skipped, as they may have gone since the configure; with --required
# (CI's, which must never skip a check) that is a failure instead.
set -u
required=false
if [ "${1:-}" = --required ]; then
    required=true
    shift
fi
missing=""
for linter in mandoc groff; do
    command -v "$linter" >/dev/null 2>&1 || missing="$missing $linter"
done
if [ -n "$missing" ]; then
    if $required; then
        echo "lint-man: not found:$missing" >&2
        exit 1
    fi
    echo "skipped: the manual pages' lint needs mandoc and groff, and found no$missing:" \
        "run tools/install-packages test, whose group brings them."
    exit 0
fi
status=0
for page in "$@"; do
    mandoc -T lint "$page" || status=1
    # A groff that fails counts even when it says nothing.
    if ! said=$(groff -man -ww -z -Tutf8 -K utf8 "$page" 2>&1); then
        said="${said:-lint-man: groff failed on $page, saying nothing}"
    fi
    if [ -n "$said" ]; then
        printf '%s\n' "$said"
        status=1
    fi
done
exit $status

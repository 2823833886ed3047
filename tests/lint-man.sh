#!/bin/sh
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# lint-man.sh PAGE...: fails on anything that mandoc or groff says about a manual page; groff
# renders as man-db does and exits 0 even when it warns. Without either linter it exits 77,
# which CTest reports as skipped, but fails under CI, which must never skip a check.
set -u
for linter in mandoc groff; do
    if ! command -v "$linter" >/dev/null 2>&1; then
        echo "lint-man: $linter not found: tools/install-packages test brings it"
        [ -n "${CI:-}" ] && exit 1
        exit 77
    fi
done
status=0
for page in "$@"; do
    # Style hints, such as a line over 80 bytes (an accented letter is two), are no faults.
    mandoc -T lint -W warning "$page" || status=1
    said=$(groff -man -ww -z -Tutf8 -K utf8 "$page" 2>&1) || said="${said:-groff failed on $page}"
    if [ -n "$said" ]; then
        printf '%s\n' "$said"
        status=1
    fi
done
exit $status

#!/bin/sh
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# wine.sh PREFIX start|stop|COMMAND...: the Wine environment of the tests: a
# 32-bit prefix of their own, no debug output, no display, and no menu
# builder (which would write into the user's home). `start` makes the prefix
# and keeps its wineserver running for the run, `stop` stops it and removes
# the prefix. Wine's helpers keep the output of whatever starts them, which
# a test runner would wait for: theirs goes to PREFIX.log.
set -eu
export WINEPREFIX="$1" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
shift
case "$1" in
start)
    mkdir -p "$WINEPREFIX"
    if ! (WINEDEBUG=fixme-all && wineserver -p && wineboot -i) \
        </dev/null >"$WINEPREFIX.log" 2>&1; then
        echo "wine.sh: Wine did not start in $WINEPREFIX; it said:" >&2
        cat "$WINEPREFIX.log" >&2
        exit 1
    fi
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX" "$WINEPREFIX.log"
    ;;
*) exec "$@" ;;
esac

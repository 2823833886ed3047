#!/bin/sh
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# wine.sh PREFIX start|stop|COMMAND...: the one place that sets the Wine
# environment of the tests (a 32-bit prefix of their own, no debug output,
# no display, and no menu builder, which would write the prefix's menus and
# file types into the user's home). `start` makes the prefix and keeps its
# wineserver running for the whole run; `stop` stops that one server and
# removes the prefix; any other COMMAND runs in that environment. Wine's
# helpers inherit the output of whatever starts them, so a test runner
# would wait for them to close it: theirs goes to PREFIX.log, beside the
# prefix, which `start` shows if Wine fails to start.
set -eu
export WINEPREFIX="$1" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
shift
log=$WINEPREFIX.log
case "$1" in
start)
    mkdir -p "$WINEPREFIX"
    # Wine's errors, but not its notes on what it does not implement.
    if ! (
        export WINEDEBUG=fixme-all
        wineserver -p && wineboot -i
    ) </dev/null >"$log" 2>&1; then
        echo "wine.sh: Wine did not start in $WINEPREFIX; it said:" >&2
        cat "$log" >&2
        exit 1
    fi
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX" "$log"
    ;;
*)
    exec "$@"
    ;;
esac

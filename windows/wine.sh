#!/bin/sh
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# wine.sh PREFIX start|stop|COMMAND...: the tests' own 32-bit prefix, without debug output,
# display or menu builder (it writes into the home). start keeps a wineserver for the run, its
# helpers' output, which a test runner would wait for, in PREFIX.log; stop removes the prefix.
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
    { wineserver -k; wineserver -w; } </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX" "$WINEPREFIX.log"
    ;;
*) exec "$@" ;;
esac

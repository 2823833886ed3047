#!/bin/sh
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# wine.sh PREFIX start|stop|COMMAND...: the one place that sets the Wine
# environment of the tests (a 32-bit prefix of their own, no debug output,
# no display). `start` makes the prefix and keeps its wineserver running for
# the whole run; `stop` stops that one server and removes the prefix; any
# other COMMAND runs in that environment. Wine's helpers inherit the output
# of whatever starts them, so theirs goes to /dev/null: a test runner would
# otherwise wait for them to close it.
set -eu
export WINEPREFIX="$1" WINEARCH=win32 WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
shift
case "$1" in
start)
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot -i </dev/null >/dev/null 2>&1
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    ;;
*)
    exec "$@"
    ;;
esac

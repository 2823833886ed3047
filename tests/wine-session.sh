#!/bin/sh
# wine-session.sh start|stop PREFIX: makes a 32-bit Wine prefix of the tests'
# own and keeps its wineserver running for the whole run, or stops that one
# server and removes the prefix. Wine's helpers inherit the output of
# whatever starts them, so theirs goes to /dev/null: a test runner would
# otherwise wait for them to close it.
set -eu
export WINEPREFIX="$2" WINEARCH=win32 WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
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
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
    ;;
esac

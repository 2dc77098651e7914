#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Runs Wine's own steps in the prefix that WINEPREFIX names, and leaves
# nothing of Wine behind outside it.
#
# usage: wine.sh make | start | found | stop
#   make   makes the prefix, booting it a second time if the first fails,
#          and waits until Wine is done with it
#   start  starts a server that stays up while the suite runs Wine, and
#          ends by itself once no program has run for two minutes, as when
#          the suite was ended before its stop; and the prefix's own
#          processes. Wine left running in the prefix (by the build's own
#          runs, say), it ends first, and records in PREFIX.found
#   found  fails if start found Wine left running, and names what it found
#   stop   ends the server, and with it every Wine process of the prefix;
#          what the server has not ended in 30 seconds, it kills
#
# Debian's Wine keeps a server's socket in a folder of its own below /tmp,
# named after the prefix's device and inode, and leaves the folder there;
# Debian 13's crashes when TMPDIR is set at all.
set -eu
unset TMPDIR
. "$(dirname "$0")/../../scripts/machine.sh"

# The server's folder sits in one that Wine makes for the prefix, below
# /tmp, and names in the prefix's file "wineserver"; the glob finds the
# server's folder where that file is not kept.
forget_server() {
    # shellcheck disable=SC2046,SC2183 # the device and the inode, a word each
    for dir in $(printf '/tmp/wine-*/server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX")); do
        [ ! -d "$dir" ] || rm -rf "$dir"
    done
    case $(cat "$WINEPREFIX/wineserver" 2>/dev/null) in
    wine-*/* | "") ;;
    wine-*) rmdir "/tmp/$(cat "$WINEPREFIX/wineserver")" 2>/dev/null || true ;;
    esac
}

# processes: Wine's processes of the prefix, which run in this root and name
# it in their environment, as this script does; a line each. Another root's
# may name a prefix at the same path.
processes() {
    for pid in $(processes_in /); do
        environ=/proc/$pid/environ
        case $(readlink "/proc/$pid/exe" 2>/dev/null) in
        */wine/*) ;;
        *) continue ;;
        esac
        tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        echo "$pid $(cat "/proc/$pid/comm" 2>/dev/null)"
    done
}

end_processes() {
    processes | while read -r pid _; do
        kill -KILL "$pid" 2>/dev/null || true
    done
}

case $1 in
make)
    # Under load, a new prefix's first boot may fail ("could not load
    # kernel32.dll"): the half-made prefix goes, and it boots once more.
    for attempt in first last; do
        if wine wineboot --init && wineserver -w && [ -f "$WINEPREFIX/system.reg" ]; then
            forget_server
            exit 0
        fi
        timeout 30 wineserver -k 2>/dev/null || end_processes
        forget_server
        rm -rf "$WINEPREFIX"
        echo "Wine's $attempt boot of $WINEPREFIX failed." >&2
    done
    exit 1
    ;;
start)
    left=$(processes)
    rm -f "$WINEPREFIX.found"
    if [ -n "$left" ]; then
        timeout 30 wineserver -k 2>/dev/null || end_processes
        printf '%s\n' "$left" >"$WINEPREFIX.found"
    fi
    # Away from this step's output, which its caller would otherwise wait
    # on for as long as they live.
    wineserver -p120 >/dev/null 2>&1
    wine wineboot >/dev/null 2>&1
    ;;
found)
    [ ! -e "$WINEPREFIX.found" ] || {
        echo "Wine was left running in $WINEPREFIX before the tests started:"
        cat "$WINEPREFIX.found"
        exit 1
    }
    ;;
stop)
    # On a busy machine the server may take long to end its programs, and
    # a hung one may never end: this step must end within its time.
    timeout 30 wineserver -k 2>/dev/null || true
    timeout 30 wineserver -w || end_processes
    forget_server
    ;;
*)
    echo "wine.sh: make, start, found or stop, not $1" >&2
    exit 2
    ;;
esac

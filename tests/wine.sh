#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Runs Wine's own steps in the prefix that WINEPREFIX names, and leaves
# nothing of Wine behind outside it.
#
# usage: wine.sh make | start | stop
#   make   makes the prefix, and waits until Wine is done with it
#   start  starts a server that stays up, and the prefix's own processes
#   stop   ends the server, and with it every Wine process of the prefix;
#          what the server has not ended in 30 seconds, it kills
#
# Debian's Wine keeps a server's socket in a folder of its own below /tmp,
# named after the prefix's device and inode, and leaves the folder there;
# Debian 13's crashes when TMPDIR is set at all.
set -eu
unset TMPDIR

forget_server() {
    for dir in $(printf '/tmp/wine-*/server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX")); do
        [ -d "$dir" ] || continue
        rm -rf "$dir"
        rmdir "${dir%/*}" 2>/dev/null || true
    done
}

# end_processes: kills the processes of the prefix, which name it in their
# environment, as this script does.
end_processes() {
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" != $$ ] || continue
        tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        kill -KILL "$pid" 2>/dev/null || true
    done
}

case $1 in
make)
    wine wineboot --init
    wineserver -w
    forget_server
    ;;
start)
    # A program run before may have left a short-lived server.
    wineserver -k 2>/dev/null || true
    wineserver -p
    wine wineboot
    ;;
stop)
    # On a busy machine the server may take long to end its programs, and
    # a hung one may never end: this step must end within its time.
    timeout 30 wineserver -k 2>/dev/null || true
    timeout 30 wineserver -w || end_processes
    forget_server
    ;;
*)
    echo "wine.sh: make, start or stop, not $1" >&2
    exit 2
    ;;
esac

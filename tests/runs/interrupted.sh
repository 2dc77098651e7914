#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The windows suite, ended by a signal once its Wine servers run, as a time
# limit or a killed release ends it, before its fixtures stop them: nothing
# of its Wine is left running three minutes later, its servers having ended
# by themselves once idle, as leftovers.sh finds; then the suite's own stop
# steps remove the folders that they leave. Run in a tree whose windows
# build the test command made; it takes a few minutes, most of them idle.
#
# usage: interrupted.sh SOURCE_DIR
set -eu
cd "$1"
build=build/windows
log=build/interrupted.log
# running: what of the build's Wine still runs, a line each.
running() {
    sh tests/leftovers.sh "$build" 2>&1 | grep "^Wine's .* is still running\.$"
}
! running || { echo "Before the suite, Wine of the windows build runs, as above."; exit 1; }
ctest --preset windows >"$log" 2>&1 &
suite=$!
# Until a server of one of the build's prefixes runs, for five minutes.
for attempt in $(seq 300); do
    ! running | grep -q "^Wine's wineserver" || break
    kill -0 "$suite" 2>/dev/null && [ "$attempt" -lt 300 ] || {
        kill "$suite" 2>/dev/null || true
        echo "No Wine server of the windows suite ran:"
        tail "$log"
        exit 1
    }
    sleep 1
done
kill -TERM "$suite"
wait "$suite" 2>/dev/null || true
began=$(date +%s)
while running >"$log.running"; do
    [ "$(($(date +%s) - began))" -lt 180 ] || {
        echo "Three minutes after the windows suite was ended, its Wine still runs:"
        cat "$log.running"
        exit 1
    }
    sleep 2
done
ctest --preset windows -R '^win(32|64)\.wine\.stop$' >>"$log" 2>&1
echo "The windows suite, ended by a signal, left no Wine running: $(($(date +%s) - began)) s later, none ran."

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Builds everything and runs the whole test suite: every workflow that
# CMakePresets.json names, a Debug, a Release and a sanitizer build for this
# machine and a build for 32-bit Windows run under Wine. Without the Windows
# tools that last suite is skipped, and with CI=true a skipped suite fails
# the run. The workflows build in trees of their own and run side by side,
# each with its log in build/PRESET.log, shown whole once it has ended; each
# runs its tests side by side too, as many at once as this may use CPUs,
# unless CTEST_PARALLEL_LEVEL says otherwise.
set -eu
cd "$(dirname "$0")/.."
. scripts/setup.sh
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

install_missing build deb test windows || have build deb test || exit 1

mkdir -p build
skipped='' running=''
# Each workflow leads a process group of its own, which goes with this run
# however it ends.
trap 'for job in $running; do kill -s TERM -- "-${job%%:*}" 2>/dev/null || true; done' EXIT
trap 'exit 1' HUP INT TERM
for preset in $(cmake --workflow --list-presets | sed -n 's/^ *"\(.*\)"$/\1/p'); do
    if [ "$preset" = windows ] && ! have windows; then
        echo "SKIPPED: the 32-bit Windows test suite (the cross compiler or Wine is missing)."
        skipped=yes
        continue
    fi
    setsid cmake --workflow --preset "$preset" >"build/$preset.log" 2>&1 &
    running="$running $!:$preset"
done
status=0
for job in $running; do
    preset=${job#*:}
    wait "${job%%:*}" && result=passed || result=failed
    cat "build/$preset.log"
    echo "The $preset workflow $result (its log is build/$preset.log)."
    [ "$result" = passed ] || status=1
done
running=''
if [ -n "$skipped" ] && [ "${CI:-}" = true ]; then
    echo "CI must run every suite." >&2
    exit 1
fi
exit "$status"

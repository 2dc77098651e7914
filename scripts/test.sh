#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Builds everything and runs the whole test suite: every workflow that
# CMakePresets.json names, a Debug, a Release and a sanitizer build for this
# machine and a build for 32-bit Windows run under Wine. Without the Windows
# tools that last suite is skipped, and with CI=true a skipped suite fails
# the run. Each suite runs its tests side by side, as many at once as this
# may use CPUs, unless CTEST_PARALLEL_LEVEL says otherwise.
set -eu
cd "$(dirname "$0")/.."
. scripts/setup.sh
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

install_missing build deb test windows || have build deb test || exit 1

skipped=
for preset in $(cmake --workflow --list-presets | sed -n 's/^ *"\(.*\)"$/\1/p'); do
    if [ "$preset" = windows ] && ! have windows; then
        echo "SKIPPED: the 32-bit Windows test suite (the cross compiler or Wine is missing)."
        skipped=yes
        continue
    fi
    cmake --workflow --preset "$preset"
done
if [ -n "$skipped" ] && [ "${CI:-}" = true ]; then
    echo "CI must run every suite." >&2
    exit 1
fi

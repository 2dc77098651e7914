#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Builds everything and runs the whole test suite: a Debug, a Release and a
# sanitizer build for this machine, and a build for 32-bit Windows run under
# Wine. Without the Windows tools that last suite is skipped, and with CI=true
# a skipped suite fails the run.
set -eu
cd "$(dirname "$0")/.."
. scripts/setup.sh

install_missing build test windows || have build test || exit 1

for preset in dev release sanitize; do
    cmake --workflow --preset "$preset"
done

if have windows; then
    cmake --workflow --preset windows
else
    echo "SKIPPED: the 32-bit Windows test suite (the cross compiler or Wine is missing)."
    if [ "${CI:-}" = true ]; then
        echo "CI must run every suite." >&2
        exit 1
    fi
fi

#!/bin/sh
# Builds everything and runs the whole test suite: a Debug, a Release and a
# sanitizer build of the programs for this machine.
set -eu
cd "$(dirname "$0")/.."

for preset in dev release sanitize; do
    cmake --workflow --preset "$preset"
done

#!/bin/sh
# Builds the programs (Release) and runs each of them.
set -eu
cd "$(dirname "$0")/.."

cmake --preset release
cmake --build --preset release

# The programs end their output without a line end; one is added here.
run() {
    printf '$ %s\n' "$1"
    "$2"
    echo
}
run ones_tally build/release/ones_tally/ones_tally
run impar build/release/impar/impar

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Builds the programs (Release) and runs each of them: ones_tally and impar for
# this machine, and impar.exe under Wine where the Windows tools are here.
set -eu
cd "$(dirname "$0")/.."
. scripts/setup.sh

install_missing build windows || have build || exit 1
log=build/run.log

step "Building the programs for this machine" \
    sh -c 'cmake --preset release && cmake --build --preset release --target ones_tally impar'
if have windows; then
    # Wine wants a run-time folder of the user's own, as a desktop session
    # has; tests/runs/wine.sh does Wine's own steps as the tests do.
    export WINEDEBUG=-all WINEPREFIX="$PWD/build/windows/wine/win64" WINEARCH=win64 \
        XDG_RUNTIME_DIR="$PWD/build/windows/wine/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
    step "Building impar.exe for 32-bit Windows" \
        sh -c 'cmake --preset windows && cmake --build --preset windows --target impar'
    # A new prefix takes Wine some seconds to set up.
    [ -d "$WINEPREFIX" ] || step "Setting up Wine" sh tests/runs/wine.sh make
fi

# The programs end their output without a line end; one is added here.
run() {
    printf '$ %s\n' "$1"
    shift
    "$@"
    echo
}
run ones_tally build/release/ones_tally/ones_tally
run impar build/release/impar/impar
if have windows; then
    run "wine impar.exe" env -u TMPDIR wine build/windows/impar/impar.exe
    # Wine's server would otherwise linger after the program.
    sh tests/runs/wine.sh stop
else
    echo "impar.exe is not built or run: the Windows tools are missing (see above)."
fi

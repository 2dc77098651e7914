#!/bin/sh
# Builds the programs (Release) and runs each of them: ones_tally and impar for
# this machine, and impar.exe under Wine where the Windows tools are here.
set -eu
cd "$(dirname "$0")/.."

windows=yes
scripts/windows-tools.sh || windows=no

cmake --preset release
cmake --build --preset release --target ones_tally impar

# The programs end their output without a line end; one is added here.
run() {
    printf '$ %s\n' "$1"
    shift
    "$@"
    echo
}
run ones_tally build/release/ones_tally/ones_tally
run impar build/release/impar/impar

if [ "$windows" = yes ]; then
    cmake --preset windows
    cmake --build --preset windows --target impar
    export WINEDEBUG=-all WINEPREFIX="$PWD/build/windows/wine"
    # A new prefix takes Wine some seconds and some messages to set up.
    [ -d "$WINEPREFIX" ] || wine wineboot --init >/dev/null 2>&1
    run "wine impar.exe" wine build/windows/impar/impar.exe
else
    echo "impar.exe is not built or run: the Windows tools are missing (see above)."
fi

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Runs a copy of the test command where the Windows tools are missing and
# cannot be installed (no apt-get), and where every suite that it would run
# is a stand-in: it says that it skips the Windows suite and, with CI=true,
# fails for it, and otherwise passes.
#
# usage: skipped-suite.sh SOURCE_DIR WORK_DIR
set -eu
export LC_ALL=C

src=$1 work=$2
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/bin"
cp "$src/scripts/test.sh" "$src/scripts/setup.sh" "$work/scripts/"
# The commands that it may use, and none that installs.
for tool in cat date dirname grep id mkdir printf sed setsid sh tail tr; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
# Every package is there but the cross compiler; every suite passes.
printf '#!/bin/sh\ncase "$*" in *mingw*) exit 1 ;; esac\necho ii\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\ncase "$*" in *--list-presets*) printf "  \\"dev\\"\\n  \\"windows\\"\\n" ;; esac\n' \
    >"$work/bin/cmake"
chmod +x "$work/bin/dpkg-query" "$work/bin/cmake"

status=0
for ci in true false; do
    out=$(env -i PATH="$work/bin" CI=$ci sh "$work/scripts/test.sh" 2>&1) && ran=0 || ran=$?
    echo "$out" | grep -q '^SKIPPED: the 32-bit Windows test suite' ||
        { echo "CI=$ci: no word of the skipped suite:"; echo "$out"; status=1; }
    case $ci:$ran in
    true:0) echo "CI=true: a skipped suite did not fail the run."; status=1 ;;
    false:[1-9]*) echo "CI=false: the run failed ($ran):"; echo "$out"; status=1 ;;
    esac
done
exit "$status"

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Signing is turned off on purpose alone: in a copy of the sources, a build
# configured with -DCODE_SIGNING=OFF packages impar.exe and the installer
# unsigned, and its tests check for no signature; one given -DCODE_SIGNING=ON
# checks for one, as a build that was not told does.
#
# usage: unsigned.sh OSSLSIGNCODE SOURCE_DIR WORK_DIR -- CMAKE_ARG...
set -eu
export LC_ALL=C
. "$(dirname "$0")/../lib/own-credentials.sh"
osslsigncode=$1 src=$2 work=$3
shift 4
rm -rf "$work"
mkdir -p "$work/bitfacts"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/bitfacts" -xf -
status=0

# listed SETTING: the authenticode tests that a build configured so lists.
listed() {
    setting=$1
    shift
    cmake -S "$work/bitfacts" -B "$work/$setting" "-DCODE_SIGNING=$setting" "$@" >"$work/$setting.log" 2>&1 ||
        { cat "$work/$setting.log"; exit 1; }
    ctest --test-dir "$work/$setting" -N | sed -n 's/^ *Test *#[0-9]*: \(packages\.[a-z]*\.authenticode\)$/\1/p' | paste -sd' '
}
[ "$(listed OFF "$@")" = "" ] || { echo "A build with CODE_SIGNING=OFF checks for a signature."; status=1; }
[ "$(listed ON "$@")" = "packages.zip.authenticode packages.msi.authenticode" ] ||
    { echo "A build given CODE_SIGNING=ON does not check the signatures of the .zip and the installer."; status=1; }

cmake -S "$work/bitfacts" -B "$work/unsigned" -DCODE_SIGNING=OFF -DBUILD_TESTING=OFF "$@" >"$work/log" 2>&1 &&
    cmake --build "$work/unsigned" >>"$work/log" 2>&1 && (cd "$work/unsigned" && cpack) >>"$work/log" 2>&1 ||
    { cat "$work/log"; exit 1; }
zip=$(ls "$work/unsigned/"*.zip)
python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); sys.stdout.buffer.write(z.read(next(n for n in z.namelist() if n.endswith("/bin/impar.exe"))))' \
    "$zip" >"$work/impar.exe"
for file in "$work/impar.exe" "$work/unsigned/"*.msi; do
    ! "$osslsigncode" extract-signature -in "$file" -out "$work/signature" >/dev/null 2>&1 ||
        { echo "${file##*/}, built with CODE_SIGNING=OFF, carries a signature."; status=1; }
    rm -f "$work/signature"
done
exit "$status"

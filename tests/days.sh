#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The tests' checks of a date hold on every day of the year, as each reader
# prints it: for each time of the table below, the check runs on a small file
# made at that time, with no build. Which files, the arguments say:
#   changelog PYTHON3: a Debian changelog that packaging/deb writes, as
#     tests/lib/changelog.py reads it with dpkg-parsechangelog;
#   msi PYTHON3: an installer that wixl makes with the clock stopped, as
#     tests/lib/package_records.py reads its summary with msiinfo;
#   signature OSSLSIGNCODE OPENSSL OBJDUMP CERT KEY CA UNSIGNED: the program
#     UNSIGNED signed then, as tests/lib/authenticode.sh reads it with
#     osslsigncode.
#
# usage: days.sh WORK [changelog ...] [msi ...] [signature ...]
set -eu
export LC_ALL=C
tests=$(cd "$(dirname "$0")" && pwd)
work=$1
shift
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
status=0

# The 9th and the 1st of a month, the 10th, the 31st of December, the 29th
# of February, and a second before midnight on the 4th.
times="2001-09-09T01:46:40 2009-01-01T00:00:00 2010-01-10T12:00:00 2026-12-31T12:00:00
2024-02-29T12:00:00 2027-01-04T23:59:59"

changelog() {
    python3=$1 epoch=$2 day=$3
    printf '# Changelog\n\n## [Unreleased]\n\n## [1.0.0] - %s\n\n### Added\n\n- All.\n' "$day" >"$work/CHANGELOG.md"
    cmake -D CHANGELOG="$work/CHANGELOG.md" -D PACKAGE=bitfacts -D VERSION=1.0.0 \
        -D "MAINTAINER=days <days@invalid>" -D OUTPUT="$work/changelog" \
        -P "$tests/../packaging/deb/debian-changelog.cmake" &&
        gzip -nf "$work/changelog" &&
        "$python3" "$tests/lib/changelog.py" "$work/CHANGELOG.md" "$work/changelog.gz"
}

msi() {
    python3=$1 epoch=$2
    cat >"$work/days.wxs" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="6f0e1d4b-2a55-4c59-9d2e-2f6a1c1d0a01" Name="days" Version="1.0.0" Manufacturer="days"
           Language="1033" UpgradeCode="6f0e1d4b-2a55-4c59-9d2e-2f6a1c1d0a02">
    <Package InstallerVersion="200" Compressed="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir"/>
    <Feature Id="days" Level="1"/>
  </Product>
</Wix>
EOF
    rm -f "$work/days.msi"
    env TZ=UTC0 LD_PRELOAD="$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -n 1)" \
        FAKETIME="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" wixl -o "$work/days.msi" "$work/days.wxs" &&
        "$python3" "$tests/lib/package_records.py" "$epoch" "$work/days.msi"
}

signature() {
    osslsigncode=$1 openssl=$2 objdump=$3 cert=$4 key=$5 ca=$6 unsigned=$7 epoch=$8
    rm -f "$work/signed" "$work/signature.pem"
    "$osslsigncode" sign -h sha256 -n impar -time "$epoch" -certs "$cert" -key "$key" \
        -in "$unsigned" -out "$work/signed" >/dev/null &&
        "$osslsigncode" extract-signature -pem -in "$work/signed" -out "$work/signature.pem" >/dev/null &&
        "$openssl" pkcs7 -in "$work/signature.pem" -outform DER -out "$work/signature" &&
        (cd "$work" && sh "$tests/lib/authenticode.sh" "$osslsigncode" "$openssl" "$objdump" "$ca" \
            "$work/signed" "$unsigned" "$work/signature" "$epoch")
}

# run CHECK ARG...: CHECK ARG... EPOCH DAY, at each time of the table.
run() {
    for when in $times; do
        epoch=$(date -u -d "$when" +%s)
        "$@" "$epoch" "${when%T*}" >"$work/out" 2>&1 || {
            cat "$work/out"
            echo "The $1 check fails at $when UTC ($epoch)."
            status=1
        }
    done
}

while [ $# -gt 0 ]; do
    case $1 in
    changelog | msi) run "$1" "$2" && shift 2 ;;
    signature) run "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$8" && shift 8 ;;
    *) echo "days.sh: no such check: $1" >&2 && exit 2 ;;
    esac
done
exit "$status"

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Fails when a file in the named folders holds a private key, in any form
# that the project makes or accepts: PEM of any kind or OpenPGP's armour; DER
# as OpenSSL reads it; a binary OpenPGP secret key, as file(1) reads it;
# PKCS#12, with a password or without, which may hold one; the key of
# KEYFILE, whose text is looked for in every file; or a secret, the first
# line of each SECRET_FILE (a PIN, a passphrase). Wine's prefixes, which
# hold Wine's own files, are left out, and so is each folder SKIPPED.
#
# usage: key-scan.sh OPENSSL [--key KEYFILE] [--secret SECRET_FILE]... [--skip SKIPPED]... FOLDER...
set -eu
export LC_ALL=C

openssl=$1
shift
# The secrets and the skipped folders, one a line; the secrets in this shell alone.
key= secrets= skipped=
while [ $# -gt 0 ]; do
    case $1 in
    --key) key=$(sed -n '2p' "$2") ;;
    --secret) secrets="$secrets$(head -n 1 "$2")
" ;;
    --skip) skipped="$skipped$2
" ;;
    *) break ;;
    esac
    shift 2
done

# pkcs12 FILE: FILE is a PKCS#12 PFX, whose contents its password may hide:
# a SEQUENCE of version 3 and data.
pkcs12() {
    "$openssl" asn1parse -inform DER -in "$1" 2>/dev/null | head -n 4 | awk '
        { sub(/^ *[0-9]+:/, "") }
        NR == 2 && !/INTEGER +:03$/ { exit 1 }
        NR == 4 && /OBJECT +:pkcs7-(data|signedData)$/ { found = 1 }
        END { exit !found }'
}

private_key() {
    grep -qE -- '-----BEGIN ([A-Z0-9]+ )*PRIVATE KEY( BLOCK)?-----' "$1" ||
        "$openssl" pkey -inform DER -in "$1" -noout 2>/dev/null ||
        file -b "$1" | grep -q '^OpenPGP Secret Key' ||
        pkcs12 "$1" ||
        { [ -n "$key" ] && grep -qF -- "$key" "$1"; } ||
        any_of "$secrets" holds "$1"
}

# any_of LINES TEST ARGUMENT: TEST ARGUMENT LINE holds for one of LINES.
any_of() {
    printf '%s' "$1" | while IFS= read -r line; do
        [ -z "$line" ] || ! "$2" "$3" "$line" || exit 1
    done && return 1
    return 0
}

holds() {
    grep -qF -- "$2" "$1"
}

below() {
    case $1 in "$2"/*) return 0 ;; esac
    return 1
}

found=$(find "$@" -type d -name wine -prune -o -type f -print | LC_ALL=C sort | while read -r file; do
    ! any_of "$skipped" below "$file" || continue
    ! private_key "$file" || echo "$file"
done)
if [ -n "$found" ]; then
    echo "These hold a private key or a secret:"
    echo "$found"
    exit 1
fi

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Fails when a file in the named folders holds a private key, in any form
# that the project makes or accepts: PEM of any kind or OpenPGP's armour; DER
# as OpenSSL reads it; a binary OpenPGP secret key, as file(1) reads it;
# PKCS#12, with a password or without, which may hold one; or the key of
# KEYFILE, whose text is looked for in every file.
#
# usage: key-scan.sh OPENSSL [--key KEYFILE] FOLDER...
set -eu
export LC_ALL=C

openssl=$1
shift
key=
if [ "$1" = --key ]; then
    key=$(sed -n '2p' "$2")
    shift 2
fi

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
        { [ -n "$key" ] && grep -qF -- "$key" "$1"; }
}

found=$(find "$@" -type f | LC_ALL=C sort | while read -r file; do
    ! private_key "$file" || echo "$file"
done)
if [ -n "$found" ]; then
    echo "These hold a private key:"
    echo "$found"
    exit 1
fi

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Checks, before anything is signed, that the code-signing key in a PKCS#11
# token can sign: the module loads, the PIN opens the token, the key is
# there and is the certificate's; then writes the chain to sign with to
# CHAIN: CERT, or with CERT empty the chain of the certificate beside the
# key in the token. What is wrong, it says in one line. It logs in once: a
# token locks after a few wrong PINs. The PIN, the first line of PIN_FILE
# (none if empty), reaches p11tool through its environment alone.
#
# usage: check-token.sh P11TOOL OPENSSL MODULE KEY PIN_FILE CERT CHAIN
set -eu
p11tool=$1 openssl=$2 module=$3 key=$4 pin_file=$5 cert=$6 chain=$7
work=$(mktemp -d "${TMPDIR:-/tmp}/check-token.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

fail() {
    echo "$*" >&2
    exit 1
}

# public_key IN OUT: the public key of the PEM key or certificate IN, as DER.
public_key() {
    if grep -q 'BEGIN CERTIFICATE' "$1"; then
        "$openssl" x509 -in "$1" -pubkey -noout | "$openssl" pkey -pubin -outform DER -out "$2"
    else
        "$openssl" pkey -pubin -in "$1" -outform DER -out "$2"
    fi
}

"$p11tool" --provider "$module" --batch --list-tokens >/dev/null 2>&1 ||
    fail "The PKCS#11 module $module does not load."
pin='' login=''
if [ -n "$pin_file" ]; then
    pin=$(head -n 1 "$pin_file" 2>/dev/null) || fail "The PIN file $pin_file cannot be read."
    login=--login
fi
GNUTLS_PIN=$pin "$p11tool" --provider "$module" --batch $login --export-pubkey --outfile "$work/key.pem" \
    "$key" >"$work/out" 2>&1 || {
    grep -q 'wrong password' "$work/out" && fail "The PIN in $pin_file does not open the token of $key."
    [ -n "$login" ] || fail "No token of $module shows a private key that $key names: if it needs a PIN, name its file with BITFACTS_SIGNING_PIN_FILE."
    fail "No token of $module holds a private key that $key names."
}
if [ -n "$cert" ]; then
    cp "$cert" "$work/chain.pem" 2>/dev/null || fail "The certificate $cert cannot be read."
else
    # The certificate is the object of the key's name that is a certificate.
    cert_uri=$(printf '%s\n' "$key" |
        sed -E 's/;type=[^;?]*//; s/^pkcs11:type=[^;?]*;?/pkcs11:/; s/^(pkcs11:.+)$/\1;type=cert/; s/^pkcs11:$/&type=cert/')
    "$p11tool" --provider "$module" --batch --export-chain --outfile "$work/chain.pem" "$cert_uri" \
        >"$work/out" 2>&1 && [ -s "$work/chain.pem" ] ||
        fail "The token holds no certificate beside $key: name its chain with BITFACTS_SIGNING_CERT."
    cert=$cert_uri
fi
public_key "$work/key.pem" "$work/key.der" 2>/dev/null && public_key "$work/chain.pem" "$work/cert.der" 2>/dev/null &&
    cmp -s "$work/key.der" "$work/cert.der" ||
    fail "The key that $key names is not the key of the certificate $cert."
# Signings side by side each check the token, and write the same chain:
# each replaces it whole.
next=$(mktemp "$chain.XXXXXX")
cp "$work/chain.pem" "$next"
mv "$next" "$chain"

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Checks a signed program or installer as osslsigncode, which Windows' own
# checks are modelled on, reads it: its signature verifies against the CA,
# with a SHA-256 digest, the program's name (the product's, for the
# installer) as its description and the date of the sources as its signing
# time; the published signature is plain DER PKCS#7, which any osslsigncode
# attaches (2.5 by way of PEM), and attached to the file as it was before
# signing gives the signed one to the bit; and a copy with one byte of its
# code changed (one table, for the installer: a byte in a free sector would
# change nothing that is signed), or one signed by a certificate that the CA
# did not issue, is refused.
#
# usage: authenticode.sh OSSLSIGNCODE OPENSSL OBJDUMP CA SIGNED UNSIGNED SIGNATURE EPOCH
set -eu
# osslsigncode 2.5 shows the signing time shifted by the local time zone.
export LC_ALL=C TZ=UTC0

osslsigncode=$1 openssl=$2 objdump=$3 ca=$4 signed=$5 unsigned=$6 signature=$7 epoch=$8
case $signed in
*.msi) description=bitfacts ;;
*) description=impar ;;
esac
dir=$(mktemp -d "$PWD/authenticode.XXXXXX")
trap 'rm -rf "$dir"' EXIT
status=0
fail() {
    echo "$*"
    status=1
}
verify() {
    "$osslsigncode" verify -CAfile "$ca" -in "$1" >"$dir/verify" 2>&1
}

"$osslsigncode" extract-signature -pem -in "$signed" -out "$dir/carried" >/dev/null 2>&1 || {
    echo "$signed carries no signature."
    exit 1
}
if verify "$signed"; then
    when=$(date -u -d "@$epoch" '+%b %e %H:%M:%S %Y GMT')
    # osslsigncode's versions indent these differently.
    for line in 'Message digest algorithm: SHA256' "Text description: $description" \
        "Signing time: $when"; do
        sed 's/^[[:space:]]*//' "$dir/verify" | grep -qxF "$line" ||
            fail "The signature does not say \"$line\"."
    done
else
    cat "$dir/verify"
    fail "$signed does not verify against $ca."
fi

# Plain DER, as openssl reads and writes it again: no header, no padding.
"$openssl" pkcs7 -inform DER -in "$signature" -outform DER -out "$dir/der" 2>"$dir/openssl" &&
    cmp -s "$dir/der" "$signature" || {
    cat "$dir/openssl"
    fail "$signature is not plain DER PKCS#7."
}
"$openssl" pkcs7 -inform DER -in "$signature" -out "$dir/signature.pem" 2>/dev/null
"$osslsigncode" attach-signature -sigin "$dir/signature.pem" -CAfile "$ca" -in "$unsigned" \
    -out "$dir/attached" >"$dir/attach" 2>&1 || {
    cat "$dir/attach"
    fail "The signature could not be attached to $unsigned."
}
cmp -s "$dir/attached" "$signed" || fail "$signature attached to $unsigned does not give $signed."

cp "$signed" "$dir/tampered"
case $signed in
*.msi)
    # Another publisher.
    msibuild "$dir/tampered" -q "UPDATE \`Property\` SET \`Value\` = 'someone else' WHERE \`Property\` = 'Manufacturer'"
    ;;
*)
    # One bit of the first instruction changed.
    offset=$("$objdump" -h "$signed" | awk '$2 == ".text" { print $6 }')
    offset=$(printf '%d' "0x$offset")
    byte=$(od -An -tu1 -j "$offset" -N1 "$signed" | tr -d ' ')
    # shellcheck disable=SC2059 # the format is the byte
    printf "\\$(printf '%03o' $((byte ^ 1)))" |
        dd of="$dir/tampered" bs=1 seek="$offset" conv=notrunc 2>/dev/null
    ;;
esac
cmp -s "$dir/tampered" "$signed" && fail "The tampered copy is the same as $signed."
verify "$dir/tampered" && fail "A copy with what it signs changed verifies."

# A certificate of its own, that the CA did not issue.
"$openssl" req -x509 -newkey rsa:3072 -sha256 -nodes -days 30 -subj "/CN=someone else" \
    -addext "extendedKeyUsage = codeSigning" -keyout "$dir/other.key" -out "$dir/other.pem" \
    >/dev/null 2>&1
"$osslsigncode" sign -h sha256 -n "$description" -certs "$dir/other.pem" -key "$dir/other.key" \
    -in "$unsigned" -out "$dir/other" >/dev/null
verify "$dir/other" && fail "A file signed by a certificate the CA did not issue verifies."
exit "$status"

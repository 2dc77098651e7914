#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# key-scan.sh finds a private key in each form that the project makes or
# accepts, alone in a folder, and a PIN in a log, and nothing in the public
# halves or in a log without it; called as the release calls it, it finds
# each secret as it is written, outside the folders it skips, and fails
# when it cannot look, at a folder or at a file that it may not read: keys made
# here, in the build tree, and gone with the test. An OpenPGP form that gpg
# reads no secret key in was not made, whatever gpg's exit status said; a
# form that the scan misses is shown as file(1) reads it.
#
# usage: key-forms.sh RECORD OPENSSL GPG
set -eu
export LC_ALL=C

record=$1 openssl=$2 gpg=$3
# The scan that the release runs.
scan=$(dirname "$0")/../../release/key-scan.sh
# In the temporary folder: gpg's agent puts its socket in its home, whose
# path must be short. RECORD, a file *.outside in the build tree, names it,
# for the suite's check that it was removed.
dir=$(mktemp -d "${TMPDIR:-/tmp}/key-forms.XXXXXX")
echo "$dir" >"$record"
trap 'gpgconf --homedir "$dir/gnupg" --kill all 2>/dev/null; rm -rf "$dir"' EXIT
mkdir -m 700 "$dir/gnupg"
status=0

# make_form FORM: writes a key of that form to $dir/FORM.
make_form() {
    out=$dir/$1
    case $1 in
    pem-pkcs8) "$openssl" genpkey -algorithm ed25519 -out "$out" ;;
    pem-rsa) "$openssl" genrsa -traditional -out "$out" 3072 ;;
    der) "$openssl" genpkey -algorithm ed25519 -outform DER -out "$out" ;;
    pkcs12 | pkcs12-password)
        "$openssl" req -x509 -newkey ed25519 -nodes -subj /CN=forms -days 1 \
            -keyout "$dir/key.pem" -out "$dir/cert.pem"
        pass=
        [ "$1" = pkcs12 ] || pass=secret
        "$openssl" pkcs12 -export -in "$dir/cert.pem" -inkey "$dir/key.pem" -passout "pass:$pass" -out "$out"
        rm "$dir/key.pem"
        ;;
    openpgp-armoured) "$gpg" --homedir "$dir/gnupg" --batch --armor --export-secret-keys =forms >"$out" ;;
    openpgp-binary) "$gpg" --homedir "$dir/gnupg" --batch --export-secret-keys =forms >"$out" ;;
    openpgp-passphrase)
        "$gpg" --homedir "$dir/gnupg" --batch --pinentry-mode loopback --passphrase secret \
            --export-secret-keys "forms, with a passphrase" >"$out"
        ;;
    # The public halves, which no scan may take for keys.
    public-pem) "$openssl" pkey -in "$dir/pem-pkcs8" -pubout -out "$out" ;;
    certificate) cp "$dir/cert.pem" "$out" ;;
    openpgp-public) "$gpg" --homedir "$dir/gnupg" --batch --export =forms >"$out" ;;
    openpgp-public-armoured) "$gpg" --homedir "$dir/gnupg" --batch --armor --export =forms >"$out" ;;
    esac
}

{
    "$gpg" --homedir "$dir/gnupg" --batch --passphrase '' --quick-gen-key forms ed25519 sign 1d &&
        "$gpg" --homedir "$dir/gnupg" --batch --pinentry-mode loopback --passphrase secret \
            --quick-gen-key "forms, with a passphrase" ed25519 sign 1d
} >"$dir/gpg.out" 2>&1 || {
    cat "$dir/gpg.out"
    echo "gpg cannot make the OpenPGP keys."
    exit 1
}
for form in pem-pkcs8 pem-rsa der pkcs12 pkcs12-password openpgp-armoured openpgp-binary \
    openpgp-passphrase public-pem certificate openpgp-public openpgp-public-armoured; do
    make_form "$form" >"$dir/make.out" 2>&1 && [ -s "$dir/$form" ] || {
        cat "$dir/make.out"
        echo "No $form could be made."
        status=1
        continue
    }
    case $form in
    openpgp-armoured | openpgp-binary | openpgp-passphrase)
        "$gpg" --homedir "$dir/gnupg" --batch --list-packets "$dir/$form" 2>&1 | grep -q '^:secret key packet:' || {
            cat "$dir/make.out"
            echo "gpg exported no secret key as $form."
            status=1
            continue
        }
        ;;
    esac
    mkdir "$dir/scan"
    cp "$dir/$form" "$dir/scan/"
    case $form in
    public-* | certificate | openpgp-public*)
        sh "$scan" "$openssl" "$dir/scan" >/dev/null || { echo "A $form is taken for a private key."; status=1; } ;;
    *)
        ! sh "$scan" "$openssl" "$dir/scan" >/dev/null || {
            echo "No private key is found in a $form, which file(1) reads as: $(file -b "$dir/$form")"
            status=1
        } ;;
    esac
    rm -r "$dir/scan"
done
# A PIN or a passphrase, in a log among other words, and no other text.
head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$dir/pin"
mkdir "$dir/scan"
printf 'signing with %s, as asked\n' "$(cat "$dir/pin")" >"$dir/scan/log"
! sh "$scan" "$openssl" --secret "$dir/pin" "$dir/scan" >/dev/null ||
    { echo "A PIN in a log is not found."; status=1; }
echo 'signing, as asked' >"$dir/scan/log"
sh "$scan" "$openssl" --secret "$dir/pin" "$dir/scan" >/dev/null ||
    { echo "A log without the PIN is taken for one that holds it."; status=1; }
rm -r "$dir/scan"

# As the release calls it: two secrets, one in a file at a path with a blank
# and with characters that a pattern would read otherwise, --secrets-only,
# two skipped folders and two folders to look in; each case a planted file
# and the status wanted: 1 found, 0 nothing found, 2 could not look.
mkdir "$dir/with blank"
printf 'p[4].*ss\n' >"$dir/with blank/passphrase"
scan_as_released() {
    sh "$scan" "$openssl" --secret "$dir/pin" --secret "$dir/with blank/passphrase" --secrets-only \
        --skip throwaway-certificate --skip throwaway-timestamp-authority "$dir/scan" "$dir/other" >/dev/null 2>&1
}
while read -r planted text wanted; do
    rm -rf "$dir/scan" "$dir/other"
    mkdir -p "$dir/scan/throwaway-certificate" "$dir/scan/throwaway-timestamp-authority" "$dir/other"
    case $text in
    passphrase) text=$(cat "$dir/with blank/passphrase") ;;
    pin) text=$(cat "$dir/pin") ;;
    esac
    [ "$planted" = - ] || printf 'signing with %s, as asked\n' "$text" >"$dir/$planted"
    [ "$wanted" != 2 ] || rm -r "$dir/other"
    got=0
    scan_as_released || got=$?
    [ "$got" = "$wanted" ] || { echo "The scan of $planted holding $text gives $got, not $wanted."; status=1; }
done <<CASES
scan/log passphrase 1
other/log pin 1
scan/log p4--ss 0
scan/throwaway-certificate/log pin 0
scan/throwaway-timestamp-authority/log passphrase 0
- - 2
CASES
# A file that it cannot read, as a user other than root meets one, in
# either way of looking: it could not look.
if [ "$(id -u)" -eq 0 ]; then
    rm -rf "$dir/scan"
    mkdir -m 755 "$dir/scan"
    echo 'signing, as asked' >"$dir/scan/log"
    chmod 600 "$dir/scan/log"
    echo 'a secret that all may read' >"$dir/readable-secret"
    chmod 644 "$dir/readable-secret"
    chmod 711 "$dir"
    for options in "" "--secret $dir/readable-secret --secrets-only"; do
        got=0
        # shellcheck disable=SC2086 # the options, a word each
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            sh "$scan" "$openssl" $options "$dir/scan" >/dev/null 2>&1 || got=$?
        [ "$got" = 2 ] ||
            { echo "The scan (${options:-for keys}) of a file that it cannot read gives $got, not 2."; status=1; }
    done
    chmod 700 "$dir"
fi
# With nothing to look for, as a rebuild's, which holds no secret.
sh "$scan" "$openssl" --secrets-only "$dir/scan" >/dev/null 2>&1 ||
    { echo "A scan for no secret fails."; status=1; }
exit "$status"

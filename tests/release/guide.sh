#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The release command as RELEASING.md gives it, its settings and options as
# they are written there, with --check, in a copy of the sources: each
# setting is read under the name that the guide gives it, as the refusal of
# the value that the guide gives says, one after the other, the PIN's file
# and then the token's module; and the guide's list of timestamp servers is
# taken as one. The guide's FINGERPRINT is a throwaway key's, its SITE the
# project's, as identity.conf gives it, its home the test's, and its
# /secure/ a folder of the test's
# once the file that the guide names there is to be found.
#
# usage: guide.sh SOURCE_DIR WORK_DIR
set -eu
export LC_ALL=C
src=$(realpath "$1") work=$2
. "$src/tests/lib/releaser-copy.sh"
mkdir "$work/secure"
gpg --batch --passphrase '' --quick-gen-key "guide release key" ed25519 sign 2y 2>/dev/null
fingerprint=$(gpg --with-colons --list-keys "guide release key" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
site=$(sed -n 's/^site=//p' identity.conf)

# The block of "The release command", its exports and its command line.
block=$(awk '/^## The release command$/ { in_section = 1; next } /^## / { in_section = 0 }
    in_section && /^    / { print substr($0, 5); found = 1; next } found { exit }' RELEASING.md)
printf '%s\n' "$block" | grep -q '^scripts/release\.sh --key-id FINGERPRINT ' ||
    { echo "RELEASING.md's release command is not where this test reads it:"; printf '%s\n' "$block"; exit 1; }

# run BLOCK: BLOCK with --check, its placeholders filled; what it printed in
# $work/out.
run() {
    printf '%s\n' "$1" | sed "s|^scripts/release\.sh |& --check |; s|FINGERPRINT|$fingerprint|g; s|SITE|$site|g" \
        >"$work/block.sh"
    ! sh "$work/block.sh" >"$work/out" 2>&1 || { echo "The guide's release command, given nothing that it names, passed."; exit 1; }
}
# refuses WHAT TEXT: what the command printed says TEXT.
refuses() {
    grep -qF -- "$2" "$work/out" || { echo "The guide's release command does not refuse $1:"; cat "$work/out"; exit 1; }
}

run "$block"
refuses "its PIN file, as the guide names it" "BITFACTS_SIGNING_PIN_FILE names /secure/token-pin, which cannot be read."
(umask 077 && echo 1234 >"$work/secure/token-pin")
secured=$(printf '%s\n' "$block" | sed "s|/secure/\([^ ]*\)|'$work/secure/\1'|g")
run "$secured"
refuses "its token's module, as the guide names it" \
    "The PKCS#11 module /usr/lib/x86_64-linux-gnu/pkcs11/opensc-pkcs11.so does not load."
# The list of servers that the guide gives, in one option.
run "$(printf '%s\n' "$secured" | sed 's|--timestamp-url \([^ ]*\)|--timestamp-url "http://127.0.0.1:9/;\1"|')"
refuses "its token's module, with a list of timestamp servers" \
    "The PKCS#11 module /usr/lib/x86_64-linux-gnu/pkcs11/opensc-pkcs11.so does not load."

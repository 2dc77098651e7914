#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# RELEASING.md's checklist as a releaser follows it, step after step, in a
# copy of the sources, up to the release command's --check: for the first
# release, the release key made as its Keys section says, in the releaser's
# own gpg with its primary key offline and its passphrase in a file, which
# the agent of a fresh login does not hold, a certificate of their own, and
# the project's identity given by the first step; then for the next version, a
# change written down and committed before the bump. At an address of its
# own, the check passes each time, and refuses the first release until the
# first step gave the identity.
#
# usage: checklist.sh SOURCE_DIR WORK_DIR
set -eu
export LC_ALL=C
src=$(realpath "$1") work=$2
. "$src/tests/lib/releaser-copy.sh"
site=https://releases.checklist-test.org

# check: the release command's check, with the guide's options, on a fresh
# login, whose gpg agent holds no passphrase yet, and a timestamp server that
# answers; its output in $work/check.out.
check() {
    gpgconf --kill gpg-agent
    sh packaging/signing/with-timestamp-authority.sh "$work/timestamps" openssl python3 \
        sh -c 'sh scripts/release.sh --check --key-id "$1" --timestamp-url "$2" --url "$3/apt"' \
        sh "$fingerprint" @url@ "$site" >"$work/check.out" 2>&1
}

# Keys: a primary key that certifies alone, and a signing subkey, with a
# passphrase that a file only its owner reads gives; the primary's secret
# then kept offline, as most releasers keep it.
(umask 077 && od -An -N12 -tx1 /dev/urandom | tr -d ' \n' >"$work/passphrase")
export BITFACTS_RELEASE_KEY_PASSPHRASE_FILE="$work/passphrase"
gpg_made() {
    gpg --batch --pinentry-mode loopback --passphrase-file "$work/passphrase" "$@" 2>/dev/null
}
gpg_made --quick-gen-key "bitfacts release key <maintainers@checklist-test.org>" ed25519 cert 3y
fingerprint=$(gpg --with-colons --list-keys "bitfacts release key" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
gpg_made --quick-add-key "$fingerprint" ed25519 sign 2y
(umask 077 && gpg_made --armor --export-secret-keys "bitfacts release key" >"$work/offline.key")
gpg --batch --yes --delete-secret-keys "$fingerprint!" 2>/dev/null
[ "$(stat -c %a "$work/offline.key")" = 600 ] || { echo "The exported key is not the releaser's alone."; exit 1; }
# A certificate in files, that an authority issued, only its owner reading
# its key; and a timestamp authority, which the check asks for a stamp.
(umask 077 && cmake -D OPENSSL="$(command -v openssl)" -D DIR="$work/certificate" \
    -P packaging/signing/throwaway-certificate.cmake)
cmake -D OPENSSL="$(command -v openssl)" -D DIR="$work/timestamps" -P packaging/signing/throwaway-timestamp-authority.cmake
export BITFACTS_SIGNING_CERT="$work/certificate/cert.pem" BITFACTS_SIGNING_KEY="$work/certificate/key.pem" \
    BITFACTS_TIMESTAMP_CA="$work/timestamps/ca.pem"

! check || { echo "The check took the release before the first step gave the project its identity:"; cat "$work/check.out"; exit 1; }
grep -q "identity.conf publishes releases at" "$work/check.out" ||
    { echo "The check refused the release without the first step, but not for its identity:"; cat "$work/check.out"; exit 1; }
# 2. The identity, the key's fingerprint, and commit it.
python3 scripts/set-identity.py "site=$site" "homepage=$site" "sources=$site/bitfacts.git" \
    "maintainer=bitfacts maintainers <maintainers@checklist-test.org>" "release_keys=$fingerprint" \
    "windows_signer=bitfacts throwaway code signing"
git commit --quiet -a -m "The project's identity"
# 3. The first release has its entry, dated today: the notes that nothing
# is published go, if this is not a later version's tree, where they went
# with it.
version=$(cmake -D FILE=CMakeLists.txt -P cmake/project-version.cmake)
sed -i "s/^## \[$version\] - .*/## [$version] - $(date -u +%F)/" CHANGELOG.md
sed -i '/^Not published yet: /,/^$/d' CHANGELOG.md
sed -i '/^\*\*Not published yet:\*\*/,/^$/d' README.md
# 5. Commit; 6. check, before the tag, which goes on what was checked; 7. tag.
git commit --quiet -a --allow-empty -m "bitfacts $version"
check || { echo "The check refused the first release, made as the checklist says:"; cat "$work/check.out"; exit 1; }
grep -q "are fit for a release of $version\.$" "$work/check.out" ||
    { echo "The check of the first release did not say that it is fit:"; cat "$work/check.out"; exit 1; }
git tag -a "v$version" -m "bitfacts $version"

# The next version: 1. a change written down, and committed.
next=$(echo "$version" | awk -F. '{ print $1 "." $2 + 1 ".0" }')
sed -i 's/^## \[Unreleased\]$/&\n\n### Changed\n\n- The next version./' CHANGELOG.md
git commit --quiet -a -m "The next version's change"
# 3. to 7.
sh scripts/bump-version.sh "$next" >/dev/null
git diff --quiet && { echo "The bump to $next changed nothing."; exit 1; }
git commit --quiet -a -m "bitfacts $next"
check || { echo "The check refused $next, made as the checklist says:"; cat "$work/check.out"; exit 1; }
grep -q "are fit for a release of $next\.$" "$work/check.out" ||
    { echo "The check of $next did not say that it is fit:"; cat "$work/check.out"; exit 1; }
git tag -a "v$next" -m "bitfacts $next"

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# What the release reckons from its keys, with the release's own functions
# on throwaway keys, in a gpg home that dies with the test: the last day on
# which a repository's keys all sign is the day before the first of them
# stops signing, whichever order the keyring holds them in, and a subkey
# that signs for less time than its primary key counts, and a revoked one
# does not; a key too weak for Debian 13's apt, by its algorithm, its size
# or the digest of a signature over it (MD5, SHA-1 or SHA-224), is found in
# its signing subkey too; and through four
# changes of key, each release's keyring package keeps every key that any
# release before it retired.
#
# usage: keys.sh SOURCE_DIR WORK_DIR
set -eu
export LC_ALL=C
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
# The agent's sockets go in the home, and a socket's path has at most 107
# bytes: the home is kept short, whatever the build's path.
key_home=$(mktemp -d "${TMPDIR:-/tmp}/bitfacts-keys.XXXXXX")
trap 'gpgconf --homedir "$key_home" --kill all 2>/dev/null; rm -rf "$key_home" "$work"' EXIT
trap 'exit 1' INT TERM
cd "$src"
. release/facts.sh
. release/release-key.sh
own_home='' release_keys=''
status=0
fail() {
    echo "$*"
    status=1
}
# new_key ARGUMENT...: make_key's key, or a word on why there is none.
new_key() {
    make_key "$@" || { echo "gpg cannot make the key \"$*\" in $key_home." >&2; return 1; }
}

# signs_until KEY: when the last of KEY's signing keys that is not revoked
# expires, as gpg lists it.
signs_until() {
    gpg_run_home --with-colons --list-keys "$1" |
        awk -F: '$1 ~ /^(pub|sub)$/ && $2 != "r" && $12 ~ /s/ { print $7 }' | sort -n | tail -n 1
}
day_before() {
    date -u -d "@$(($1 - 86400))" +%F
}

a=$(new_key "A, for two years" ed25519 2y)
b=$(new_key --subkey "B, for three years" ed25519 3y)
# C's primary key certifies for four years; its one signing subkey, for one.
c=$(new_key --subkey "C, signing for one year" ed25519 4y)
gpg_run_home --quick-set-expire "$c" 1y '*'
gpg_run_home --quick-set-expire "$c" 4y
# D's primary key certifies for four years; of its two signing subkeys,
# the one for three years is revoked, and the one for one year signs.
d=$(new_key --subkey "D, a subkey revoked" ed25519 4y)
gpg_run_home --quick-set-expire "$d" 3y '*'
gpg_run_home --passphrase '' --quick-add-key "$d" ed25519 sign 1y 2>/dev/null
revoked=$(gpg_run_home --with-colons --list-keys "$d" | awk -F: '$1 == "fpr" { n++ } $1 == "fpr" && n == 2 { print $10 }')
printf 'y\n0\n\ny\n' | gpg_run_home --command-fd 0 --status-fd 2 --edit-key "$d" "key $revoked" revkey save 2>/dev/null ||
    { echo "gpg cannot revoke the subkey $revoked of D."; exit 1; }
[ "$(signs_until "$d")" -lt "$(date -d '+2 years' +%s)" ] || { echo "D's revoked subkey is still listed as signing."; exit 1; }
for keys in "$a $b" "$b $a" "$b $c" "$c $b" "$a $d" "$d $a"; do
    # shellcheck disable=SC2086 # one word a key
    gpg_run_home --export $keys >"$work/keyring.gpg"
    first=$(for key in $keys; do signs_until "$key"; done | sort -n | head -n 1)
    [ "$(last_valid_day "$work/keyring.gpg")" = "$(day_before "$first")" ] ||
        fail "The keyring of $keys is said to sign until $(last_valid_day "$work/keyring.gpg"), not $(day_before "$first")."
done

# Keys as RELEASING.md has them, a primary that certifies and a subkey that
# signs: too weak for Debian 13's apt when either is, the subkey, or the
# signature that binds it, or the primary's self-signature; each case the
# subkey's algorithm, the options of the primary's making and of the
# subkey's (separated by commas), and whether it is too weak.
while read -r name algorithm primary_options subkey_options weak; do
    primary_options=$(echo "$primary_options" | sed 's/^-$//' | tr , ' ')
    subkey_options=$(echo "$subkey_options" | sed 's/^-$//' | tr , ' ')
    # shellcheck disable=SC2086 # an option a word
    gpg_run_home $primary_options --passphrase '' --quick-gen-key "$name" ed25519 cert 2y 2>/dev/null &&
        fingerprint=$(gpg_run_home --with-colons --list-keys "=$name" | awk -F: '$1 == "fpr" { print $10; exit }') &&
        gpg_run_home $subkey_options --passphrase '' --quick-add-key "$fingerprint" "$algorithm" sign 2y 2>/dev/null ||
        { echo "gpg cannot make the key $name in $key_home."; exit 1; }
    gpg_run_home --export "$fingerprint" >"$work/$name.gpg"
    said=$(too_weak "$work/$name.gpg")
    case $weak:$said in
    yes: | no:?*) fail "The key $name is said to be ${said:-strong enough}." ;;
    esac
done <<KEYS
strong ed25519 - - no
rsa2048-subkey rsa2048 - - yes
rsa3072-subkey rsa3072 - - no
sha1-binding rsa3072 - --allow-weak-key-signatures,--cert-digest-algo=SHA1 yes
sha1-primary ed25519 --cert-digest-algo=SHA1 - yes
sha224-binding ed25519 - --cert-digest-algo=SHA224 yes
sha224-primary ed25519 --cert-digest-algo=SHA224 - yes
sha384-binding ed25519 - --cert-digest-algo=SHA384 no
KEYS

# repository DIR VERSION KEYRING REMOVED: a repository of one keyring
# package, as a release publishes it, with those keyrings.
repository() {
    local package="$work/package"
    rm -rf "$package" && mkdir -p "$package/DEBIAN" "$package/usr/share/keyrings" "$1/pool" "$1/${index%/*}"
    printf 'Package: bitfacts-archive-keyring\nVersion: %s\nArchitecture: all\nMaintainer: keys <keys@invalid>\nDescription: keys\n' \
        "$2" >"$package/DEBIAN/control"
    cp "$3" "$package/usr/share/keyrings/bitfacts-archive-keyring.gpg"
    [ ! -s "$4" ] || cp "$4" "$package/usr/share/keyrings/bitfacts-archive-removed-keys.gpg"
    dpkg-deb --root-owner-group --build "$package" "$1/pool/keyring_$2_all.deb" >/dev/null
    printf 'Package: bitfacts-archive-keyring\nVersion: %s\nFilename: pool/keyring_%s_all.deb\n' "$2" "$2" >"$1/$index"
}

# Four changes of key: K1; K1 and K2; K2; K2 and K3; ... K5.
k1=$(new_key K1)
k2=$(new_key K2)
k3=$(new_key K3)
k4=$(new_key K4)
k5=$(new_key K5)
previous='' used='' step=0
# shellcheck disable=SC2086 # a fingerprint a word
for keys in "$k1" "$k1 $k2" "$k2" "$k2 $k3" "$k3" "$k3 $k4" "$k4" "$k4 $k5" "$k5"; do
    step=$((step + 1))
    retired_keyring "$previous" "$keys" "$work/retired.gpg"
    used=$(printf '%s\n' $used $keys | sort -u)
    expected=$(printf '%s\n' $used | grep -vxF "$(printf '%s\n' $keys)" || true)
    [ "$(fingerprints "$work/retired.gpg" | sort)" = "$expected" ] ||
        fail "Release $step, signed by $keys, retires $(fingerprints "$work/retired.gpg" | paste -sd' '), not $(printf '%s\n' $expected | paste -sd' ')."
    # shellcheck disable=SC2086 # one word a key
    gpg_run_home --export $keys >"$work/keyring.gpg"
    previous=$work/repository.$step
    repository "$previous" "0.$step" "$work/keyring.gpg" "$work/retired.gpg"
done
exit "$status"

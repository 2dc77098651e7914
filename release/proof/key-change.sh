# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: a client through the change of key, and one
# set up by hand.

# The README's command that moves a client that added the repository by
# hand to the packages that add it, and the one that checks what a retired
# key signed.
move_to_packages="$first_install && rm /etc/apt/keyrings/bitfacts-archive-keyring\\.gpg"
check_retired='gpgv --keyring /usr/share/keyrings/bitfacts-archive-keyring\.gpg --keyring /usr/share/keyrings/bitfacts-archive-removed-keys\.gpg SHA256SUMS\.sig SHA256SUMS'

# check_key_change: a client set up by hand moves to the packages that add
# the repository, and a client goes through the change of key. Both move
# what the server publishes at the address that the proof's source
# packages name: one client at a time. A rehearsal's clients go through the
# change of key that the rehearsal makes, if it makes one, and not through
# the proof's own, which the release it rehearses took them through with
# the same steps.
check_key_change() {
    (
        flock 8
        try_hand_copied
        try_key_change
    ) 8>"$proof/rotation.lock"
}

# publish STEP: serves the repository of that step of the change of key at
# the address that the proof's source packages name. http.server answers
# apt's If-Modified-Since by the files' times, to the second: the step's
# are made newer than what apt fetched before.
publish() {
    sleep 1
    find "$proof/rotation-$1" -exec touch {} +
    ln -sfn "rotation-$1" "$proof/rotation"
}

# try_hand_copied: a client that added the repository by hand, as the README
# once said, moves to the packages that add it with the README's one
# command, without a question from dpkg and without a word from apt.
try_hand_copied() {
    publish a
    cp "$proof/keys-a.gpg" "$root/etc/apt/keyrings/bitfacts-archive-keyring.gpg"
    sources "http://127.0.0.1:$port/rotation/" | sed 's|/usr/share/keyrings/|/etc/apt/keyrings/|' \
        >"$root/etc/apt/sources.list.d/bitfacts.sources"
    update
    apt_get install -y --no-install-recommends bitfacts
    installed "$(rotation_version 1)"
    run_readme "$move_to_packages" /tmp/rotation "$(rotation_version 1)"
    [ ! -e "$root/etc/apt/keyrings/bitfacts-archive-keyring.gpg" ] ||
        { echo "The README's move to the packages leaves the key copied by hand on $release." >&2; return 1; }
    update
    echo "On $release, a client that added the repository by hand moves to the keyring and source packages in one command, silently."
    apt_get purge -y bitfacts bitfacts-apt-source bitfacts-archive-keyring
    rm -f "$root/etc/apt/sources.list.d/bitfacts.sources.dpkg-old"
}

# try_key_change: a client set up from the packages of (a) goes through (b)
# and (c) with apt-get update and upgrade alone, and refuses (d).
try_key_change() {
    publish a
    run_readme "$first_install" /tmp/rotation "$(rotation_version 1)"
    update
    apt_get install -y --no-install-recommends bitfacts
    installed "$(rotation_version 1)"
    keyring_holds "$key_a"
    for step in b:2:"$key_a $key_b" c:3:"$key_b"; do
        publish "${step%%:*}"
        update
        apt_get upgrade -y
        step=${step#*:}
        installed "$(rotation_version "${step%%:*}")"
        installed "$(rotation_version "${step%%:*}")" bitfacts-archive-keyring
        # shellcheck disable=SC2086 # one word a key
        keyring_holds ${step#*:}
    done
    [ "$(signing_end "$root/usr/share/keyrings/bitfacts-archive-keyring.gpg")" = "$(signing_end "$proof/keys-b.gpg")" ] ||
        { echo "The keyring on $release does not carry the extended expiry of key B." >&2; return 1; }
    # A, retired, still checks what it signed, as the README says; apt
    # trusts it no more.
    [ "$(fingerprints "$root/usr/share/keyrings/bitfacts-archive-removed-keys.gpg")" = "$key_a" ] ||
        { echo "The retired keys on $release are not key A alone." >&2; return 1; }
    cp "$proof/release-a/SHA256SUMS" "$proof/release-a/SHA256SUMS.sig" "$root/tmp/"
    run_readme "$check_retired" /tmp "$version"
    publish a
    in_root root /tmp "apt-get update >/tmp/apt.out 2>&1" || true
    grep -qE 'NO_PUBKEY|Missing key' "$root/tmp/apt.out" ||
        { echo "apt on $release takes the repository signed by the retired key A:" >&2; cat "$root/tmp/apt.out" >&2; return 1; }
    publish d
    in_root root /tmp "apt-get update >/tmp/apt.out 2>&1" || true
    grep -qE 'NO_PUBKEY|Missing key' "$root/tmp/apt.out" ||
        { echo "apt on $release takes the repository signed by a third key:" >&2; cat "$root/tmp/apt.out" >&2; return 1; }
    echo "On $release, a client set up from the packages of a release signed by key A upgrades, without a word, through a release signed by A and B and one signed by B, whose extended expiry it gets; it checks what A signed with the retired keys that it now holds, and refuses a repository signed by A alone, or by a third key."
}

rotation_version() {
    echo "$version~rotation$1"
}

# rotation_step NUMBER KEYRING KEYS PREVIOUS TRUSTED: the repository of step
# NUMBER of the change of key, rotation-a, -b or -c, signed with KEYS, with
# the repository PREVIOUS (none if empty) as the previous one, checked
# against the keyring TRUSTED; its keyring package carries keys-KEYRING.gpg,
# and the keys that PREVIOUS trusted or had retired and KEYS do not hold.
rotation_step() {
    local version_of_step
    version_of_step=$(rotation_version "$1")
    repack "$dist/$deb" "$version_of_step"
    retired_keyring "${4:+$proof/$4}" "$3" "$proof/retired-$1.gpg"
    apt_source_packages "" "$proof/packages-$version_of_step" "$proof/keys-$2.gpg" "$proof/rotation.sources" \
        "$proof/packages-$version_of_step/bitfacts_${version_of_step}_amd64.deb" "$proof/retired-$1.gpg"
    repository "" "$proof/rotation-$(echo "$1" | tr 123 abc)" "$3" "${4:+$proof/$4}" "${5:+$proof/$5.gpg}" \
        "$proof/packages-$version_of_step"/*.deb
}

# prepare_rotation: the repositories of the change of key, each made as the
# release command makes a release's, with the packages of bitfacts, of its
# keyring and of its source, repacked under a version for each step: (a)
# signed by A, (b) with A's as the previous repository, signed by A and B,
# (c) with B's, signed by B's signing subkey, whose expiry and its primary
# key's were extended meanwhile; and (d), that of (c) signed by a third key.
prepare_rotation() {
    local step version_of_step
    key_a=$(make_key "bitfacts proof key A")
    # As releasers hold their keys: a primary key that certifies alone, and
    # a subkey that signs.
    key_b=$(make_key --subkey "bitfacts proof key B")
    key_c=$(make_key "bitfacts proof key C, which no release names")
    export_keyring "$key_a" "$proof/keys-a"
    export_keyring "$key_a $key_b" "$proof/keys-ab"
    gpg_run_home --quick-set-expire "$key_b" 3y
    gpg_run_home --quick-set-expire "$key_b" 3y '*'
    export_keyring "$key_b" "$proof/keys-b"
    (umask 077 && gpg_run_home --export-secret-keys "$key_b" >"$proof/b.key")
    sources "http://127.0.0.1:$port/rotation/" >"$proof/rotation.sources"
    # Each step's keyring package is made as a release makes it: with the
    # keys that the step before it trusted and its own no longer hold.
    rotation_step 1 a "$key_a" "" ""
    rotation_step 2 ab "$key_a $key_b" rotation-a keys-a
    rotation_step 3 b "$key_b" rotation-b keys-b
    # What (a) published, for checking once its key is retired.
    mkdir -p "$proof/release-a"
    (cd "$proof/rotation-a/pool/main/b/bitfacts" && sha256sum ./*.deb) >"$proof/release-a/SHA256SUMS"
    sign "$key_a" binary "$proof/release-a/SHA256SUMS" "$proof/release-a/SHA256SUMS.sig"
    # (b) carries a signature by each key, for clients that hold either.
    repository_signed_by "$key_a $key_b" "$proof/keys-ab.gpg" "$proof/rotation-b"
    cp -r "$proof/rotation-c" "$proof/rotation-d"
    sign_repository "$key_c" "$proof/rotation-d"
}

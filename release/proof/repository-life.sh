# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: how long installed clients take the
# repository, as its keys expire.

# check_repository_life: apt takes the repository without a word the day
# before the last day on which its keys all sign, as the release reckons it;
# once its key has expired, Debian 12's refuses it, in the words that it
# prints here, and Debian 13's takes it as it was signed.
# gpg moves the keys' clocks, not apt's: libfaketime hangs Debian 13's sqv,
# and Debian 12's gpgv fails under it in apt's hands.
check_repository_life() {
    local signed_by
    signed_by=$(grep '^Signed-By:' "$root/etc/apt/sources.list.d/bitfacts.sources")
    cp "$proof/life.gpg" "$root/tmp/life.gpg"
    use_repository life-lasting
    sed -i 's|^Signed-By: .*|Signed-By: /tmp/life.gpg|' "$root/etc/apt/sources.list.d/bitfacts.sources"
    update
    use_repository life-expired
    sed -i 's|^Signed-By: .*|Signed-By: /tmp/life.gpg|' "$root/etc/apt/sources.list.d/bitfacts.sources"
    if [ "$release" = bookworm ]; then
        in_root root /tmp "apt-get update >/tmp/apt.out 2>&1" || true
        grep -q 'EXPKEYSIG' "$root/tmp/apt.out" || {
            echo "apt on $release takes a repository whose key has expired:" >&2
            cat "$root/tmp/apt.out" >&2
            return 1
        }
        echo "On $release, apt takes a repository without a word the day before its keys' last day, $life_day, and refuses it once its key has expired: $(grep -oE 'EXPKEYSIG [0-9A-F]+' "$root/tmp/apt.out" | head -n 1)."
    else
        # sqv takes a signature that was made while its key was valid.
        update
        echo "On $release, apt takes a repository without a word the day before its keys' last day, $life_day, and still takes it as it was signed once its key has expired."
    fi
    use_repository published
    sed -i "s|^Signed-By: .*|$signed_by|" "$root/etc/apt/sources.list.d/bitfacts.sources"
    update
}

# prepare_life: two copies of the release's repository for the proof of its
# life: life-lasting, signed by a key whose last day, as the release reckons
# it, is tomorrow; and life-expired, signed by one that expired a week ago,
# as it signed it while it was valid. Their keys are in life.gpg.
prepare_life() {
    local lasting expired signed_at
    lasting=$(make_key "bitfacts proof key that lasts two days" ed25519 2d)
    signed_at=$(date -u -d '10 days ago' +%Y%m%dT%H%M%S)
    expired=$(make_key "bitfacts proof key that expired a week ago" ed25519 3d --faked-system-time "$signed_at")
    export_keyring "$lasting $expired" "$proof/life"
    life_day=$(last_valid_day "$proof/life.gpg" "$lasting")
    [ "$life_day" = "$(date -u -d tomorrow +%F)" ] ||
        { echo "A key that expires in two days lasts until $life_day, as the release reckons it, not tomorrow." >&2; return 1; }
    cp -r "$dist/apt" "$proof/life-lasting"
    sign_repository "$lasting" "$proof/life-lasting"
    cp -r "$dist/apt" "$proof/life-expired"
    signed_at=$(date -u -d '8 days ago' +%Y%m%dT%H%M%S)
    rm -f "$proof/life-expired/dists/stable/InRelease" "$proof/life-expired/dists/stable/Release.gpg"
    # gpg warns of the faked time on every run: its words are shown only
    # when it fails.
    {
        gpg_run_home --faked-system-time "$signed_at" --local-user "$expired" --digest-algo SHA512 \
            --output "$proof/life-expired/dists/stable/InRelease" --clearsign "$proof/life-expired/dists/stable/Release" &&
            gpg_run_home --faked-system-time "$signed_at" --local-user "$expired" --digest-algo SHA512 \
                --output "$proof/life-expired/dists/stable/Release.gpg" --armor --detach-sign \
                "$proof/life-expired/dists/stable/Release"
    } 2>"$proof/faked-time.err" || {
        cat "$proof/faked-time.err" >&2
        return 1
    }
}

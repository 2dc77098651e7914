# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Sourced by release.sh, after debian-root.sh and release-key.sh: proves a
# release in build/dist where users take it, on fresh Debian roots, with the
# repositories in $proof: release (the one published), upgrade (with an
# earlier version in it), and altered copies of release that apt must
# refuse; and that the release command refuses bad input.
#
#   prepare_proof       makes those repositories, while the build root stands
#   serve               serves $proof over HTTP, on 127.0.0.1 only
#   try_release RELEASE checks the signed sums and adds the repository on a
#                       fresh RELEASE root as a user would, refuses each
#                       altered copy, installs, runs and upgrades
#   stop_serving
#   try_refusals        runs the release command on bad input

# What apt says when it refuses each altered copy (a pattern for grep -E):
# an altered file is refused for its size or for its hash, and gpgv, on
# Debian 12, and sqv, on 13, name a missing key differently.
refusals="packages:Hash Sum mismatch|unexpected size
deb:Hash Sum mismatch|unexpected size
foreign-key:NO_PUBKEY|Missing key
unsigned:is not signed"

serve() {
    # Not holding the lock on the apt cache (fd 9) that the roots take turns at.
    python3 -u -m http.server --bind 127.0.0.1 --directory "$proof" 0 >"$proof.server" 2>&1 9>&- &
    server=$!
    for attempt in $(seq 50); do
        port=$(sed -n 's/^Serving HTTP on 127.0.0.1 port \([0-9]*\).*/\1/p' "$proof.server")
        [ -z "$port" ] || return 0
        sleep 0.2
    done
    echo "The HTTP server for the proof did not start:" >&2
    cat "$proof.server" >&2
    return 1
}

stop_serving() {
    [ -z "${server:-}" ] || kill "$server" 2>/dev/null || true
    server=
    rm -f "$proof.server"
}

# use_repository NAME: points the root's apt at the repository NAME, with the
# bitfacts.sources of the release and its address.
use_repository() {
    sed "s|^URIs: .*|URIs: http://127.0.0.1:$port/$1/|" "$dist/bitfacts.sources" \
        >"$root/etc/apt/sources.list.d/bitfacts.sources"
}

# check_sums: gpgv and sqv take the signature of SHA256SUMS and refuse it for
# a copy with one byte changed, and sha256sum checks the files.
check_sums() {
    in_root root /tmp/dist "sed '1s/^./X/' SHA256SUMS >/tmp/SHA256SUMS.altered" || return 1
    for verifier in gpgv sqv; do
        in_root root /tmp/dist "$verifier --keyring ./bitfacts-archive-keyring.gpg SHA256SUMS.sig SHA256SUMS" \
            >/dev/null 2>&1 || { echo "$verifier refuses the signature of SHA256SUMS on $release." >&2; return 1; }
        ! in_root root /tmp/dist "$verifier --keyring ./bitfacts-archive-keyring.gpg SHA256SUMS.sig /tmp/SHA256SUMS.altered" \
            >/dev/null 2>&1 || { echo "$verifier takes the signature of SHA256SUMS for an altered copy on $release." >&2; return 1; }
    done
    in_root root /tmp/dist "sha256sum --quiet -c SHA256SUMS" || return 1
}

# refuse CASE MESSAGE: apt refuses to install from the altered copy CASE,
# saying MESSAGE, and nothing is installed.
refuse() {
    use_repository "$1"
    if in_root root /tmp "{ apt-get update && apt-get install -y --no-install-recommends bitfacts; } >/tmp/apt.out 2>&1"; then
        echo "apt installs bitfacts from the repository altered so: $1, on $release." >&2
        return 1
    fi
    grep -qE "$2" "$root/tmp/apt.out" || {
        echo "apt refuses the repository altered so: $1, on $release, but does not say \"$2\":" >&2
        cat "$root/tmp/apt.out" >&2
        return 1
    }
    ! in_root root /tmp "dpkg-query -W bitfacts >/dev/null 2>&1" ||
        { echo "bitfacts is installed after apt refused the repository altered so: $1." >&2; return 1; }
}

# update: apt-get update, which must say nothing amiss; and on Debian 13,
# apt --audit update, which must say nothing of our source.
update() {
    in_root root /tmp "apt-get update >/tmp/apt.out 2>&1" &&
        ! grep -E '^(W|E|N|Warning|Error|Notice):' "$root/tmp/apt.out" >&2 || {
        echo "apt-get update on $release is not silent about the repository:" >&2
        cat "$root/tmp/apt.out" >&2
        return 1
    }
    [ "$release" = bookworm ] && return 0
    in_root root /tmp "apt --audit update >/tmp/apt.out 2>&1" &&
        ! grep -E "^(W|E|N|Warning|Error|Notice|Audit):.*(127\\.0\\.0\\.1|bitfacts)" "$root/tmp/apt.out" >&2 ||
        { echo "apt --audit update on $release has this to say of the repository:" >&2; cat "$root/tmp/apt.out" >&2; return 1; }
}

installed() {
    [ "$(in_root root /tmp "dpkg-query -W -f '\${Version}' bitfacts")" = "$1" ] ||
        { echo "bitfacts $1 is not what is installed on $release." >&2; return 1; }
}

# run_programs: both programs, from /usr/bin and from the unpacked .tar.gz.
run_programs() {
    for program in /usr/bin/ones_tally /usr/bin/impar /tmp/tgz/bin/ones_tally /tmp/tgz/bin/impar; do
        case $program in
        */ones_tally) expected='3\n3' ;;
        *) expected=Impar ;;
        esac
        in_root root /tmp "$program >/tmp/out 2>/tmp/err" ||
            { echo "$program failed on $release." >&2; return 1; }
        printf "$expected" | cmp -s - "$root/tmp/out" && [ ! -s "$root/tmp/err" ] ||
            { echo "$program wrote what it should not on $release:" >&2; cat "$root/tmp/out" "$root/tmp/err" >&2; return 1; }
    done
}

try_release() {
    release=$1
    make_root "$release" --include=lintian,gpgv,sqv
    mkdir -p "$root/tmp/dist" "$root/tmp/tgz" "$root/etc/apt/keyrings"
    find "$dist" -maxdepth 1 -type f -exec cp {} "$root/tmp/dist/" \;
    tar -xzf "$dist/$binaries" -C "$root/tmp/tgz" --strip-components=1
    check_sums
    echo "On $release, gpgv and sqv take the signed SHA256SUMS, and refuse it altered."
    cp "$dist/bitfacts-archive-keyring.gpg" "$root/etc/apt/keyrings/"
    printf '%s\n' "$refusals" | while IFS=: read -r case message; do
        refuse "$case" "$message" || exit 1
    done
    echo "On $release, apt refuses the repository with Packages altered, with the .deb altered, signed by another key, and unsigned."
    use_repository release
    update
    in_root root /tmp "apt-get install -y --no-install-recommends bitfacts >/tmp/apt.out 2>&1" ||
        { cat "$root/tmp/apt.out" >&2; return 1; }
    installed "$version"
    run_programs
    # The tags go to standard output; standard error has lintian's word on
    # running as root.
    tags=$(in_root root /tmp/dist "lintian -I --no-override $deb 2>/dev/null")
    [ -z "$tags" ] || { echo "lintian on $release says of $deb:" >&2; echo "$tags" >&2; return 1; }
    echo "On $release, apt adds the repository without a word and installs bitfacts from it, both programs work, installed and from the .tar.gz, and lintian finds nothing to say."
    in_root root /tmp "apt-get purge -y bitfacts >/tmp/apt.out 2>&1"
    use_repository upgrade
    update
    in_root root /tmp "apt-get install -y --no-install-recommends bitfacts=$earlier >/tmp/apt.out 2>&1" ||
        { cat "$root/tmp/apt.out" >&2; return 1; }
    installed "$earlier"
    in_root root /tmp "apt-get upgrade -y >/tmp/apt.out 2>&1" || { cat "$root/tmp/apt.out" >&2; return 1; }
    installed "$version"
    run_programs
    echo "On $release, apt upgrades bitfacts $earlier to $version."
    remove_root
}

# prepare_proof: in $proof, the repositories that the proof serves: the
# release's; one with an earlier version in it as well, to upgrade from:
# the release's, when the previous repository had one, and otherwise one
# made with the repository of such a version as the previous one; and
# altered copies of the release's.
prepare_proof() {
    proof=$(mktemp -d "$PWD/build/release-proof.XXXXXX")
    cp -r "$dist/apt" "$proof/release"
    earlier=
    if [ -n "$previous" ]; then
        earlier=$(awk '/^Version:/ { print $2 }' "$previous/$index" | while read -r other; do
            ! dpkg --compare-versions "$other" lt "$version" || echo "$other"
        done | sort -V | tail -n 1)
    fi
    if [ -n "$earlier" ]; then
        cp -r "$dist/apt" "$proof/upgrade"
    else
        # The same .deb, under a lower version.
        earlier=$version~earlier
        dpkg-deb --raw-extract "$dist/$deb" "$proof/repack"
        sed -i "s/^Version: .*/Version: $earlier/" "$proof/repack/DEBIAN/control"
        dpkg-deb --root-owner-group --build "$proof/repack" "$proof/bitfacts_${earlier}_amd64.deb" >/dev/null
        repository "$proof/earlier" "$proof/bitfacts_${earlier}_amd64.deb"
        repository "$proof/upgrade" "$dist/$deb" "$proof/earlier" "$key_home/release.gpg"
    fi
    for case in deb foreign-key unsigned; do
        cp -r "$dist/apt" "$proof/$case"
    done
    # Packages altered, and recompressed under the names that InRelease
    # gives, in the build root, which has xz.
    cp -r "$dist/apt" "$root/build/altered"
    in_root root /build/altered/dists/stable/main/binary-amd64 "
        old=\$(sha256sum Packages Packages.xz | cut -d' ' -f1) &&
        sed -i 's/^Description: .*/Description: not what was signed/' Packages &&
        xz -9 --keep --force Packages &&
        set -- \$old && cp Packages by-hash/SHA256/\$1 && cp Packages.xz by-hash/SHA256/\$2"
    cp -r "$root/build/altered" "$proof/packages"
    # One byte of the .deb changed, its size kept.
    altered=$proof/deb/pool/main/b/bitfacts/$deb
    printf X | dd of="$altered" bs=1 seek=$(($(stat -c %s "$altered") - 1)) conv=notrunc status=none
    foreign=$(make_key "not the bitfacts release key")
    for mode in clear:InRelease armored:Release.gpg; do
        sign "$foreign" "${mode%%:*}" "$proof/foreign-key/dists/stable/Release" "$proof/foreign-key/dists/stable/${mode#*:}"
    done
    rm "$proof/unsigned/dists/stable/InRelease" "$proof/unsigned/dists/stable/Release.gpg"
}

# try_refusals: the release command refuses, in one line, a key too weak for
# Debian 13's apt, a key file it cannot read, and a previous repository
# that is not ours; and leaves build/dist as it was.
try_refusals() {
    sums=$(cd "$dist" && find . -type f | LC_ALL=C sort | xargs sha256sum)
    ours_key=$key
    if [ -z "$ours_key" ]; then
        ours_key=$proof/release.key
        gpg_quiet --export-secret-keys "$release_key" >"$ours_key"
    fi
    rsa2048=$(make_key "weak: RSA 2048" rsa2048)
    sha1=$(make_key "weak: SHA-1 self-signature" ed25519 --cert-digest-algo SHA1)
    gpg_quiet --export-secret-keys "$rsa2048" >"$proof/rsa2048.key"
    gpg_quiet --export-secret-keys "$sha1" >"$proof/sha1.key"
    for attempt in "--key $proof/rsa2048.key:too weak" "--key $proof/sha1.key:too weak" \
        "--key $proof/no-such.key:cannot be read" "--key $ours_key --previous $proof/foreign-key:not a repository of ours"; do
        # shellcheck disable=SC2086 # the option and its value, one word each
        if sh scripts/release.sh ${attempt%%:*} >"$proof/refusal.out" 2>"$proof/refusal.err"; then
            echo "release.sh ${attempt%%:*} does not refuse." >&2
            exit 1
        fi
        [ "$(grep -c . "$proof/refusal.err")" = 1 ] && grep -q "${attempt#*:}" "$proof/refusal.err" || {
            echo "release.sh ${attempt%%:*} does not refuse in one line that says \"${attempt#*:}\":" >&2
            cat "$proof/refusal.err" >&2
            exit 1
        }
    done
    [ "$(cd "$dist" && find . -type f | LC_ALL=C sort | xargs sha256sum)" = "$sums" ] ||
        { echo "A refused run changed build/dist." >&2; exit 1; }
    echo "release.sh refuses, in one line each, a weak RSA key, a key with a SHA-1 self-signature, a key it cannot read, and a repository signed by another key as the previous one."
}

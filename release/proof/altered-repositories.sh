# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the copies of the repository that apt must
# refuse.

# Each altered copy, what it is, and what apt says when it refuses it (a
# pattern for grep -E): an altered file is refused for its size or for its
# hash, and gpgv, on Debian 12, and sqv, on 13, name a missing key
# differently.
refusals="packages:with Packages altered:Hash Sum mismatch|unexpected size
deb:with the .deb altered:Hash Sum mismatch|unexpected size
foreign-key:signed by another key:NO_PUBKEY|Missing key
unsigned:unsigned:is not signed"

# apt_refuses CASE MESSAGE: apt refuses to install from the altered copy CASE,
# saying MESSAGE, and nothing is installed.
apt_refuses() {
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

# check_altered_repositories: apt refuses each altered copy, and says which
# it refused.
check_altered_repositories() {
    local refused
    refused=$(printf '%s\n' "$refusals" | while IFS=: read -r case what message; do
        apt_refuses "$case" "$message" >&2 || exit 1
        printf '%s, ' "$what"
    done) || return 1
    echo "On $release, apt refuses the repository ${refused%, }."
}

# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the downloads and their signed sums, as the
# README has users take them.

# check_downloads: a user downloads the release with each of the README's
# commands, from the address its Download section names (here, the proof's
# server), and gets what it published; gpgv and sqv, run as the README runs
# them, take the signature of SHA256SUMS and refuse it for a copy with one
# byte changed; sha256sum checks the files; and gpg shows the keys whose
# fingerprints the announcement gives.
check_downloads() {
    local site downloads verifier command
    site=$(readme_command 'site=.*') || return 1
    downloads=$(sed -n 's/^    //p' README.md | grep -x 'wget .*') ||
        { echo "The README gives no download with wget." >&2; return 1; }
    mkdir -p "$root/tmp/download"
    in_root root /tmp/download "{ set -e; site=http://127.0.0.1:$site_port
$downloads
} >/tmp/wget.out 2>&1" || {
        echo "The README's download, from the proof's server in place of ${site#site=}, fails on $release:" >&2
        cat "$root/tmp/wget.out" >&2
        return 1
    }
    for file in "$root/tmp/download/"*; do
        cmp -s "$file" "$dist/${file##*/}" || { echo "The README's download gives another ${file##*/}." >&2; return 1; }
    done
    in_root root /tmp/dist "sed '1s/^./X/' SHA256SUMS >/tmp/SHA256SUMS.altered" || return 1
    for verifier in gpgv sqv; do
        command=$(readme_command "$verifier --keyring .* SHA256SUMS\.sig SHA256SUMS") || return 1
        in_root root /tmp/download "$command" >/dev/null 2>&1 ||
            { echo "The README's \"$command\" refuses the signature of SHA256SUMS on $release." >&2; return 1; }
        ! in_root root /tmp/download "${command% SHA256SUMS} /tmp/SHA256SUMS.altered" >/dev/null 2>&1 ||
            { echo "The README's \"$command\" takes the signature of SHA256SUMS for an altered copy on $release." >&2; return 1; }
    done
    command=$(readme_command 'sha256sum --ignore-missing -c SHA256SUMS') || return 1
    in_root root /tmp/download "$command" >/dev/null || return 1
    in_root root /tmp/dist "sha256sum --quiet -c SHA256SUMS" || return 1
    command=$(readme_command 'gpg --show-keys bitfacts-archive-keyring\.gpg') || return 1
    for fingerprint in $(fingerprints "$dist/bitfacts-archive-keyring.gpg"); do
        in_root root /tmp/download "$command" 2>/dev/null | tr -d ' ' | grep -qx "$fingerprint" ||
            { echo "The README's \"$command\" does not show the release key $fingerprint on $release." >&2; return 1; }
    done
    # What the release's page links is there, each version's source package
    # among it.
    mkdir -p "$root/tmp/page"
    in_root root /tmp/page "wget -q -O index.html http://127.0.0.1:$site_port/ &&
        sed -n 's/.*<a href=\"\\([^\"]*\\)\">.*/\\1/p' index.html >links && [ -s links ] &&
        while read -r link; do wget -q --spider http://127.0.0.1:$site_port/\$link || echo \$link; done <links >missing &&
        [ ! -s missing ]" >/dev/null 2>&1 || {
        cat "$root/tmp/page/missing" >&2 2>/dev/null
        echo "The release's page on $release links files that are not there, as above, or none." >&2
        return 1
    }
    echo "On $release, the README's commands download the release, gpgv and sqv take the signed SHA256SUMS, and refuse it altered, gpg shows the release keys, and each file that the release's page links is there: $(grep -c '<a href' "$root/tmp/page/index.html") of them."
}

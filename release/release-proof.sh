# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release.sh, after debian-root.sh and release-key.sh: proves a
# release in build/dist where users take it, on fresh Debian roots, with the
# repositories in $proof: release (the one published), upgrade (with an
# earlier version in it), altered copies of release that apt must refuse,
# and rotation-a to -d, three releases of repacked versions through a change
# of key, (a) signed by key A, (b) by A and B, (c) by B, and (d) that of (c)
# signed by a third key; and that the release command refuses bad input.
#
#   prepare_proof       checks what build/dist publishes against what the
#                       README promises, publishes it as RELEASING.md says
#                       into a folder that a web server running as nobody
#                       serves, serves $proof over HTTP, both on 127.0.0.1
#                       only, and makes those repositories, while the build
#                       root stands
#   try_release RELEASE checks the signed sums and adds the repository on a
#                       fresh RELEASE root as a user would, refuses each
#                       altered copy, installs, runs and upgrades; and,
#                       unless it rehearses (no_tests), takes a client
#                       through the change of key, and one set up by hand
#                       to the packages that add the repository; clients of
#                       other releases may run side by side
#   stop_serving
#   try_refusals        runs the release command on bad input
#
# It reads the release's facts (facts.sh), the key that release-key.sh holds
# (key_home, release_key, release_keys) and the build root of debian-root.sh
# (root), and makes its repositories with release.sh's repository and
# sign_repository.

# What apt says when it refuses each altered copy (a pattern for grep -E):
# an altered file is refused for its size or for its hash, and gpgv, on
# Debian 12, and sqv, on 13, name a missing key differently.
refusals="packages:Hash Sum mismatch|unexpected size
deb:Hash Sum mismatch|unexpected size
foreign-key:NO_PUBKEY|Missing key
unsigned:is not signed"

# http_server DIR LOG [USER]: serves DIR over HTTP on 127.0.0.1, as USER
# (root if none), with its log in LOG, and prints its process and port. As
# web servers do, it lists no folder, so that what finds a file finds it by
# the release's own page.
http_server() {
    local pid port
    # The log is there before the server writes to it, which it may do only
    # once this has begun to read it.
    : >"$2"
    # Not holding the lock on the apt cache (fd 9) that a root holds.
    ${3:+setpriv --reuid="$3" --regid=nogroup --clear-groups} /usr/bin/python3 -u -c '
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    def list_directory(self, path):
        self.send_error(403, "No listing")
http.server.test(functools.partial(Handler, directory=sys.argv[1]), port=0, bind="127.0.0.1")' "$1" \
        >>"$2" 2>&1 9>&- &
    pid=$!
    # A minute, as on a busy CPU.
    for _ in $(seq 300); do
        port=$(sed -n 's/^Serving HTTP on 127.0.0.1 port \([0-9]*\).*/\1/p' "$2")
        [ -z "$port" ] || { echo "$pid $port"; return 0; }
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    echo "The HTTP server for $1 did not start:" >&2
    cat "$2" >&2
    kill "$pid" 2>/dev/null || true
    return 1
}

# serve: the proof's repositories, at $port.
serve() {
    # shellcheck disable=SC2046 # its process and port, a word each
    set -- $(http_server "$proof" "$proof.server") && [ $# -eq 2 ] || return 1
    server=$1 port=$2
}

# serve_site: build/dist, published as RELEASING.md says, with its rsync
# commands, into a web server's folder, which a server that runs as nobody
# serves at $site_port: users download from it, and apt installs from it.
serve_site() {
    local command
    site_dir=$(mktemp -d "${TMPDIR:-/tmp}/bitfacts-site.XXXXXX")
    chmod 755 "$site_dir"
    sed -n 's/^    \(rsync .*\)/\1/p' RELEASING.md | grep . >"$proof/publish" ||
        { echo "RELEASING.md gives no rsync command that publishes build/dist." >&2; return 1; }
    while IFS= read -r command; do
        sh -c "$(printf '%s\n' "$command" | sed "s| build/dist/| $dist/|g; s| HOST:/srv/bitfacts/| $site_dir/|")" ||
            { echo "RELEASING.md's \"$command\" fails." >&2; return 1; }
    done <"$proof/publish"
    # shellcheck disable=SC2046 # its process and port, a word each
    set -- $(http_server "$site_dir" "$proof.site-server" nobody) && [ $# -eq 2 ] || return 1
    site_server=$1 site_port=$2
}

stop_serving() {
    [ -z "${server:-}" ] || kill "$server" 2>/dev/null || true
    [ -z "${site_server:-}" ] || kill "$site_server" 2>/dev/null || true
    [ -z "${site_dir:-}" ] || rm -rf "$site_dir"
    server='' site_server='' site_dir=''
    rm -f "$proof.server" "$proof.site-server"
}

# use_repository NAME: points the source that bitfacts-apt-source installed
# at the repository NAME, or, for published, at the published one; in a
# rebuild, whose throwaway key the released keyring does not hold, with that
# key.
use_repository() {
    local uri="http://127.0.0.1:$port/$1/"
    [ "$1" != published ] || uri=http://127.0.0.1:$site_port/apt/
    sed -i "s|^URIs: .*|URIs: $uri|" "$root/etc/apt/sources.list.d/bitfacts.sources"
    [ -z "$published" ] || sed -i "s|^Signed-By: .*|Signed-By: /tmp/dist/bitfacts-archive-keyring.gpg|" \
        "$root/etc/apt/sources.list.d/bitfacts.sources"
}

# apt_get ARGUMENTS: apt-get in the root, its output in /tmp/apt.out, and
# shown if it fails. Nothing answers a question: dpkg's about a
# configuration file fails it.
apt_get() {
    in_root root /tmp/dist "apt-get $* </dev/null >/tmp/apt.out 2>&1" ||
        { echo "apt-get $* failed on $release:" >&2; cat "$root/tmp/apt.out" >&2; return 1; }
}

# How apt and dpkg begin a line that says something is amiss, apt 3's worded
# forms too.
amiss='^(W|E|N|Warning|Error|Notice):'

# The README's commands that install the packages adding the repository:
# for a new user, and for one who added it by hand.
first_install='apt-get install \./bitfacts-archive-keyring_[^ ]+ \./bitfacts-apt-source_[^ ]+'
move_to_packages="$first_install && rm /etc/apt/keyrings/bitfacts-archive-keyring\\.gpg"
# And the one that checks what a retired key signed.
check_retired='gpgv --keyring /usr/share/keyrings/bitfacts-archive-keyring\.gpg --keyring /usr/share/keyrings/bitfacts-archive-removed-keys\.gpg SHA256SUMS\.sig SHA256SUMS'

# readme_command PATTERN: the README's command line that the extended
# regular expression PATTERN matches whole.
readme_command() {
    sed -n 's/^    //p' README.md | grep -xE "$1" | head -n 1 | grep . ||
        { echo "The README gives no command that $1 matches." >&2; return 1; }
}

# run_readme PATTERN DIR VERSION [ANSWER]: runs in DIR, in the root, the
# README's command line that PATTERN matches, on the packages of VERSION
# there. It must not fail or warn, nor ask, unless it is a command that asks
# as it should (apt-get purge, before it removes): then ANSWER answers it.
run_readme() {
    local command input='</dev/null'
    command=$(readme_command "$1") || return 1
    command=$(printf '%s\n' "$command" | sed "s/_${version}_/_$3_/g")
    [ -z "${4:-}" ] || input="<<EOF
$4
EOF"
    in_root root "$2" "{ $command; } >/tmp/apt.out 2>&1 $input" ||
        { echo "The README's \"$command\" fails on $release:" >&2; cat "$root/tmp/apt.out" >&2; return 1; }
    ! grep -E "$amiss|Configuration file" "$root/tmp/apt.out" >&2 ||
        { echo "The README's \"$command\" is not silent on $release." >&2; return 1; }
}

# keyring_holds KEY...: the installed keyring holds these keys and no other.
keyring_holds() {
    [ "$(fingerprints "$root/usr/share/keyrings/bitfacts-archive-keyring.gpg" | sort)" = \
        "$(printf '%s\n' "$@" | sort)" ] ||
        { echo "The installed keyring on $release does not hold the keys $*." >&2; return 1; }
}

# signed_by KEYS KEYRING SIGNATURE [FILE]: SIGNATURE (of FILE, if detached)
# carries a good signature by each of KEYS, as KEYRING reads them, and by
# no other key.
signed_by() {
    local signers
    signers=$(gpgv --status-fd 1 --keyring "$2" "$3" ${4:+"$4"} 2>/dev/null | awk '$2 == "VALIDSIG" { print $12 }' | sort)
    # shellcheck disable=SC2086 # one word a key
    [ "$signers" = "$(printf '%s\n' $1 | sort)" ] ||
        { echo "$3 is not signed by each of $1 and by no other key." >&2; return 1; }
}

# repository_signed_by KEYS KEYRING DIR: so are the InRelease and Release.gpg
# of the repository in DIR.
repository_signed_by() {
    signed_by "$1" "$2" "$3/dists/stable/InRelease" &&
        signed_by "$1" "$2" "$3/dists/stable/Release.gpg" "$3/dists/stable/Release"
}

# signed_by_release_keys: what the release keys sign carries a signature by each.
signed_by_release_keys() {
    signed_by "$release_keys" "$dist/bitfacts-archive-keyring.gpg" "$dist/SHA256SUMS.sig" "$dist/SHA256SUMS"
    repository_signed_by "$release_keys" "$dist/bitfacts-archive-keyring.gpg" "$dist/apt"
}

# sums_hold LIST DIR: each line of LIST, "SHA256 SIZE NAME", is the sum and
# the size of the file NAME in DIR.
sums_hold() {
    printf '%s\n' "$1" | while read -r sum size name; do
        [ -f "$2/$name" ] && [ "$(sha256sum <"$2/$name" | cut -d' ' -f1) $(stat -c %s "$2/$name")" = "$sum $size" ] ||
            { echo "$name in $2 is not the file of $sum, $size bytes." >&2; exit 1; }
    done
}

# check_published: what build/dist publishes is what the README promises,
# read from the files themselves, each of which every user may read, as a
# web server reads them. SHA256SUMS names every file below it but
# itself and its signature, each with its own sum; the root's record sums
# every package and names the tools that made them, the .buildinfo and the
# .changes sum what Debian's tools made, with their sizes, and the release
# keys sign the .changes, the .dsc and the source archive, which is the
# source package's upstream tarball; Release and Packages
# carry SHA-256 sums alone, and by-hash/ holds each index that Release lists.
check_published() {
    local beside listed release file signers tools tool
    # Listed here as find lists them, not as the release's writer does, and
    # by name what users fetch.
    beside=$(cd "$dist" && find . -type f | sed 's|^\./||' | grep -vxE 'SHA256SUMS(\.sig)?' | LC_ALL=C sort)
    listed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | LC_ALL=C sort)
    [ "$listed" = "$beside" ] || { echo "SHA256SUMS does not name each file below it, and no other." >&2; return 1; }
    for file in "$deb" "$binaries" "$keyring_deb" "$source_deb" "bitfacts-$version-Windows-x86.zip" \
        "bitfacts-$version-Windows-x86.msi"; do
        printf '%s\n' "$file" "$file.sha256" "$file.spdx.json" "$file.spdx.json.sha256"
    done >"$proof/fetched"
    printf '%s\n' "$source.tar.gz" "bitfacts-$version-Windows-x86-impar.exe.p7s" "bitfacts-$version-Windows-x86.msi.p7s" \
        "$source.tar.gz.asc" "$root_buildinfo" "$buildinfo" "$changes" "$dsc" "$dbgsym_deb" "bitfacts_$debian_version.debian.tar.xz" \
        "bitfacts_$version.orig.tar.gz" "bitfacts_$version.orig.tar.gz.asc" \
        bitfacts-archive-keyring.gpg bitfacts-archive-keyring.asc \
        repository-valid-until.txt timestamps.txt index.html scoop/bitfacts.json \
        "winget/$winget_id.yaml" "winget/$winget_id.locale.en-US.yaml" "winget/$winget_id.installer.yaml" \
        apt/dists/stable/InRelease apt/dists/stable/Release apt/dists/stable/Release.gpg \
        "apt/pool/main/b/bitfacts/$deb" "apt/pool/main/b/bitfacts/$dbgsym_deb" "apt/pool/main/b/bitfacts/$dsc" \
        apt/dists/stable/main/source/Sources.xz >>"$proof/fetched"
    while IFS= read -r file; do
        printf '%s\n' "$listed" | grep -qxF "$file" || { echo "SHA256SUMS does not name $file." >&2; return 1; }
    done <"$proof/fetched"
    (cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) || return 1
    ! find "$dist" \( -type d ! -perm 755 \) -o \( ! -type d ! -perm 644 \) | grep . >&2 ||
        { echo "These are not folders of mode 755 or files of mode 644, which every user reads, as published." >&2; return 1; }
    # Debian's records: the .buildinfo sums the .debs that dpkg-buildpackage
    # built, and the .changes those, the source package and the .buildinfo.
    listed=$(/usr/bin/python3 release/records.py sums "$dist/$buildinfo")
    [ "$(printf '%s\n' "$listed" | awk '{ print $3 }' | LC_ALL=C sort)" = "$(printf '%s\n' "$dbgsym_deb" "$deb" | LC_ALL=C sort)" ] ||
        { echo "The .buildinfo does not sum $deb and $dbgsym_deb, and nothing else." >&2; return 1; }
    sums_hold "$listed" "$dist" || return 1
    listed=$(gpgv --keyring "$key_home/keyring.gpg" --output - "$dist/$changes" 2>/dev/null | /usr/bin/python3 release/records.py sums -)
    [ "$(printf '%s\n' "$listed" | awk '{ print $3 }' | LC_ALL=C sort)" = "$(printf '%s\n' "$dbgsym_deb" "$deb" "$buildinfo" "$dsc" \
        "bitfacts_$debian_version.debian.tar.xz" "bitfacts_$version.orig.tar.gz" "bitfacts_$version.orig.tar.gz.asc" | LC_ALL=C sort)" ] ||
        { echo "The .changes is not signed by the release keys, or does not sum the .debs, the .buildinfo and the source package." >&2; return 1; }
    sums_hold "$listed" "$dist" || return 1
    # The root's record, signed, sums every package, and names the version
    # of each tool that made them, the Windows ones among them.
    listed=$(gpgv --keyring "$key_home/keyring.gpg" --output - "$dist/$root_buildinfo" 2>/dev/null | /usr/bin/python3 release/records.py sums -)
    [ "$(printf '%s\n' "$listed" | awk '{ print $3 }')" = "$(cd "$dist" && published_files | grep -E "$packages")" ] ||
        { echo "$root_buildinfo is not signed by the release keys, or does not sum every package." >&2; return 1; }
    sums_hold "$listed" "$dist" || return 1
    tools=$(/usr/bin/python3 release/records.py depends "$dist/$root_buildinfo" | sed 's/[: ].*//')
    for tool in g++-mingw-w64-i686-posix wixl osslsigncode dpkg-dev git; do
        printf '%s\n' "$tools" | grep -qxF "$tool" ||
            { echo "$root_buildinfo does not name the version of $tool that the release was made with." >&2; return 1; }
    done
    # A rebuild's, as the release signed them.
    signers=$key_home/keyring.gpg
    [ -z "$published" ] || signers=$published/bitfacts-archive-keyring.gpg
    gpgv --keyring "$signers" "$dist/$dsc" 2>/dev/null &&
        gpgv --keyring "$key_home/keyring.gpg" "$dist/$buildinfo" 2>/dev/null &&
        gpgv --keyring "$signers" "$dist/$source.tar.gz.asc" "$dist/$source.tar.gz" 2>/dev/null &&
        cmp -s "$dist/$source.tar.gz" "$dist/bitfacts_$version.orig.tar.gz" ||
        { echo "The .dsc, the .buildinfo or the source archive is not signed by the release keys, or its upstream tarball is not the source archive." >&2; return 1; }
    # The source index lists this version's source package, every file of
    # it in the pool as it is there.
    listed=$(/usr/bin/python3 release/records.py sums "$dist/apt/dists/stable/main/source/Sources" Package=bitfacts \
        "Version=$debian_version" Directory=pool/main/b/bitfacts 2>/dev/null)
    printf '%s\n' "$listed" | grep -q " $dsc\$" ||
        { echo "Sources does not list the source package of bitfacts $debian_version, with $dsc, in pool/main/b/bitfacts." >&2; return 1; }
    sums_hold "$listed" "$dist/apt/pool/main/b/bitfacts" || return 1
    release=$dist/apt/dists/stable/Release
    ! grep -E '^(MD5Sum|SHA1|SHA512):' "$release" "$dist/apt/$index" >&2 ||
        { echo "The repository's indexes list other sums than SHA-256, as above." >&2; return 1; }
    listed=$(/usr/bin/python3 release/records.py sums "$release" 2>/dev/null)
    [ -n "$listed" ] || { echo "Release lists no SHA-256 sums." >&2; return 1; }
    sums_hold "$listed" "$dist/apt/dists/stable" || return 1
    printf '%s\n' "$listed" | while read -r sum size name; do
        sums_hold "$sum $size by-hash/SHA256/$sum" "$dist/apt/dists/stable/${name%/*}" || exit 1
    done
}

# check_sums: a user downloads the release with each of the README's
# commands, from the address its Download section names (here, the proof's
# server), and gets what it published; gpgv and sqv, run as the README runs
# them, take the signature of SHA256SUMS and refuse it for a copy with one
# byte changed; sha256sum checks the files; and gpg shows the keys whose
# fingerprints the announcement gives.
check_sums() {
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
}

# at_check NAME: the check of the proof that starts here, NAME, which the
# runner names if its part fails before the next (in $check_file).
at_check() {
    echo "$1" >"${check_file:-/dev/null}"
}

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

# update: apt-get update, which must say nothing amiss; and on Debian 13,
# apt --audit update, which must say nothing of our source.
update() {
    in_root root /tmp "apt-get update >/tmp/apt.out 2>&1" &&
        ! grep -E "$amiss" "$root/tmp/apt.out" >&2 || {
        echo "apt-get update on $release is not silent about the repository:" >&2
        cat "$root/tmp/apt.out" >&2
        return 1
    }
    [ "$release" = bookworm ] && return 0
    in_root root /tmp "apt --audit update >/tmp/apt.out 2>&1" &&
        ! grep -E "^(W|E|N|Warning|Error|Notice|Audit):.*(127\\.0\\.0\\.1|bitfacts)" "$root/tmp/apt.out" >&2 ||
        { echo "apt --audit update on $release has this to say of the repository:" >&2; cat "$root/tmp/apt.out" >&2; return 1; }
}

# installed VERSION [PACKAGE]: what is installed of PACKAGE (bitfacts).
installed() {
    [ "$(in_root root /tmp "dpkg-query -W -f '\${Version}' ${2:-bitfacts}")" = "$1" ] ||
        { echo "${2:-bitfacts} $1 is not what is installed on $release." >&2; return 1; }
}

# run_programs PROGRAM...: each writes what it should and nothing else.
# autopkgtest runs the installed ones every way that the suite runs them;
# these are the .tar.gz's, and the installed ones once apt has upgraded.
installed_programs="/usr/bin/ones_tally /usr/bin/impar"
run_programs() {
    for program in "$@"; do
        in_root root /tmp "$program >/tmp/out 2>/tmp/err" ||
            { echo "$program failed on $release." >&2; return 1; }
        cmp -s "tests/runs/output/${program##*/}" "$root/tmp/out" && [ ! -s "$root/tmp/err" ] ||
            { echo "$program wrote what it should not on $release:" >&2; cat "$root/tmp/out" "$root/tmp/err" >&2; return 1; }
    done
}

# attach_signature: this Debian's osslsigncode attaches the published
# signature of impar.exe to the program as it was built, as a rebuilder
# does, and gets the .zip's impar.exe to the bit: Debian 13's takes it as it
# is, Debian 12's by way of PEM.
attach_signature() {
    local signature="bitfacts-$version-Windows-x86-impar.exe.p7s"
    [ "$release" != bookworm ] ||
        in_root root /tmp/dist "openssl pkcs7 -inform DER -in $signature -out /tmp/signature.pem" || return 1
    [ "$release" = bookworm ] || cp "$dist/$signature" "$root/tmp/signature.pem"
    in_root root /tmp/dist "unzip -p bitfacts-$version-Windows-x86.zip '*/bin/impar.exe' >/tmp/released.exe &&
        osslsigncode attach-signature -sigin /tmp/signature.pem -CAfile /tmp/code-signing-ca.pem \
            -in /tmp/impar.exe.unsigned -out /tmp/attached.exe >/tmp/attach.out 2>&1" || {
        echo "osslsigncode on $release cannot attach $signature:" >&2
        cat "$root/tmp/attach.out" >&2
        return 1
    }
    cmp -s "$root/tmp/attached.exe" "$root/tmp/released.exe" ||
        { echo "$signature attached on $release does not give the released impar.exe." >&2; return 1; }
    echo "On $release, osslsigncode attaches the published signature of impar.exe to the program as built and gets the released one."
}

# needs_keyring: the source package needs the keyring that its Signed-By
# names: apt refuses it alone, naming the keyring, and installs nothing.
needs_keyring() {
    if in_root root /tmp/dist "apt-get install -y --no-install-recommends ./$source_deb </dev/null >/tmp/apt.out 2>&1" ||
        ! grep -q 'bitfacts-archive-keyring' "$root/tmp/apt.out" ||
        in_root root /tmp "dpkg-query -W bitfacts-apt-source >/dev/null 2>&1"; then
        cat "$root/tmp/apt.out" >&2
        echo "On $release, apt installs bitfacts-apt-source without its keyring, or refuses it for another reason." >&2
        return 1
    fi
}

try_release() {
    release=$1
    make_root "$release" --include=lintian,gpgv,sqv,gpg,wget,osslsigncode,openssl,unzip,ca-certificates
    mkdir -p "$root/tmp/dist" "$root/tmp/tgz" "$root/tmp/rotation" "$root/etc/apt/keyrings"
    cp -r "$dist/." "$root/tmp/dist/"
    cp "$proof/rotation-a/pool/main/b/bitfacts/"bitfacts-*_all.deb "$root/tmp/rotation/"
    cp "$proof/impar.exe.unsigned" "$proof/code-signing-ca.pem" "$root/tmp/"
    tar -xzf "$dist/$binaries" -C "$root/tmp/tgz" --strip-components=1
    at_check 'downloads'
    check_sums
    echo "On $release, the README's commands download the release, gpgv and sqv take the signed SHA256SUMS, and refuse it altered, and gpg shows the release keys."
    at_check 'signature of impar.exe'
    attach_signature
    at_check 'first install'
    needs_keyring
    run_readme "$first_install" /tmp/dist "$version"
    # The keys that the release was signed with, as their files name them; a
    # rebuild's, those of the keyring that the release published.
    # shellcheck disable=SC2046,SC2086 # one word a key
    if [ -n "$published" ]; then
        keyring_holds $(fingerprints "$published/bitfacts-archive-keyring.gpg")
    else
        keyring_holds $release_keys
    fi
    grep -qxF "URIs: $url" "$root/etc/apt/sources.list.d/bitfacts.sources" ||
        { echo "bitfacts-apt-source on $release does not name $url." >&2; return 1; }
    case $url in
    https://*)
        in_root root /tmp "dpkg-query -W -f '\${Depends}' bitfacts-apt-source" | grep -qw ca-certificates ||
            { echo "bitfacts-apt-source names an https source, but does not depend on ca-certificates." >&2; return 1; }
        ;;
    esac
    at_check 'altered repositories'
    printf '%s\n' "$refusals" | while IFS=: read -r case message; do
        apt_refuses "$case" "$message" || exit 1
    done
    echo "On $release, apt refuses the repository with Packages altered, with the .deb altered, signed by another key, and unsigned."
    at_check 'install from the repository'
    use_repository published
    update
    run_readme 'apt-get update && apt-get install bitfacts' /tmp "$version"
    installed "$debian_version"
    run_programs /tmp/tgz/bin/ones_tally /tmp/tgz/bin/impar
    # A rehearsal runs no test of the sources, these among them.
    if [ -z "$no_tests" ] && [ "$release" = bookworm ]; then
        at_check 'build dependencies'
        try_build_depends
        at_check 'debug symbols'
        try_debug_symbols
    elif [ -z "$no_tests" ]; then
        at_check 'source package'
        try_source
        at_check autopkgtest
        try_autopkgtest
    fi
    at_check lintian
    # The tags go to standard output; standard error has lintian's word on
    # running as root.
    tags=$(in_root root /tmp/dist "lintian -I --no-override $deb $keyring_deb $source_deb 2>/dev/null")
    [ -z "$tags" ] || { echo "lintian on $release says of the packages:" >&2; echo "$tags" >&2; return 1; }
    echo "On $release, the keyring and source packages add the repository without a word, apt installs bitfacts from it, both programs work, installed and from the .tar.gz, and lintian finds nothing to say of the three packages."
    at_check 'life of the repository'
    try_repository_life
    at_check upgrade
    apt_get purge -y bitfacts
    use_repository upgrade
    update
    apt_get install -y --no-install-recommends "bitfacts=$earlier"
    installed "$earlier"
    run_readme 'apt-get update && apt-get upgrade' /tmp "$version" y
    installed "$debian_version"
    # shellcheck disable=SC2086 # one word a program
    run_programs $installed_programs
    echo "On $release, apt upgrades bitfacts $earlier to $debian_version."
    at_check removal
    run_readme 'apt-get purge bitfacts bitfacts-apt-source bitfacts-archive-keyring' /tmp "$version" y
    for package in bitfacts bitfacts-apt-source bitfacts-archive-keyring; do
        ! in_root root /tmp "dpkg-query -W -f '\${db:Status-Abbrev}' $package 2>/dev/null | grep -q '^[ih]'" ||
            { echo "The README's removal leaves $package on $release." >&2; return 1; }
    done
    # A user of the .deb alone, whose apt has never heard of the repository.
    at_check 'the .deb alone'
    update
    run_readme "apt-get install \\./$deb" /tmp/dist "$version"
    installed "$debian_version"
    run_readme 'apt-get purge bitfacts' /tmp "$version" y
    ! in_root root /tmp "dpkg-query -W -f '\${db:Status-Abbrev}' bitfacts 2>/dev/null | grep -q '^[ih]'" ||
        { echo "The README's removal of the .deb alone leaves it on $release." >&2; return 1; }
    echo "On $release, the README's commands upgrade bitfacts from the repository, remove it with the repository, and install and remove the .deb alone."
    # They move what the server publishes at the address that the proof's
    # source packages name: one client at a time. A rehearsal's clients go
    # through the change of key that the rehearsal makes, if it makes one,
    # and not through the proof's own, which the release it rehearses took
    # them through with the same steps.
    at_check 'hand-copied client and change of key'
    [ -n "$no_tests" ] || (
        flock 8
        try_hand_copied
        try_key_change
    ) 8>"$proof/rotation.lock"
    remove_root
}

# try_source: as the README says, deb-src turned on, what builds the source
# package installed by root, and the package fetched and built by an
# ordinary user: on Debian 12, the released .deb, to the bit; on 13, one
# that installs and whose programs work, over the released one.
try_source() {
    local build=/home/nobody/source command same
    run_readme "sed .*/etc/apt/sources.list.d/bitfacts-src\.sources && apt-get update" /tmp "$version"
    run_readme 'apt-get build-dep bitfacts' /tmp "$version" y
    command=$(readme_command 'apt-get source bitfacts && .*dpkg-buildpackage -b -us -uc') || return 1
    mkdir -p "$root$build"
    chroot "$root" chown nobody:nogroup "$build"
    in_root nobody:nogroup "$build" "{ $command; } >../source.log 2>&1" ||
        { tail -n 40 "$root$build/../source.log" >&2; echo "The README's \"$command\" fails on $release." >&2; return 1; }
    if [ "$release" = bookworm ]; then
        cmp "$root$build/$deb" "$dist/$deb" ||
            { echo "On $release, the source package builds another $deb than the released one." >&2; return 1; }
        echo "On $release, an ordinary user builds the released $deb, to the bit, from the repository's source package, as the README says."
        try_uscan "$build/$source"
    else
        in_root root /tmp "dpkg -i $build/$deb >/tmp/apt.out 2>&1" ||
            { cat "$root/tmp/apt.out" >&2; echo "On $release, the $deb built from the source package does not install." >&2; return 1; }
        # shellcheck disable=SC2086 # one word a program
        run_programs $installed_programs
        same=not
        ! cmp -s "$root$build/$deb" "$dist/$deb" || same=
        echo "On $release, an ordinary user builds $deb from the repository's source package, as the README says, and it installs and works. It is ${same:+not }the released one, to the bit; its Depends, as this Debian's dpkg-shlibdeps works it out, is \"$(dpkg-deb -f "$root$build/$deb" Depends)\", and the released one's \"$(dpkg-deb -f "$dist/$deb" Depends)\"."
    fi
    rm -rf "$root$build" "$root/etc/apt/sources.list.d/bitfacts-src.sources"
}

# try_build_depends: in a root of its own, of Debian 12 with build-essential
# alone, the repository added as the README says, try_source, where what
# builds the source package is what its Build-Depends bring, and nothing
# that a client of the proof holds; then try_autopkgtest, where the
# package's Depends bring what it needs.
try_build_depends() (
    make_root bookworm --include=build-essential
    mkdir -p "$root/tmp/dist"
    cp -r "$dist/." "$root/tmp/dist/"
    # As a system that has been updated once has Debian's indexes; apt asks
    # before it brings what the packages depend on.
    apt_get update
    run_readme "$first_install" /tmp/dist "$version" y
    use_repository published
    update
    try_source
    try_autopkgtest
    echo "On $release, in a root of build-essential alone, the source package builds from what its Build-Depends bring, and autopkgtest installs the package with what its Depends bring."
)

# try_autopkgtest: the source package's tests, as Debian runs them, on the
# packages installed from the repository.
try_autopkgtest() {
    apt_get install -y --no-install-recommends autopkgtest
    in_root root /tmp/dist "autopkgtest --no-built-binaries $dsc -- null >/tmp/autopkgtest.out 2>&1" || {
        tail -n 40 "$root/tmp/autopkgtest.out" >&2
        echo "autopkgtest fails on $release." >&2
        return 1
    }
    echo "On $release, autopkgtest passes the source package's tests on the installed packages: $(awk '/^installed +PASS$/ { print $1, $2; exit }' "$root/tmp/autopkgtest.out")."
}

# try_uscan TREE: in the unpacked source package TREE, uscan, as a packager
# runs it, finds the release's source archive at the address that the watch
# file names (here, the proof's server), checks its signature with the
# release keys that the package carries, and gets the released archive.
try_uscan() {
    apt_get install -y --no-install-recommends devscripts libwww-perl
    in_root nobody:nogroup "$1" "sed -i 's|^  [^ ]* |  http://127.0.0.1:$site_port/ |' debian/watch &&
        mkdir -p ../uscan && uscan --download-current-version --destdir ../uscan >../uscan.log 2>&1" &&
        cmp -s "$root$1/../uscan/$source.tar.gz" "$dist/$source.tar.gz" || {
        tail -n 20 "$root$1/../uscan.log" >&2
        echo "On $release, uscan does not get the released $source.tar.gz, checked, from the watch file's address." >&2
        return 1
    }
    echo "On $release, uscan finds $source.tar.gz at the watch file's address, checks its signature with debian/upstream/signing-key.asc, and gets the released archive."
    # A rebuild's .changes names the .dsc that the release keys signed.
    [ -z "$published" ] || return 0
    in_root root /tmp/dist "dscverify --keyring ./bitfacts-archive-keyring.gpg $changes >/tmp/dscverify.out 2>&1" || {
        cat "$root/tmp/dscverify.out" >&2
        echo "On $release, dscverify does not take $changes with the release keys." >&2
        return 1
    }
    echo "On $release, dscverify takes $changes, and all that it names, with the release keys."
}

# try_debug_symbols: with bitfacts-dbgsym installed as the README says, gdb
# finds the line of main in /usr/bin/ones_tally by its build ID.
try_debug_symbols() {
    local line
    apt_get install -y --no-install-recommends gdb
    run_readme 'apt-get install bitfacts-dbgsym' /tmp "$version"
    line=$(in_root root /tmp "gdb -nx -batch -ex 'info line main' /usr/bin/ones_tally 2>&1")
    printf '%s\n' "$line" | grep -qE '^Line [0-9]+ of "(\./)?ones_tally/count_bit\.cpp" starts at address .* <main\(\)>' ||
        { echo "On $release, gdb finds no source line of main in /usr/bin/ones_tally with bitfacts-dbgsym: $line" >&2; return 1; }
    echo "On $release, with bitfacts-dbgsym installed, gdb finds main in /usr/bin/ones_tally: $line"
    apt_get purge -y bitfacts-dbgsym
}

# try_repository_life: apt takes the repository without a word the day
# before the last day on which its keys all sign, as the release reckons it;
# once its key has expired, Debian 12's refuses it, in the words that it
# prints here, and Debian 13's takes it as it was signed.
# gpg moves the keys' clocks, not apt's: libfaketime hangs Debian 13's sqv,
# and Debian 12's gpgv fails under it in apt's hands.
try_repository_life() {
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

# repack DEB VERSION: the same .deb under another version, in $proof/packages-VERSION/.
repack() {
    local out="$proof/packages-$2"
    rm -rf "$proof/repack"
    mkdir -p "$out"
    dpkg-deb --raw-extract "$1" "$proof/repack"
    sed -i "s/^Version: .*/Version: $2/" "$proof/repack/DEBIAN/control"
    dpkg-deb --root-owner-group --build "$proof/repack" "$out/bitfacts_$2_amd64.deb" >/dev/null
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
    apt_source_packages "$proof/packages-$version_of_step" "$proof/keys-$2.gpg" "$proof/rotation.sources" \
        "$proof/packages-$version_of_step/bitfacts_${version_of_step}_amd64.deb" "$proof/retired-$1.gpg"
    repository "$proof/rotation-$(echo "$1" | tr 123 abc)" "$3" "${4:+$proof/$4}" "${5:+$proof/$5.gpg}" \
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

# prepare_proof: in $proof, served from now on, the repositories that the
# proof serves: the release's; one with an earlier version in it as well,
# to upgrade from: the release's, when the previous repository had one, and
# otherwise one made with the repository of such a version as the previous
# one; altered copies of the release's; and those of the change of key.
prepare_proof() {
    proof=$(mktemp -d "$PWD/build/release-proof.XXXXXX")
    serve
    signed_by_release_keys
    prepare_life
    check_published
    # impar.exe as it was built, and the CAs its signature is checked against.
    cp "$root$build_path/build/windows/signature/impar.exe.unsigned" "$proof/"
    if [ -e "$dist/throwaway-code-signing-ca.pem" ]; then
        cp "$dist/throwaway-code-signing-ca.pem" "$proof/code-signing-ca.pem"
    else
        cp "${BITFACTS_SIGNING_CA:-/etc/ssl/certs/ca-certificates.crt}" "$proof/code-signing-ca.pem"
    fi
    # All that the release publishes, where the README's download finds it.
    serve_site
    earlier=''
    if [ -n "$previous" ]; then
        earlier=$(/usr/bin/python3 release/records.py fields "$previous/$index" Version Package=bitfacts | while read -r other; do
            ! dpkg --compare-versions "$other" lt "$debian_version" || echo "$other"
        done | sort -V | tail -n 1)
    fi
    if [ -n "$earlier" ]; then
        cp -r "$dist/apt" "$proof/upgrade"
    else
        # The first version, as it was released before it had a Debian
        # revision.
        earlier=$version
        repack "$dist/$deb" "$earlier"
        repository "$proof/earlier" "$release_key" "" "" "$proof/packages-$earlier/bitfacts_${earlier}_amd64.deb"
        repository "$proof/upgrade" "$release_keys" "$proof/earlier" "$key_home/release.gpg" \
            "$dist/$deb" "$dist/$keyring_deb" "$dist/$source_deb"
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
    # Other bits under this version's name, in a repository of ours: the
    # release command takes none from a previous repository.
    repack "$dist/$deb" "$debian_version"
    ! cmp -s "$dist/$deb" "$proof/packages-$debian_version/$deb" || { echo "The repacked $deb is the same." >&2; exit 1; }
    repository "$proof/other-bits" "$release_key" "" "" "$proof/packages-$debian_version/$deb"
    if (repository "$proof/refused" "$release_keys" "$proof/other-bits" "$key_home/release.gpg" "$dist/$deb") \
        2>"$proof/other-bits.err" || ! grep -q "holds another $deb" "$proof/other-bits.err"; then
        cat "$proof/other-bits.err" >&2
        echo "A previous repository that holds other bits as $deb is taken." >&2
        exit 1
    fi
    foreign=$(make_key "not the bitfacts release key")
    sign_repository "$foreign" "$proof/foreign-key"
    rm "$proof/unsigned/dists/stable/InRelease" "$proof/unsigned/dists/stable/Release.gpg"
    prepare_rotation
}

# release_refuses ARGUMENTS TEXT: release.sh --check ARGUMENTS refuses, in
# one line on standard error that says TEXT, with the timestamp options and the
# address that this release was given ($stamping, $addressing). The check
# stops before anything is built or locked, so that a refusal that does not
# come fails at once.
release_refuses() {
    at_check "release.sh $1"
    # shellcheck disable=SC2086 # the options and their values, one word each
    if sh scripts/release.sh --check $stamping $addressing $1 >"$proof/refusal.out" 2>"$proof/refusal.err"; then
        echo "release.sh $1 does not refuse." >&2
        return 1
    fi
    [ "$(grep -c . "$proof/refusal.err")" = 1 ] && grep -q "$2" "$proof/refusal.err" || {
        echo "release.sh $1 does not refuse in one line that says \"$2\":" >&2
        cat "$proof/refusal.err" >&2
        return 1
    }
}

# release_takes ARGUMENTS WHAT: release.sh --check ARGUMENTS takes WHAT.
release_takes() {
    at_check "release.sh $1"
    # shellcheck disable=SC2086 # the options and their values, one word each
    sh scripts/release.sh --check $stamping $addressing $1 >"$proof/refusal.out" 2>&1 || {
        echo "release.sh refuses $2:" >&2
        cat "$proof/refusal.out" >&2
        exit 1
    }
}

# try_real_address: in a clone of the commit with an identity of its own,
# the release command refuses, in one line, no release key, no code-signing
# certificate, a key file that others may read, release keys or a signer
# other than those that the identity gives, and a file that still names the
# example address; and takes its own keys and certificate, none of them so.
try_real_address() (
    git clone --quiet "$PWD" "$proof/real"
    cd "$proof/real" || return 1
    /usr/bin/python3 scripts/set-identity.py site=https://releases.bitfacts.internal \
        homepage=https://bitfacts.internal sources=https://bitfacts.internal/bitfacts.git \
        "maintainer=bitfacts maintainers <maintainers@bitfacts.internal>" "release_keys=$release_key" \
        windows_signer=one
    sed -i '/^\*\*Not published yet:\*\*/,/^$/d' README.md
    git -c user.name=proof -c user.email=proof@invalid commit --quiet --allow-empty -am "An identity of its own"
    addressing="--url https://releases.bitfacts.internal/apt" stamping=--no-timestamp
    unset BITFACTS_TIMESTAMP_URL BITFACTS_SIGNING_PKCS11_MODULE BITFACTS_SIGNING_PKCS11_KEY BITFACTS_SIGNING_PKCS12 \
        BITFACTS_SIGNING_CERT BITFACTS_SIGNING_KEY BITFACTS_SIGNING_PIN_FILE BITFACTS_SIGNING_PASSWORD_FILE
    # The release's own key and passphrase, as only their owner reads them.
    real_key=$our_key
    if [ -z "$own_home" ]; then
        (umask 077 && cp "${our_key#--key }" "$proof/real.key")
        real_key="--key $proof/real.key"
    fi
    if [ -n "${BITFACTS_RELEASE_KEY_PASSPHRASE_FILE:-}" ]; then
        (umask 077 && cp "$BITFACTS_RELEASE_KEY_PASSPHRASE_FILE" "$proof/real.passphrase")
        export BITFACTS_RELEASE_KEY_PASSPHRASE_FILE="$proof/real.passphrase"
    fi
    (unset BITFACTS_RELEASE_KEY BITFACTS_RELEASE_KEY_ID && release_refuses "" "No release key is named, but --url publishes")
    release_refuses "$real_key" "No code-signing certificate is named, but --url publishes"
    export BITFACTS_SIGNING_CERT="$proof/one.pem" BITFACTS_SIGNING_KEY="$proof/one.key"
    # Refused before it is read.
    echo "a release key" >"$proof/readable.key"
    chmod 644 "$proof/readable.key"
    release_refuses "--key $proof/readable.key" "$proof/readable.key holds a secret, but others may read it"
    release_takes "$real_key" "its own keys and certificate at an address of its own"
    # Keys and a signer other than those that users are told to check for.
    /usr/bin/python3 scripts/set-identity.py windows_signer=another
    git -c user.name=proof -c user.email=proof@invalid commit --quiet -am "Another signer"
    release_refuses "$real_key" "as impar.exe's signer, but the code-signing certificate is one's"
    /usr/bin/python3 scripts/set-identity.py windows_signer=one "release_keys=$(printf '%040d' 0)"
    git -c user.name=proof -c user.email=proof@invalid commit --quiet -am "Another key"
    release_refuses "$real_key" "identity.conf gives users the release keys $(printf '%040d' 0), but $release_key sign"
    sed -i 's|maintainers@[^>]*>|maintainers@bitfacts.example>|' SECURITY.md
    git -c user.name=proof -c user.email=proof@invalid commit --quiet -am "The example address, left"
    release_refuses "$real_key" "still name the example address, bitfacts.example: SECURITY.md\."
)

# try_refusals: the release command refuses, in one line, a key too weak for
# Debian 13's apt, a key file it cannot read, a key that expires within a
# year with no successor, and a successor that does, a previous repository
# that is not ours, one whose .deb was changed after signing, and one whose
# users do not trust the release key, an address at a site's root, one over
# http, one that is not the project's, none at all but for a rehearsal, a
# commit tagged with another version, a named code-signing certificate with
# no timestamp server, or whose files are not there or not of one key, what
# try_real_address tries, in the releaser's own gpg home a key that is not
# there, and a code-signing token whose module does not load or that holds
# no such key; takes a key that expires soon when its successor is named,
# and a key with a signing subkey, its primary key exported or not; each as
# this release was run, with its keys, timestamp options and address; and
# leaves build/dist as it was.
try_refusals() {
    # Its key files only their owner reads, as a release at an address that
    # users reach wants them; it runs in a shell of its own.
    umask 077
    sums=$(cd "$dist" && find . -type f | LC_ALL=C sort | xargs sha256sum)
    if [ -n "$own_home" ]; then
        our_key="--key-id $release_key"
        release_refuses "--key-id 0123456789ABCDEF0123456789ABCDEF01234567" "holds no one secret key"
    elif [ -n "$key" ]; then
        our_key="--key $key"
    else
        our_key="--key $proof/release.key"
        gpg_run_home --export-secret-keys "$release_key" >"$proof/release.key"
    fi
    rsa2048=$(make_key "weak: RSA 2048" rsa2048)
    sha1=$(make_key "weak: SHA-1 self-signature" ed25519 2y --cert-digest-algo SHA1)
    soon=$(make_key "expires in six months" ed25519 6m)
    gpg_run_home --export-secret-keys "$rsa2048" >"$proof/rsa2048.key"
    gpg_run_home --export-secret-keys "$sha1" >"$proof/sha1.key"
    gpg_run_home --export-secret-keys "$soon" >"$proof/soon.key"
    # A repository of ours, as (a) of the change of key is in a rebuild too,
    # with one byte of a .deb changed since it was signed.
    cp -r "$proof/rotation-a" "$proof/changed-deb"
    altered=$(ls "$proof/changed-deb/pool/main/b/bitfacts/"bitfacts_*_amd64.deb)
    printf X | dd of="$altered" bs=1 seek=$(($(stat -c %s "$altered") - 1)) conv=notrunc status=none
    soon_day=$(date -u -d "@$(signing_end "$proof/soon.key")" +%F)
    # The arguments, and what the one line of the refusal says.
    while IFS='|' read -r arguments text; do
        release_refuses "$arguments" "$text" </dev/null
    done <<EOF
--key $proof/rsa2048.key|too weak
--key $proof/sha1.key|too weak
--key $proof/no-such.key|cannot be read
--key $proof/soon.key|expires on $soon_day, within a year
--key $proof/b.key --next-key $proof/soon.key|The next release key in $proof/soon.key expires on $soon_day, within a year
$our_key --previous $proof/foreign-key|not a repository of ours
$our_key --previous $proof/changed-deb|a .deb in its pool is not the one that its Packages lists
--key $proof/b.key --previous $proof/rotation-a|release once with --key set to a key it holds and --next-key
$our_key --url https://127.0.0.1:8799/|below a site's root
$our_key --url http://bitfacts.example/apt|no https address
$our_key --url https://elsewhere.example/apt|identity.conf publishes releases at
EOF
    # No address at all, which only a rehearsal may leave out.
    (addressing= && release_refuses "$our_key" "No --url: name where the repository is published")
    # A tag of another version, in a clone of the commit.
    git clone --quiet "$PWD" "$proof/tagged"
    git -C "$proof/tagged" tag "v$version.1"
    (cd "$proof/tagged" && release_refuses "$our_key" "tagged v$version.1, but its CMakeLists.txt names version $version")
    # A named certificate, with no word on timestamps.
    (
        unset BITFACTS_TIMESTAMP_URL BITFACTS_SIGNING_PKCS11_MODULE BITFACTS_SIGNING_PKCS11_KEY
        export BITFACTS_SIGNING_CERT=/dev/null BITFACTS_SIGNING_KEY=/dev/null
        stamping=''
        release_refuses "$our_key" "no timestamp server: name one with --timestamp-url"
    )
    # Certificate files that are not there, or not of one key.
    (
        unset BITFACTS_SIGNING_PKCS11_MODULE BITFACTS_SIGNING_PKCS11_KEY
        export BITFACTS_TIMESTAMP_URL=http://127.0.0.1:9/ BITFACTS_SIGNING_CERT="$proof/no-such-cert.pem" \
            BITFACTS_SIGNING_KEY="$proof/no-such-key.pem"
        stamping=''
        release_refuses "$our_key" "BITFACTS_SIGNING_CERT names $proof/no-such-cert.pem, which cannot be read"
        (umask 077 && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=one -days 1 \
            -keyout "$proof/one.key" -out "$proof/one.pem" 2>/dev/null &&
            openssl genpkey -algorithm ec -pkeyopt ec_paramgen_curve:P-256 -out "$proof/other.key" 2>/dev/null)
        export BITFACTS_SIGNING_CERT="$proof/one.pem" BITFACTS_SIGNING_KEY="$proof/other.key"
        release_refuses "$our_key" "is not that of the key in $proof/other.key"
    )
    # At an address that users reach, in a clone whose files give it: no
    # throwaway key or certificate, no secret that others may read, no file
    # that still names the example address.
    try_real_address
    # A code-signing token, named as this release named it, checked before
    # anything is built; never with a wrong PIN, which counts towards
    # locking a real token.
    if [ -n "${BITFACTS_SIGNING_PKCS11_KEY:-}" ]; then
        (
            export BITFACTS_SIGNING_PKCS11_MODULE="$proof/no-such-module.so"
            release_refuses "$our_key" "The PKCS#11 module $proof/no-such-module.so does not load"
        )
        (
            BITFACTS_SIGNING_PKCS11_KEY="$(token_of "$BITFACTS_SIGNING_PKCS11_KEY");object=no-such-key;type=private"
            export BITFACTS_SIGNING_PKCS11_KEY
            release_refuses "$our_key" "holds a private key that $BITFACTS_SIGNING_PKCS11_KEY names"
        )
    fi
    # Keys that users are not told of, in rehearsals, which any address
    # takes: B, as releasers hold their keys, a primary key that certifies
    # alone, exported with its signing subkey, and that subkey alone
    # ("sec#").
    gpg_run_home --export-secret-subkeys "$key_b" >"$proof/b-subkey.key"
    (
        addressing=''
        release_takes "$our_key --no-tests" "a rehearsal without --url"
        release_takes "--key $proof/soon.key --next-key $proof/b.key --no-tests" "a key that expires within a year with a successor named"
        release_takes "--key $proof/b.key --no-tests" "a key with a signing subkey"
        release_takes "--key $proof/b-subkey.key --no-tests" "a signing subkey without its primary key"
    )

    [ "$(cd "$dist" && find . -type f | LC_ALL=C sort | xargs sha256sum)" = "$sums" ] ||
        { echo "A refused run changed build/dist." >&2; exit 1; }
    echo "release.sh refuses, in one line each, a weak RSA key, a key with a SHA-1 self-signature, a key it cannot read, a key that expires within a year with no successor, a successor that does, a repository signed by another key as the previous one, one whose .deb was changed after signing, a new key that the previous release's keyring does not hold, an address at a site's root, one over http, one that is not the project's, none at all, a commit tagged with another version, a code-signing certificate with no timestamp server, one whose files are not there or not of one key, at an address that users reach no release key, no certificate, a key that others may read, keys and a signer that users are not told of, and a file that names the example address${own_home:+, and a key that the gpg home of the releaser does not hold}${BITFACTS_SIGNING_PKCS11_KEY:+, and a token whose module does not load or that holds no such key}; it takes a key that expires soon when its successor is named, a key with a signing subkey, its primary key exported or not, its own keys at an address of its own, and no address for a rehearsal."
}

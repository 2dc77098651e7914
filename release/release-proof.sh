# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154,SC2034 # the release's facts, root and keys; its checks'

# Sourced by prove.sh, after debian-root.sh and release-key.sh: proves a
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
#                       only, and makes those repositories, with
#                       repository-steps.sh here, in $proof, a folder that
#                       release.sh made, once the build root is gone
#   try_release RELEASE runs, on a fresh RELEASE root, the checks of a
#                       client that release/proof/checks lists, each in a
#                       file of its own there, naming each as it starts on
#                       file descriptor 4; clients of other releases may run
#                       side by side
#   try_refusals        runs the release command on bad input
#                       (release/proof/refusals.sh)
#
# It reads the release's facts (facts.sh) and the key that release-key.sh
# holds (key_home, release_key, release_keys); each client's root is its
# own (debian-root.sh). Each server and folder that it makes is pushed on
# the exit stack (on-exit.sh).

# http_server DIR LOG [USER]: serves DIR over HTTP on 127.0.0.1, as USER
# (root if none), with its log in LOG, and prints its process and port. As
# web servers do, it lists no folder, so that what finds a file finds it by
# the release's own page.
http_server() {
    local pid port
    # The log is there before the server writes to it, which it may do only
    # once this has begun to read it.
    : >"$2"
    # Not holding the lock on the apt cache (fd 9) that a root holds. It is
    # started in DIR and serves it by relative paths: USER reads DIR's files
    # wherever DIR is, in a TMPDIR that only root may enter too.
    (cd "$1" && exec ${3:+setpriv --reuid="$3" --regid=nogroup --clear-groups} /usr/bin/python3 -u -c '
import functools, http.server
class Handler(http.server.SimpleHTTPRequestHandler):
    def list_directory(self, path):
        self.send_error(403, "No listing")
http.server.test(functools.partial(Handler, directory="."), port=0, bind="127.0.0.1")') \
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
    on_exit "rm -f '$proof.server'"
    # shellcheck disable=SC2046 # its process and port, a word each
    set -- $(http_server "$proof" "$proof.server") && [ $# -eq 2 ] || return 1
    server=$1 port=$2
    on_exit "kill $server 2>/dev/null || true"
}

# serve_site: build/dist, published as RELEASING.md says, with its rsync
# commands, into a web server's folder, which a server that runs as nobody
# serves at $site_port: users download from it, and apt installs from it.
serve_site() {
    local command
    site_dir=$(mktemp -d "${TMPDIR:-/tmp}/bitfacts-site.XXXXXX")
    on_exit "rm -rf '$site_dir'"
    chmod 755 "$site_dir"
    sed -n 's/^    \(rsync .*\)/\1/p' RELEASING.md | grep . >"$proof/publish" ||
        { echo "RELEASING.md gives no rsync command that publishes build/dist." >&2; return 1; }
    while IFS= read -r command; do
        publish_by "$command" "$site_dir" || return 1
    done <"$proof/publish"
    on_exit "rm -f '$proof.site-server'"
    # shellcheck disable=SC2046 # its process and port, a word each
    set -- $(http_server "$site_dir" "$proof.site-server" nobody) && [ $# -eq 2 ] || return 1
    site_server=$1 site_port=$2
    on_exit "kill $site_server 2>/dev/null || true"
}

# change_last_byte FILE: one byte of FILE changed, its size kept.
change_last_byte() {
    printf X | dd of="$1" bs=1 seek=$(($(stat -c %s "$1") - 1)) conv=notrunc status=none
}

# publish_by COMMAND DIR: runs RELEASING.md's rsync COMMAND, from build/dist
# into DIR, the web server's folder.
publish_by() {
    sh -c "$(printf '%s\n' "$1" | sed "s| build/dist/| $dist/|g; s| HOST:/srv/bitfacts/| $2/|")" ||
        { echo "RELEASING.md's \"$1\" fails." >&2; return 1; }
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

# The README's command that installs the packages adding the repository,
# for a new user, on a system that has no package lists yet.
first_install='apt-get update && apt-get install \./bitfacts-archive-keyring_[^ ]+ \./bitfacts-apt-source_[^ ]+'

# The README's command that turns on deb-src for the repository.
deb_src='sed .*/etc/apt/sources.list.d/bitfacts-src\.sources && apt-get update'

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
# no other key, each over SHA-256, -384 or -512 (OpenPGP's digests 8 to 10):
# Debian 12's gpgv takes SHA-1, which Debian 13's apt refuses.
signed_by() {
    local status signers
    status=$(gpgv --status-fd 1 --keyring "$2" "$3" ${4:+"$4"} 2>/dev/null | awk '$2 == "VALIDSIG"')
    signers=$(printf '%s\n' "$status" | awk '{ print $12 }' | sort)
    # shellcheck disable=SC2086 # one word a key
    [ "$signers" = "$(printf '%s\n' $1 | sort)" ] ||
        { echo "$3 is not signed by each of $1 and by no other key." >&2; return 1; }
    ! printf '%s\n' "$status" | awk '$10 !~ /^(8|9|10)$/' | grep -q . ||
        { echo "$3 carries a signature over a digest weaker than SHA-256." >&2; return 1; }
}

# repository_signed_by KEYS KEYRING DIR: so are the InRelease and Release.gpg
# of the repository in DIR.
repository_signed_by() {
    signed_by "$1" "$2" "$3/dists/stable/InRelease" &&
        signed_by "$1" "$2" "$3/dists/stable/Release.gpg" "$3/dists/stable/Release"
}

# signed_by_release_keys: what the release keys sign carries a signature by
# each: the sums, the repository, and what debsign signed, but a rebuild's
# .dsc, which is the release's.
signed_by_release_keys() {
    signed_by "$release_keys" "$dist/bitfacts-archive-keyring.gpg" "$dist/SHA256SUMS.sig" "$dist/SHA256SUMS"
    repository_signed_by "$release_keys" "$dist/bitfacts-archive-keyring.gpg" "$dist/apt"
    signed_by "$release_keys" "$dist/bitfacts-archive-keyring.gpg" "$dist/$changes"
    signed_by "$release_keys" "$dist/bitfacts-archive-keyring.gpg" "$dist/$buildinfo"
    [ -n "$published" ] || signed_by "$release_keys" "$dist/bitfacts-archive-keyring.gpg" "$dist/$dsc"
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
    local beside listed unlisted release file signers tools tool
    # Listed here as find lists them, not as the release's writer does, and
    # by name what users fetch.
    beside=$(cd "$dist" && find . -type f | sed 's|^\./||' | grep -vxE 'SHA256SUMS(\.sig)?' | LC_ALL=C sort)
    listed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | LC_ALL=C sort)
    [ "$listed" = "$beside" ] || { echo "SHA256SUMS does not name each file below it, and no other." >&2; return 1; }
    # release/published lists each, but the repository's own indexes.
    { published_names "$version" "$debian_version" && published_names "$version" "$debian_version" optional; } |
        LC_ALL=C sort >"$proof/listed"
    unlisted=$(printf '%s\n' "$beside" | grep -v '^apt/' | grep -vxF -f "$proof/listed" | paste -sd' ') || true
    [ -z "$unlisted" ] || { echo "release/published does not list $unlisted." >&2; return 1; }
    published_names "$version" "$debian_version" >"$proof/fetched"
    while IFS= read -r file; do
        printf '%s\n' "$listed" | grep -qxF "$file" || { echo "SHA256SUMS does not name $file." >&2; return 1; }
    done <"$proof/fetched"
    (cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) || return 1
    # Published elsewhere than at the example address, nothing names it.
    case $url in https://bitfacts.example/*) ;; *)
        ! grep -rlF bitfacts.example "$dist" >&2 ||
            { echo "These files of a release at $url name the example address, bitfacts.example." >&2; return 1; }
        ;;
    esac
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
    [ "$(printf '%s\n' "$listed" | awk '{ print $3 }')" = "$(published_names "$version" "$debian_version" package)" ] ||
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

# at_check NAME: the check of the proof that starts here, NAME, which the
# runner names if its part fails before the next (in $check_file).
at_check() {
    echo "$1" >"${check_file:-/dev/null}"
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

# try_release RELEASE: on a fresh root of RELEASE, the checks that
# release/proof/checks lists for it, in their order, but those that a
# rehearsal skips; each named as it starts (at_check), with a log of its
# own, $proof/RELEASE.NAME.log, shown once it has passed.
try_release() {
    release=$1
    make_root "$release" --include=lintian,gpgv,sqv,gpg,wget,osslsigncode,openssl,unzip,ca-certificates 4>&-
    mkdir -p "$root/tmp/dist" "$root/tmp/tgz" "$root/tmp/rotation" "$root/etc/apt/keyrings"
    cp -r "$dist/." "$root/tmp/dist/"
    cp "$proof/rotation-a/pool/main/b/bitfacts/"bitfacts-*_all.deb "$root/tmp/rotation/"
    cp "$proof/impar.exe.unsigned" "$proof/code-signing-ca.pem" "$root/tmp/"
    tar -xzf "$dist/$binaries" -C "$root/tmp/tgz" --strip-components=1
    while read -r name debians rehearsal _ <&3; do
        case $name in '' | '#'*) continue ;; esac
        case ",$debians," in *",$release,"*) ;; *) continue ;; esac
        [ -z "$no_tests" ] || [ "$rehearsal" = runs ] || continue
        at_check "$name"
        echo "The proof on $release: $name ..." >&4
        # Not holding the progress's descriptor: mmdebstrap takes the
        # lowest that are free, and sh takes none above 9.
        "check_$(printf '%s' "$name" | tr - _)" >"$proof/$release.$name.log" 2>&1 4>&-
        cat "$proof/$release.$name.log"
    done 3<release/proof/checks
    undo remove_root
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

# prepare_proof: in $proof, served from now on, the repositories that the
# proof serves: the release's; one with an earlier version in it as well,
# to upgrade from: the release's, when the previous repository had one, and
# otherwise one made with the repository of such a version as the previous
# one; that version's alone, earlier; altered copies of the release's; and
# those of the change of key.
prepare_proof() {
    serve
    signed_by_release_keys
    prepare_life
    check_published
    # The CAs that impar.exe's signature is checked against.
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
        cp -r "$previous" "$proof/earlier"
    else
        # A version before this one, made of its .deb.
        earlier=$version~earlier
        repack "$dist/$deb" "$earlier"
        repository "" "$proof/earlier" "$release_key" "" "" "$proof/packages-$earlier/bitfacts_${earlier}_amd64.deb"
        repository "" "$proof/upgrade" "$release_keys" "$proof/earlier" "$key_home/release.gpg" \
            "$dist/$deb" "$dist/$keyring_deb" "$dist/$source_deb"
    fi
    for case in deb foreign-key unsigned; do
        cp -r "$dist/apt" "$proof/$case"
    done
    # Packages altered, and recompressed under the names that InRelease
    # gives.
    cp -r "$dist/apt" "$proof/packages"
    (
        # shellcheck disable=SC2046 # a sum a word
        cd "$proof/packages/dists/stable/main/binary-amd64" &&
            set -- $(sha256sum Packages Packages.xz | cut -d' ' -f1) &&
            sed -i 's/^Description: .*/Description: not what was signed/' Packages &&
            xz -9 --keep --force Packages &&
            cp Packages "by-hash/SHA256/$1" && cp Packages.xz "by-hash/SHA256/$2"
    ) || return 1
    change_last_byte "$proof/deb/pool/main/b/bitfacts/$deb"
    # Other bits under this version's name, in a repository of ours: the
    # release command takes none from a previous repository.
    repack "$dist/$deb" "$debian_version"
    ! cmp -s "$dist/$deb" "$proof/packages-$debian_version/$deb" || { echo "The repacked $deb is the same." >&2; exit 1; }
    repository "" "$proof/other-bits" "$release_key" "" "" "$proof/packages-$debian_version/$deb"
    if (repository "" "$proof/refused" "$release_keys" "$proof/other-bits" "$key_home/release.gpg" "$dist/$deb") \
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

# The checks that the index lists, each in a file of its own, and the
# refusals.
for check in release/proof/*.sh; do
    # shellcheck disable=SC1090 # one a check
    . "$check"
done

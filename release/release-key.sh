# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts

# Sourced by release.sh, which opens the keys, and by its steps (build.sh,
# prove.sh), which sign with them: the OpenPGP keys that sign a release,
# held by gpg in a home of its own that lives only while release.sh runs.
#
#   open_release_key FILE PASSPHRASE_FILE [NEXT_FILE NEXT_PASSPHRASE_FILE]
#                       takes the secret key in FILE, or with FILE empty makes
#                       a throwaway one, and the one that is to succeed it in
#                       NEXT_FILE, if named; sets release_key to the first's
#                       fingerprint and release_keys to both; refuses, in one
#                       line, a key that Debian 13's apt would not take, now
#                       or after 2030, or that expires too soon
#   open_own_release_key ID PASSPHRASE_FILE [NEXT_ID]
#                       the same for the keys ID and NEXT_ID in the releaser's
#                       own gpg home (GNUPGHOME, or ~/.gnupg), which sign
#                       through its agent: on a smartcard, or behind its
#                       pinentry, or with the passphrase in PASSPHRASE_FILE;
#                       nothing in that home is changed, and its agent runs on
#   make_key [--subkey] NAME [ALGORITHM [EXPIRY [GPG_OPTION...]]]
#                       makes another throwaway key (Ed25519, for two years,
#                       unless named), once the release key is open, and
#                       prints its fingerprint; with --subkey, as releasers
#                       hold theirs: a primary key that certifies alone, and
#                       a subkey that signs
#   sign KEYS MODE FILE OUT
#                       signs FILE into OUT with each of KEYS: clear
#                       (InRelease), armored or binary (detached)
#   export_keyring KEYS OUT
#                       writes the public keys to OUT.gpg, as one keyring,
#                       and to OUT.asc, in ASCII armour
#   fingerprints FILE   the fingerprints of the primary keys in FILE
#   trusted_keyring [PUBLISHED]
#                       the keyring whose keys the previous release's users
#                       trust: the release key's, or in a rebuild, the
#                       keyring that the release published in PUBLISHED
#   check_previous DIR TRUSTED
#                       prints the .debs of the previous repository in DIR,
#                       once it is one of ours and its users trust TRUSTED
#   last_valid_day KEYRING [KEY...]
#                       the last day on which those keys of KEYRING can sign
#   previous_last_valid_day DIR
#                       that day for the keys that signed the repository in DIR
#   retired_keyring DIR KEYS OUT
#                       writes to OUT the keys that the previous repository in
#                       DIR trusted, or had retired, and KEYS no longer hold
#   close_release_key   ends gpg's agent and removes its home
#
# It reads one of the release's facts (facts.sh): index.

# gpg_run_home: gpg in this run's own home, $key_home. Its agent outlives
# the call: it must not hold the lock on the roots' apt cache (fd 9).
gpg_run_home() {
    gpg --homedir "$key_home" --batch --quiet --no-tty --no-auto-check-trustdb "$@" 9>&-
}

close_release_key() {
    [ -n "${key_home:-}" ] || return 0
    gpgconf --homedir "$key_home" --kill all 2>/dev/null || true
    rm -rf "$key_home"
    key_home=''
}

# gpg_releaser_home: gpg in the releaser's own home, through its agent; a
# passphrase file, if named, goes to the agent for each key that asks.
gpg_releaser_home() {
    if [ -n "$own_passphrase" ]; then
        set -- --pinentry-mode loopback --passphrase-file "$own_passphrase" "$@"
    fi
    gpg --homedir "$own_home" --batch --quiet --no-tty --no-auto-check-trustdb "$@" 9>&-
}

# gpg_holding KEYS ARGUMENT...: gpg in the home that holds KEYS, the
# releaser's or this run's own.
gpg_holding() {
    local keys="$1"
    shift
    case " $release_keys " in
    *" ${keys%% *} "*) [ -z "$own_home" ] || { gpg_releaser_home "$@"; return; } ;;
    esac
    gpg_run_home "$@"
}

make_key() {
    local usage=sign
    [ "$1" != --subkey ] || { usage=cert && shift; }
    local name="$1" algorithm="${2:-ed25519}" expiry="${3:-2y}" fingerprint
    shift $(($# < 3 ? $# : 3))
    gpg_run_home "$@" --passphrase '' --quick-gen-key "$name" "$algorithm" "$usage" "$expiry" 2>/dev/null || return 1
    fingerprint=$(gpg_run_home --with-colons --list-secret-keys "=$name" | awk -F: '$1 == "fpr" { print $10; exit }')
    [ "$usage" = sign ] ||
        gpg_run_home "$@" --passphrase '' --quick-add-key "$fingerprint" "$algorithm" sign "$expiry" 2>/dev/null ||
        return 1
    echo "$fingerprint"
}

fingerprints() {
    gpg_run_home --with-colons --show-keys "$1" 2>/dev/null |
        awk -F: '$1 == "pub" || $1 == "sec" { primary = 1; next } $1 == "fpr" && primary { print $10 } { primary = 0 }'
}

# too_weak FILE: what Debian 13's apt would refuse of the key in FILE, if
# anything: RSA under 3072 bits (from 2030), DSA and ElGamal, of the primary
# key or a subkey, and any signature over a digest weaker than SHA-256, self-
# and binding signatures included: as gpg lists each key and signature.
too_weak() {
    gpg_run_home --with-colons --show-keys --with-sig-list "$1" 2>/dev/null | awk -F: '
        BEGIN { name[1] = "MD5"; name[2] = "SHA-1"; name[3] = "RIPEMD-160"; name[11] = "SHA-224" }
        $1 ~ /^(pub|sec|sub|ssb)$/ {
            if ($4 ~ /^[123]$/ && $3 < 3072) { print "an RSA key of " $3 " bits"; exit }
            if ($4 ~ /^(16|17|20)$/) { print "a DSA or ElGamal key"; exit }
        }
        # OpenPGP digest numbers: 8, 9 and 10 are SHA-256, -384 and -512.
        $1 ~ /^(sig|rev)$/ && $16 !~ /^(8|9|10)$/ {
            print "a signature over " ($16 in name ? name[$16] : "digest " $16); exit
        }'
}

# signing_end FILE: when the key in FILE makes its last signature that apt
# takes, in seconds since the epoch: the earlier of its own expiry and that
# of its longest-lived signing (sub)key; nothing if it never expires.
signing_end() {
    signing_end_of_each "$1" | head -n 1 | cut -d' ' -f2
}

# signing_end_of_each FILE: each primary key of the keyring FILE and, after
# a blank, the time from which it signs no more: its own expiry, or that of
# its last signing subkey; nothing after the blank if it never expires.
signing_end_of_each() {
    gpg_run_home --with-colons --show-keys "$1" 2>/dev/null | awk -F: '
        function flush() {
            if (fpr == "") return
            if (signing == "") signing = 0
            if (primary == "never") when = (signing == "never" ? "" : signing)
            else when = (signing == "never" || primary < signing ? primary : signing)
            print fpr " " when
        }
        $1 == "pub" || $1 == "sec" { flush(); fpr = ""; signing = ""; wanted = 1
                                     primary = $7 == "" ? "never" : $7 }
        $1 == "fpr" && wanted { fpr = $10; wanted = 0 }
        ($1 ~ /^(pub|sec|sub|ssb)$/) && $12 ~ /s/ && $2 != "r" {
            if ($7 == "") signing = "never"; else if (signing != "never" && $7 > signing) signing = $7
        }
        END { flush() }'
}

# last_valid_day KEYRING [KEY...]: the last day, in UTC, on which each KEY of
# KEYRING (by default, each of its keys) can still sign: the day before the
# first of them expires. Nothing if none of them expires.
last_valid_day() {
    local keyring="$1" first=''
    shift
    first=$(signing_end_of_each "$keyring" | while read -r fingerprint when; do
        [ -n "$when" ] || continue
        [ $# -eq 0 ] || printf ' %s \n' "$@" | grep -qF " $fingerprint " || continue
        echo "$when"
    done | sort -n | head -n 1)
    [ -z "$first" ] || date -u -d "@$((first - 86400))" +%F
}

# previous_last_valid_day DIR: that day for the keys that signed the
# InRelease of the repository in DIR, as its keyring holds them.
previous_last_valid_day() {
    local keyring="$key_home/previous.gpg"
    previous_keyring "$1" "$keyring" || return 0
    # shellcheck disable=SC2046 # one word a key
    last_valid_day "$keyring" $(gpgv --status-fd 1 --keyring "$keyring" "$1/dists/stable/InRelease" 2>/dev/null |
        awk '$2 == "VALIDSIG" { print $NF }')
}

# expiry_fault FILE: what makes the key in FILE unfit to sign a release that
# clients must take for a year to come, if anything.
expiry_fault() {
    local when
    when=$(signing_end "$1")
    [ -n "$when" ] || return 0
    if [ "$when" -le "$(date +%s)" ]; then
        echo "expired on $(date -u -d "@$when" +%F)"
    elif [ "$when" -lt $(($(date +%s) + 365 * 86400)) ]; then
        echo "expires on $(date -u -d "@$when" +%F), within a year"
    fi
}

# preset_passphrase FINGERPRINT FILE: gives gpg's agent the passphrase in
# the first line of FILE for each part of the key, so that it signs with
# several keys at once; it goes through a pipe, never a command line.
preset_passphrase() {
    local grip hex
    hex=$(head -n 1 "$2" | tr -d '\n' | od -An -v -tx1 | tr -d ' \n')
    for grip in $(gpg_run_home --with-colons --with-keygrip --list-secret-keys "$1" | awk -F: '$1 == "grp" { print $10 }'); do
        echo "PRESET_PASSPHRASE $grip -1 $hex" |
            gpg-connect-agent --homedir "$key_home" --no-ext-connect 9>&- 2>/dev/null | grep -q '^OK' || return 1
    done
}

# refuse_unfit_key WHAT FILE NAME: refuses, in one line, the WHAT (NAME), whose
# public key is in FILE, if Debian 13's apt would not take it or it has
# expired: an expired key cannot sign, and is refused before it tries.
refuse_unfit_key() {
    local weak soon
    weak=$(too_weak "$2")
    [ -z "$weak" ] || {
        echo "The $1 $3 is too weak for Debian 13's apt ($(echo "$weak" | head -n 1)): make an Ed25519 key, or RSA of 3072 bits or more, with SHA-256 or stronger." >&2
        return 1
    }
    soon=$(expiry_fault "$2")
    case $soon in
    expired*) echo "The $1 $3 $soon: extend its expiry (gpg --quick-set-expire) and release again." >&2; return 1 ;;
    esac
}

# take_key WHAT FILE PASSPHRASE_FILE VARIABLE: imports the secret key in
# FILE, the release key or its successor, with its primary key or without
# (gpg --export-secret-subkeys), and prints its fingerprint; its public key
# is left in $key_home/FINGERPRINT.gpg.
take_key() {
    local what="$1" file="$2" passphrase="$3" variable="$4" secret fingerprint
    [ -r "$file" ] || { echo "The $what $file cannot be read." >&2; return 1; }
    secret=$(gpg_run_home --with-colons --show-keys "$file" 2>/dev/null | grep -c '^sec:') || true
    [ "$secret" = 1 ] || { echo "$file does not hold one OpenPGP secret key." >&2; return 1; }
    refuse_unfit_key "$what" "$file" "in $file" || return 1
    gpg_run_home --import "$file" 2>/dev/null || { echo "gpg cannot import the $what in $file." >&2; return 1; }
    fingerprint=$(fingerprints "$file")
    gpg_run_home --export-options export-minimal --export "$fingerprint" >"$key_home/$fingerprint.gpg"
    if [ -n "$passphrase" ]; then
        [ -r "$passphrase" ] && preset_passphrase "$fingerprint" "$passphrase" ||
            { echo "The passphrase of the $what cannot be read from $passphrase." >&2; return 1; }
    fi
    echo | gpg_run_home --local-user "$fingerprint" --detach-sign >/dev/null 2>&1 || {
        echo "The $what in $file cannot sign: if it has a passphrase, name a file holding it with $variable." >&2
        return 1
    }
    echo "$fingerprint"
}

# take_own_key WHAT ID: the key ID in the releaser's own home, as take_key
# takes a file: it must have a secret subkey, or primary key, that signs.
take_own_key() {
    local what="$1" id="$2" fingerprint
    fingerprint=$(gpg_releaser_home --with-colons --list-secret-keys -- "$id" 2>/dev/null |
        awk -F: '$1 == "sec" { primary = 1; next } $1 == "fpr" && primary { print $10 } { primary = 0 }')
    [ -n "$fingerprint" ] && [ "$(echo "$fingerprint" | wc -l)" = 1 ] ||
        { echo "The gpg home $own_home holds no one secret key $id for the $what." >&2; return 1; }
    gpg_releaser_home --export-options export-minimal --export "$fingerprint" >"$key_home/$fingerprint.gpg"
    refuse_unfit_key "$what" "$key_home/$fingerprint.gpg" "$fingerprint" || return 1
    echo | gpg_releaser_home --local-user "$fingerprint" --detach-sign >/dev/null 2>&1 || {
        echo "The $what $fingerprint in $own_home cannot sign: its signing subkey must be there or on its card, and its passphrase asked by the agent's pinentry or in the file that BITFACTS_RELEASE_KEY_PASSPHRASE_FILE names." >&2
        return 1
    }
    echo "$fingerprint"
}

# new_key_home: the release's own gpg home, for throwaway keys and for
# reading keyrings.
new_key_home() {
    key_home=$(mktemp -d "${TMPDIR:-/tmp}/release-key.XXXXXX")
    echo allow-preset-passphrase >"$key_home/gpg-agent.conf"
    own_home='' own_passphrase=''
}

# refuse_short_lived_keys WHERE [NEXT_WHERE]: the expiry policy, with the
# keys open: a successor must last a year, and so must the release key
# unless it has one.
refuse_short_lived_keys() {
    local soon
    if [ -n "${next_key:-}" ]; then
        soon=$(expiry_fault "$key_home/$next_key.gpg")
        [ -z "$soon" ] || {
            echo "The next release key $2 $soon: make a successor that lasts longer than the key it succeeds." >&2
            return 1
        }
    fi
    soon=$(expiry_fault "$key_home/$release_key.gpg")
    [ -z "$soon" ] || [ -n "${next_key:-}" ] || {
        echo "The release key $1 $soon: extend its expiry (gpg --quick-set-expire), or name its successor with --next-key (--next-key-id)." >&2
        return 1
    }
}

# say_unprotected WHAT FILE: says so when the secret key in FILE has no
# passphrase: taken, as keys kept in a CI's secret store often have none.
say_unprotected() {
    ! gpg_run_home --list-packets "$2" 2>/dev/null | grep -q '^	skey\[[0-9]*\]: \[[0-9]* bits\]' ||
        echo "The $1 in $2 has no passphrase: whoever reads the file can sign with it."
}

open_release_key() {
    local file="$1" passphrase="$2" next="${3:-}" next_passphrase="${4:-}"
    new_key_home
    next_key=''
    if [ -z "$file" ]; then
        [ -z "$next" ] || { echo "--next-key names the successor of the release key: name that key too, with --key." >&2; return 1; }
        echo "No release key is named (--key, --key-id, or BITFACTS_RELEASE_KEY or _KEY_ID): the release is signed with a throwaway key, made for this run."
        release_key=$(make_key --subkey "bitfacts throwaway release key") || return 1
        release_keys=$release_key
        gpg_run_home --export-options export-minimal --export "$release_key" >"$key_home/$release_key.gpg"
        return 0
    fi
    release_key=$(take_key "release key" "$file" "$passphrase" BITFACTS_RELEASE_KEY_PASSPHRASE_FILE) || return 1
    release_keys=$release_key
    say_unprotected "release key" "$file"
    if [ -n "$next" ]; then
        next_key=$(take_key "next release key" "$next" "$next_passphrase" BITFACTS_RELEASE_NEXT_KEY_PASSPHRASE_FILE) ||
            return 1
        [ "$next_key" != "$release_key" ] || { echo "--next-key names the release key itself." >&2; return 1; }
        say_unprotected "next release key" "$next"
        release_keys="$release_key $next_key"
    fi
    refuse_short_lived_keys "in $file" "in $next"
}

open_own_release_key() {
    local id="$1" next="${3:-}"
    new_key_home
    own_home=${GNUPGHOME:-$HOME/.gnupg} own_passphrase=$2 next_key=''
    if [ -n "$own_passphrase" ] && [ ! -r "$own_passphrase" ]; then
        echo "The passphrase of the release key cannot be read from $own_passphrase." >&2
        return 1
    fi
    release_key=$(take_own_key "release key" "$id") || return 1
    release_keys=$release_key
    if [ -n "$next" ]; then
        next_key=$(take_own_key "next release key" "$next") || return 1
        [ "$next_key" != "$release_key" ] || { echo "--next-key-id names the release key itself." >&2; return 1; }
        release_keys="$release_key $next_key"
    fi
    refuse_short_lived_keys "$release_key" "${next_key:-}"
}

trusted_keyring() {
    if [ -n "${1:-}" ]; then
        echo "$1/bitfacts-archive-keyring.gpg"
    else
        echo "$key_home/release.gpg"
    fi
}

# previous_keyring DIR OUT: writes to OUT the keyring that the newest
# keyring package of the repository in DIR carries, if it has one.
previous_keyring() {
    previous_keyring_file "$1" bitfacts-archive-keyring.gpg >"$2"
}

# previous_keyring_file DIR NAME: prints the keyring NAME that the newest
# keyring package of the repository in DIR installs; fails if it has none.
previous_keyring_file() {
    local file
    file=$(/usr/bin/python3 release/records.py fields "$1/$index" Version,Filename Package=bitfacts-archive-keyring 2>/dev/null |
        sort -V | tail -n 1 | cut -d' ' -f2)
    [ -n "$file" ] && dpkg-deb --fsys-tarfile "$1/$file" 2>/dev/null |
        tar -xO "./usr/share/keyrings/$2" 2>/dev/null
}

# retired_keyring DIR KEYS OUT: writes to OUT the keys that changes of key
# have retired: those that the newest keyring package of the repository in
# DIR carries, in its keyring or among its retired keys, but for KEYS. OUT is
# empty when there are none, or no DIR.
retired_keyring() {
    local home="$key_home/retired" fingerprint retired=''
    rm -rf "$home" && mkdir -m 0700 "$home"
    : >"$3"
    if [ -n "$1" ]; then
        for name in bitfacts-archive-keyring.gpg bitfacts-archive-removed-keys.gpg; do
            previous_keyring_file "$1" "$name" >"$home/$name" || continue
            gpg --homedir "$home" --batch --quiet --no-tty --import "$home/$name" 2>/dev/null
        done
        for fingerprint in $(gpg --homedir "$home" --batch --with-colons --list-keys 2>/dev/null |
            awk -F: '$1 == "pub" { primary = 1; next } $1 == "fpr" && primary { print $10 } { primary = 0 }'); do
            case " $2 " in
            *" $fingerprint "*) ;;
            *) retired="$retired $fingerprint" ;;
            esac
        done
        # shellcheck disable=SC2086 # one word a key
        [ -z "$retired" ] || gpg --homedir "$home" --batch --export $retired >"$3"
        gpgconf --homedir "$home" --kill all 2>/dev/null || true
    fi
    rm -rf "$home"
}

# check_previous DIR TRUSTED: prints the .debs and the source packages' files
# of the repository in DIR, as paths in it, after checking that it is one of
# ours as it was signed: its InRelease signed by a key of the keyring that
# its own keyring package carries (or, in a repository without one, of
# TRUSTED), its Packages and Sources the ones that InRelease lists, and each
# file the one that they list; and that
# its keyring holds a key of TRUSTED, the keyring of the release key: the one
# that its users trust. Refuses, in one line, what is not.
check_previous() {
    local dir="$1" trusted="$2" keyring="$key_home/previous.gpg" release debs sources
    previous_keyring "$dir" "$keyring" || cp "$trusted" "$keyring"
    release=$(gpgv --keyring "$keyring" --output - "$dir/dists/stable/InRelease" 2>/dev/null) || {
        echo "$dir is not a repository of ours: it has no dists/stable/InRelease signed by a key of its keyring." >&2
        return 1
    }
    listed_as_signed "$release" "$dir" "$index" || {
        echo "$dir is not a repository of ours as it was signed: its Packages is not the one that its InRelease lists." >&2
        return 1
    }
    debs=$(/usr/bin/python3 release/records.py fields "$dir/$index" Filename)
    printf '%s\n' "$debs" | grep -qvxE 'pool/main/b/bitfacts/(bitfacts(-dbgsym)?_[A-Za-z0-9.+~-]+_amd64|bitfacts-(archive-keyring|apt-source)_[A-Za-z0-9.+~-]+_all)\.deb' && {
        echo "$dir is not a repository of ours: its Packages lists other files than bitfacts .debs in its pool." >&2
        return 1
    }
    /usr/bin/python3 release/records.py fields "$dir/$index" SHA256,Filename | sed 's/ /  /' |
        (cd "$dir" && sha256sum --quiet -c >/dev/null 2>&1) || {
        echo "$dir is not a repository of ours as it was signed: a .deb in its pool is not the one that its Packages lists." >&2
        return 1
    }
    # The source of each version that it offers, which the next offers too.
    listed_as_signed "$release" "$dir" "$source_index" || {
        echo "$dir is not a repository of ours as it was signed: its Sources is not the one that its InRelease lists." >&2
        return 1
    }
    sources=$(/usr/bin/python3 release/records.py files "$dir/$source_index")
    if printf '%s' "$sources" | grep -qvxE '[0-9a-f]{64}  pool/main/b/bitfacts/bitfacts_[A-Za-z0-9.+~-]+\.(dsc|debian\.tar\.xz|orig\.tar\.gz(\.asc)?)'; then
        echo "$dir is not a repository of ours: its Sources lists other files than those of bitfacts source packages in its pool." >&2
        return 1
    fi
    if [ -n "$sources" ] && ! printf '%s\n' "$sources" | (cd "$dir" && sha256sum --quiet -c >/dev/null 2>&1); then
        echo "$dir is not a repository of ours as it was signed: a file of a source package in its pool is not the one that its Sources lists." >&2
        return 1
    fi
    fingerprints "$keyring" | grep -qxF "$(fingerprints "$trusted")" || {
        echo "The keyring of the previous release, in $dir, does not hold the release key, so its users would refuse this release: release once with --key set to a key it holds and --next-key to this one first." >&2
        return 1
    }
    printf '%s\n' "$debs"
    [ -z "$sources" ] || printf '%s\n' "$sources" | cut -d' ' -f3
}

# listed_as_signed RELEASE DIR INDEX: the index INDEX of the repository in
# DIR is the one that RELEASE, its Release as signed, lists.
listed_as_signed() {
    local sum
    sum=$(printf '%s\n' "$1" | /usr/bin/python3 release/records.py sums - 2>/dev/null |
        awk -v name="${3#dists/stable/}" '$3 == name { print $1 }')
    [ -n "$sum" ] && echo "$sum  $2/$3" | sha256sum --quiet -c >/dev/null 2>&1
}

sign() {
    local keys="$1" mode="$2" file="$3" out="$4" one
    set -- --digest-algo SHA512 --output "$out"
    for one in $keys; do
        set -- "$@" --local-user "$one"
    done
    rm -f "$out"
    case $mode in
    clear) gpg_holding "$keys" "$@" --clearsign "$file" ;;
    armored) gpg_holding "$keys" "$@" --armor --detach-sign "$file" ;;
    binary) gpg_holding "$keys" "$@" --detach-sign "$file" ;;
    esac
}

export_keyring() {
    # shellcheck disable=SC2086 # one word a key
    gpg_holding "$1" --export-options export-minimal --export $1 >"$2.gpg"
    # shellcheck disable=SC2086
    gpg_holding "$1" --export-options export-minimal --armor --export $1 >"$2.asc"
}

# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the release command's refusals, and what it
# takes, in a part of the proof of their own.

# release_refuses ARGUMENTS TEXT: release.sh --check ARGUMENTS refuses, in
# one line on standard error that says TEXT, with the timestamp options and the
# address that this release was given ($stamping, $addressing). The check
# stops before anything is built or locked, so that a refusal that does not
# come fails at once.
release_refuses() {
    at_check "release.sh $1"
    local status=0
    # shellcheck disable=SC2086 # the options and their values, one word each
    sh scripts/release.sh --check $stamping $addressing $1 >"$proof/refusal.out" 2>"$proof/refusal.err" || status=$?
    if [ "$status" -eq 0 ]; then
        echo "release.sh $1 does not refuse." >&2
        return 1
    fi
    [ "$(grep -c . "$proof/refusal.err")" = 1 ] && grep -q "$2" "$proof/refusal.err" || {
        echo "release.sh $1 does not refuse in one line that says \"$2\"; it exits with $status, and says:" >&2
        cat "$proof/refusal.out" "$proof/refusal.err" >&2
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

# certificates: code-signing certificates for the key in $proof/one.key, of
# CN=one: one.pem, as an authority issues them, for two years; self.pem,
# self-signed; no-usage.pem, not for code signing; short.pem, for 30 days.
certificates() (
    cd "$proof" || exit 1
    umask 077
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=proof-ca -days 800 \
        -addext basicConstraints=critical,CA:TRUE -keyout ca.key -out ca.pem 2>/dev/null &&
        openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=one -keyout one.key \
            -out one.csr 2>/dev/null &&
        openssl req -x509 -key one.key -subj /CN=one -days 730 -addext extendedKeyUsage=codeSigning \
            -out self.pem 2>/dev/null || exit 1
    while read -r name days usage; do
        echo "$usage" >"$name.ext"
        openssl x509 -req -in one.csr -CA ca.pem -CAkey ca.key -set_serial 1 -days "$days" -extfile "$name.ext" \
            -out "$name.pem" 2>/dev/null || exit 1
    done <<EOF
one 730 extendedKeyUsage=codeSigning
no-usage 730 keyUsage=digitalSignature
short 30 extendedKeyUsage=codeSigning
EOF
    chmod 644 ./*.pem
)

# set_identity HOME NAME=VALUE...: set-identity.py, reading keys from the
# gpg home HOME.
set_identity() {
    local home="$1"
    shift
    GNUPGHOME=$home /usr/bin/python3 scripts/set-identity.py "$@"
}

# try_real_address: in a clone of the commit with an identity of its own,
# the release command refuses, in one line, no release key, no code-signing
# certificate, a key file that others may read, release keys or a signer
# other than those that the identity gives, and a file that still names the
# example address; and takes its own keys and certificate, none of them so.
try_real_address() (
    git clone --quiet "$PWD" "$proof/real"
    cd "$proof/real" || return 1
    # set-identity.py reads the signing subkeys of the release keys, and of
    # another, from a gpg home of their public keys, not the releaser's.
    new_exit_stack
    other=$(make_key "another release key")
    identity_home=$(mktemp -d "$TMPDIR/identity.XXXXXX")
    on_exit "gpgconf --homedir '$identity_home' --kill all"
    gpg_run_home --export "$other" | gpg --homedir "$identity_home" --batch --quiet --import
    gpg --homedir "$identity_home" --batch --quiet --import "$key_home/$release_key.gpg"
    set_identity "$identity_home" site=https://releases.bitfacts.internal \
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
    # A secret that its group or others may read, in each file that may
    # hold one, named as it is or through a link: refused before it is read.
    while IFS='|' read -r file mode setting; do
        echo "a secret" >"$proof/$file"
        chmod "$mode" "$proof/$file"
        ln -sf "$file" "$proof/link-to-$file"
        for name in "$file" "link-to-$file"; do
            case $setting in
            --*) release_refuses "$setting $proof/$name" "$proof/$name holds a secret, but others may read it" </dev/null ;;
            *) (export "$setting=$proof/$name" &&
                release_refuses "$real_key" "$proof/$name holds a secret, but others may read it" </dev/null) ;;
            esac
        done
    done <<EOF
readable.key|644|--key
group.key|640|--key
next.key|604|--key $proof/b.key --next-key
passphrase|640|BITFACTS_RELEASE_KEY_PASSPHRASE_FILE
signing.key|640|BITFACTS_SIGNING_KEY
signing.p12|644|BITFACTS_SIGNING_PKCS12
password|604|BITFACTS_SIGNING_PASSWORD_FILE
pin|640|BITFACTS_SIGNING_PIN_FILE
EOF
    # A key file that its owner alone reads, through a link.
    if [ -z "$own_home" ]; then
        ln -sf "$proof/real.key" "$proof/link-to-real.key"
        release_takes "--key $proof/link-to-real.key" "its own key file through a link"
    fi
    # The README's note that nothing is published, left.
    { head -n 2 README.md && printf '**Not published yet:** no release has been made.\n\n' && tail -n +3 README.md; } \
        >README.new && mv README.new README.md
    git -c user.name=proof -c user.email=proof@invalid commit --quiet -am "The note, left"
    release_refuses "$real_key" "README.md says at its top that nothing is published yet"
    git -c user.name=proof -c user.email=proof@invalid revert --quiet --no-edit HEAD
    release_takes "$real_key" "its own keys and certificate at an address of its own"
    # What no Windows trusts, or not for as long as the release is installed.
    while IFS='|' read -r certificate text; do
        (export BITFACTS_SIGNING_CERT="$proof/$certificate" && release_refuses "$real_key" "$text" </dev/null)
    done <<EOF
self.pem|The code-signing certificate of one is self-signed
no-usage.pem|The code-signing certificate of one is not for code signing
short.pem|The code-signing certificate of one expires on .*, within the year
EOF
    # A key made with the guide's command before the identity was given.
    example=$(make_key "bitfacts release key <maintainers@bitfacts.example>")
    (umask 077 && gpg_run_home --export-secret-keys "$example" >"$proof/example.key")
    release_refuses "--key $proof/example.key" "The release key $example names the example address in its user ID"
    (stamping="--timestamp-url http://127.0.0.1:9/" &&
        release_refuses "$real_key" 'No timestamp server of "http://127.0.0.1:9/" gives a stamp')
    # Keys and a signer other than those that users are told to check for.
    set_identity "$identity_home" windows_signer=another
    git -c user.name=proof -c user.email=proof@invalid commit --quiet -am "Another signer"
    release_refuses "$real_key" "as impar.exe's signer, but the code-signing certificate is one's"
    set_identity "$identity_home" windows_signer=
    git -c user.name=proof -c user.email=proof@invalid commit --quiet -am "No signer"
    release_refuses "$real_key" "gives users no signer as impar.exe's signer"
    sed -i "s/^release_subkeys=.*/release_subkeys=$other/" identity.conf
    git -c user.name=proof -c user.email=proof@invalid commit --quiet -am "Another subkey"
    release_refuses "$real_key" "identity.conf gives users the signing subkeys $other, but the release keys sign with"
    set_identity "$identity_home" windows_signer=one "release_keys=$other"
    git -c user.name=proof -c user.email=proof@invalid commit --quiet -am "Another key"
    release_refuses "$real_key" "identity.conf gives users the release keys $other, but $release_key sign"
    sed -i 's|maintainers@[^>]*>|maintainers@bitfacts.example>|' SECURITY.md
    git -c user.name=proof -c user.email=proof@invalid commit --quiet -am "The example address, left"
    release_refuses "$real_key" "still name the example address, bitfacts.example: SECURITY.md\."
)

# try_refusals: the release command refuses, in one line, a key too weak for
# Debian 13's apt, a key file it cannot read or that holds two keys, a
# timestamp server of another scheme than http or https, a key that expires
# within a year with no successor, and a successor that does, a previous
# repository that is not ours, one whose .deb or source package was changed
# after signing, and one whose users do not trust the release key, an
# address at a site's root, one over http, one that is not the project's,
# none at all but for a rehearsal, a commit tagged with another version, a
# named code-signing certificate with no timestamp server, or whose files
# are not there or not of one key, what try_real_address tries, in the
# releaser's own gpg home a key that is not there, and a code-signing token
# whose module does not load or that holds no such key; takes a key that
# expires soon when its successor is named, and warns of a previous
# repository that clients take for less than 90 more days, and not of one
# for longer; a key with a signing subkey, its primary key exported or not;
# each as this release was run, with its keys, timestamp options and
# address; and leaves build/dist as it was.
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
    change_last_byte "$(ls "$proof/changed-deb/pool/main/b/bitfacts/"bitfacts_*_amd64.deb)"
    # And this release's, with one byte of its source package changed.
    cp -r "$dist/apt" "$proof/changed-source"
    change_last_byte "$proof/changed-source/pool/main/b/bitfacts/bitfacts_$debian_version.debian.tar.xz"
    soon_day=$(date -u -d "@$(signing_end "$proof/soon.key")" +%F)
    cat "$proof/soon.key" "$proof/sha1.key" >"$proof/two.key"
    # The arguments, and what the one line of the refusal says.
    while IFS='|' read -r arguments text; do
        release_refuses "$arguments" "$text" </dev/null
    done <<EOF
--key $proof/rsa2048.key|too weak
--key $proof/sha1.key|too weak
--key $proof/no-such.key|cannot be read
--key $proof/two.key|does not hold one OpenPGP secret key
--key $proof/soon.key|expires on $soon_day, within a year
--key $proof/b.key --next-key $proof/soon.key|The next release key in $proof/soon.key expires on $soon_day, within a year
$our_key --previous $proof/foreign-key|not a repository of ours
$our_key --previous $proof/changed-deb|a .deb in its pool is not the one that its Packages lists
$our_key --previous $proof/changed-source|a file of a source package in its pool is not the one that its Sources lists
--key $proof/b.key --previous $proof/rotation-a|release once with --key set to a key it holds and --next-key
$our_key --url https://127.0.0.1:8799/|below a site's root
$our_key --url http://bitfacts.example/apt|no https address
$our_key --url https://elsewhere.example/apt|identity.conf publishes releases at
EOF
    # Timestamp servers at an address of another scheme, alone or in a list.
    for servers in ftp://127.0.0.1/ "http://127.0.0.1:9/;ftp://127.0.0.1/" "http://127.0.0.1:9/;"; do
        (stamping="--timestamp-url $servers" && release_refuses "$our_key" "names no http or https address" </dev/null)
    done
    # A previous repository that installed clients take for less than 90
    # more days is said to be, and one that they take for longer is not.
    for days in 60 120; do
        horizon=$(make_key "bitfacts proof key that signs for $days days" ed25519 "${days}d")
        { gpg_run_home --export "$horizon" && cat "$key_home/keyring.gpg"; } >"$proof/horizon-$days.gpg"
        apt_source_packages "" "$proof/horizon-packages-$days" "$proof/horizon-$days.gpg" "$proof/rotation.sources" \
            "$dist/$deb"
        repository "" "$proof/horizon-$days" "$horizon" "" "" "$dist/$deb" "$proof/horizon-packages-$days/"bitfacts-*_all.deb
        release_takes "$our_key --previous $proof/horizon-$days" "a previous repository signed for $days more days"
        warned=no
        ! grep -q "in less than 90 days: publish this release before then" "$proof/refusal.out" || warned=yes
        [ "$warned" = "$([ "$days" -lt 90 ] && echo yes || echo no)" ] ||
            { cat "$proof/refusal.out" >&2; echo "A previous repository signed for $days more days is warned of: $warned." >&2; exit 1; }
    done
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
        certificates
        (umask 077 && openssl genpkey -algorithm ec -pkeyopt ec_paramgen_curve:P-256 -out "$proof/other.key" 2>/dev/null)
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
        grep -q "^This is a rehearsal at .*, which nobody can take: it skips" "$proof/refusal.out" &&
            grep -q "^The release key in $proof/b.key has no passphrase" "$proof/refusal.out" || {
            echo "release.sh does not say that a rehearsal is one, and that a key file has no passphrase:" >&2
            cat "$proof/refusal.out" >&2
            exit 1
        }
        release_takes "--key $proof/b-subkey.key --no-tests" "a signing subkey without its primary key"
    )

    [ "$(cd "$dist" && find . -type f | LC_ALL=C sort | xargs sha256sum)" = "$sums" ] ||
        { echo "A refused run changed build/dist." >&2; exit 1; }
    echo "release.sh refuses, in one line each, a weak RSA key, a key with a SHA-1 self-signature, a key it cannot read, a file of two keys, a timestamp server that is not http or https, a key that expires within a year with no successor, a successor that does, a repository signed by another key as the previous one, one whose .deb or source package was changed after signing, a new key that the previous release's keyring does not hold, an address at a site's root, one over http, one that is not the project's, none at all, a commit tagged with another version, a code-signing certificate with no timestamp server, one whose files are not there or not of one key, at an address that users reach no release key, no certificate, a secret in a key, passphrase, password or PIN file that its group or others may read, named as it is or through a link, the README's note that nothing is published, a self-signed certificate, one not for code signing, one that expires within a year, a key whose user ID names the example address, a timestamp server that does not answer, keys and a signer that users are not told of, or none, and a file that names the example address${own_home:+, and a key that the gpg home of the releaser does not hold}${BITFACTS_SIGNING_PKCS11_KEY:+, and a token whose module does not load or that holds no such key}; it takes a key that expires soon when its successor is named, and warns of a previous repository that clients take for less than 90 more days, and not of one for longer, a key with a signing subkey, its primary key exported or not, its own keys at an address of its own, and no address for a rehearsal."
}

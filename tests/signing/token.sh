#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Signs as a releaser must: in a copy of the sources, a build whose
# code-signing key is in the token that make-token.sh made in TOKEN, its
# chain taken from the token and its PIN from a file, and whose timestamps
# come from a list of named servers, one down and then a throwaway
# authority, all named in the environment as the release's root names
# them, passes its signing tests, with the PIN in no file and on no command
# line of the signing tools; a wrong PIN, a module that does not load, a
# key that is not there and a certificate named beside the token that is
# not its key's each fail the install in one line that says which, leaving
# impar.exe unsigned; and a module named with no key fails the configure.
#
# usage: token.sh OSSLSIGNCODE P11TOOL MODULE TOKEN SOURCE_DIR WORK_DIR -- CMAKE_ARG...
set -eu
export LC_ALL=C

# Run again by itself with the authority's address, once it answers.
served=
if [ "$1" = --served ]; then
    served=$2
    shift 2
fi
osslsigncode=$1 p11tool=$2 module=$3 token=$4 src=$5 work=$6
shift 7
signing=$src/packaging/signing
key='pkcs11:token=bitfacts-test;object=code-signing;type=private'
if [ -z "$served" ]; then
    rm -rf "$work"
    mkdir -p "$work/bitfacts" "$work/tools"
    trap 'rm -rf "$work"' EXIT
    trap 'exit 1' INT TERM
    tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/bitfacts" -xf -
    cmake -D OPENSSL="$(command -v openssl)" -D DIR="$work/authority" -P "$signing/throwaway-timestamp-authority.cmake"
    sh "$signing/with-timestamp-authority.sh" "$work/authority" "$(command -v openssl)" "$(command -v python3)" \
        sh "$0" --served @url@ "$osslsigncode" "$p11tool" "$module" "$token" "$src" "$work" -- "$@"
    exit
fi
. "$(dirname "$0")/../lib/own-credentials.sh"
export SOFTHSM2_CONF="$token/softhsm2.conf"
pin=$(head -n 1 "$token/pin")
status=0
fail() {
    echo "$*"
    status=1
}

# The signing tools, each writing its command line down before it runs.
for tool in osslsigncode:"$osslsigncode" p11tool:"$p11tool"; do
    printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/command-lines"\nexec "%s" "$@"\n' "$work" "${tool#*:}" \
        >"$work/tools/${tool%%:*}"
    chmod +x "$work/tools/${tool%%:*}"
done

# The token's settings, as the release and its root take them: from the
# environment, which the first configure of a build keeps in its cache.
export BITFACTS_SIGNING_PKCS11_MODULE="$module" BITFACTS_SIGNING_PKCS11_KEY="$key" \
    BITFACTS_SIGNING_PIN_FILE="$token/pin" BITFACTS_SIGNING_CA="$token/ca.pem" \
    BITFACTS_TIMESTAMP_URL="http://127.0.0.1:9/;$served" BITFACTS_TIMESTAMP_CA="$work/authority/ca.pem"

# configure BUILD [CMAKE_ARG...]: a build in BUILD, with the signing tools
# that write their command lines down.
configure() {
    local build="$1"
    shift
    cmake -S "$work/bitfacts" -B "$build" "$@" -DOSSLSIGNCODE="$work/tools/osslsigncode" \
        -DP11TOOL="$work/tools/p11tool" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
}

# build BUILD: impar and its notices, which the install signs and installs.
build() {
    cmake --build "$1" --target impar notices >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
}

configure "$work/build" "$@"
build "$work/build"
ctest --test-dir "$work/build" --no-tests=error --output-on-failure \
    -R '^packages\.(zip|msi)\.(authenticode|timestamp)$' >"$work/ctest.log" 2>&1 ||
    { cat "$work/ctest.log"; fail "The signing tests of a build whose key is in a token fail, as above."; }
for test in zip.authenticode msi.authenticode zip.timestamp msi.timestamp; do
    grep -qE "Test +#[0-9]+: packages\.$test \.+ +Passed" "$work/ctest.log" ||
        fail "packages.$test did not run and pass in the build whose key is in a token."
done
grep -q -- "-pkcs11module $module" "$work/command-lines" ||
    fail "The build whose key is in a token did not sign through its PKCS#11 module."
! grep -rlF -- "$pin" "$work" || fail "The files above hold the token's PIN."

# refused BUILD WITH TEXT: the install of BUILD fails, saying in one line
# that impar.exe is not signed: TEXT, and leaves it unsigned.
refused() {
    rm -rf "$work/installed"
    if cmake --install "$1" --prefix "$work/installed" >"$work/install.log" 2>&1; then
        fail "With $2, the install succeeds."
    elif [ "$(grep -c 'is not signed' "$work/install.log")" != 1 ] ||
        ! grep -qxF "impar.exe is not signed: $3." "$work/install.log"; then
        cat "$work/install.log"
        fail "With $2, the install does not fail in one line that says \"$3\"."
    fi
    ! "$osslsigncode" extract-signature -in "$work/installed/bin/impar.exe" -out "$work/signature" >/dev/null 2>&1 ||
        fail "With $2, the install leaves a signed impar.exe."
    rm -f "$work/signature"
}
# Each a setting that the cache takes in place of the environment's, the
# others as the environment gave them; the cache keeps the rest, the
# toolchain among them.
echo 000000 >"$work/wrong-pin"
while IFS='|' read -r setting value text; do
    configure "$work/build" -DCODE_SIGNING_PIN_FILE="$token/pin" -DCODE_SIGNING_PKCS11_MODULE="$module" \
        "-DCODE_SIGNING_PKCS11_KEY=$key" "-D$setting=$value"
    refused "$work/build" "$setting $value" "$text"
done <<CASES
CODE_SIGNING_PIN_FILE|$work/wrong-pin|The PIN in $work/wrong-pin does not open the token of $key
CODE_SIGNING_PKCS11_MODULE|$work/no-such-module.so|The PKCS#11 module $work/no-such-module.so does not load
CODE_SIGNING_PKCS11_KEY|${key%%;*};object=no-such-key;type=private|No token of $module holds a private key that ${key%%;*};object=no-such-key;type=private names
CASES
# A certificate named beside the token, in a build of its own, which is
# not that of the token's key.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=another -days 1 \
    -keyout "$work/another.key" -out "$work/another.pem" 2>/dev/null
(export BITFACTS_SIGNING_CERT="$work/another.pem" && configure "$work/build-certificate" "$@") || exit 1
build "$work/build-certificate"
refused "$work/build-certificate" "BITFACTS_SIGNING_CERT beside the token" \
    "The key that $key names is not the key of the certificate $work/another.pem"
# A module with no key: the configure refuses, naming both settings.
if (unset BITFACTS_SIGNING_PKCS11_KEY && configure "$work/build-module" "$@") >"$work/module.log" 2>&1; then
    fail "A module named with no key is taken."
elif ! grep -qF "BITFACTS_SIGNING_PKCS11_MODULE and BITFACTS_SIGNING_PKCS11_KEY" "$work/module.log"; then
    cat "$work/module.log"
    fail "A module named with no key is refused without naming both settings."
fi
! grep -F -- "$pin" "$work/command-lines" >/dev/null || fail "A signing tool was given the token's PIN on its command line."
exit "$status"

# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh

# Sourced by the project's scripts: the one list of the Debian packages that
# the build and the tests need, and quiet steps that log their output.
#
#   install_missing GROUP...  installs the missing packages of the groups as
#                             root, and otherwise prints the command that would
#   have GROUP...             succeeds when every package of the groups is here
#   step WHAT COMMAND...      runs COMMAND with its output in the log, showing
#                             one line, or the end of the log when it fails

log=build/setup.log

packages_of() {
    for group in "$@"; do
        case $group in
        # The compiler and CMake, git, which dates the packages by the last commit,
        # and python3, which finds the licences of what the programs carry.
        build) echo g++ cmake ninja-build libgtest-dev git python3 ;;
        # What builds the .deb as Debian does (debhelper, with build-essential,
        # which dpkg-buildpackage wants, and mandoc, which reads the manual
        # pages in its tests), and lintian, which checks it.
        deb) echo dpkg-dev debhelper build-essential mandoc lintian ;;
        # What the tests check the sources, the programs, the packages and
        # their SBOMs with (gpg and its agent make the keys that the key scan
        # must find; shellcheck reads the shell files; pgrep finds what a test
        # started), and what varies the conditions of a second build
        # (directory order, a French locale).
        test) echo clang-format clang-tidy file python3-pefile python3-license-expression python3-debian reuse \
            shellcheck procps disorderfs locales gpg gpg-agent ;;
        # The 32-bit Windows cross compiler, Wine as on 32- and on 64-bit
        # Windows, zip for the package, wixl and msitools for the installer
        # (and faketime, which stops wixl's clock), and osslsigncode and
        # openssl, which sign impar.exe and the installer (with a throwaway
        # certificate by default); OpenSSL's PKCS#11 engine and p11tool
        # sign with a key in a token and check it, p11-kit's client module
        # reaches a token on the host from a release's root, and SoftHSM2
        # makes a token for the tests.
        windows) echo g++-mingw-w64-i686-posix wine wine32:i386 wine64 zip wixl msitools faketime \
            osslsigncode openssl libengine-pkcs11-openssl gnutls-bin p11-kit-modules softhsm2 ;;
        # What makes a bare Debian root to try the README's commands or
        # build a release in, and checks that no key reaches a release.
        bare) echo mmdebstrap openssl ;;
        # What signs a release with its OpenPGP key and checks what it
        # signed; and what indexes its apt repository, in the build root.
        # file tells the key scan a binary OpenPGP secret key; msitools and
        # python3-yaml read the installer and the manifests that name it,
        # and python3-debian Debian's records;
        # p11-kit serves a code-signing token to the release's root, and
        # p11tool checks it; rsync publishes it as the guide says, for the
        # proof; debsign signs the source package and the .changes, and
        # piuparts tries the .deb as Debian's archive does.
        release) echo gpg gpg-agent gpgv file msitools python3-yaml python3-debian p11-kit gnutls-bin rsync devscripts \
            piuparts ;;
        # What the release's check reads the keys, the certificate, a token
        # and the previous repository's records with.
        check) echo git gpg gpg-agent openssl gnutls-bin python3-debian ;;
        repository) echo apt-utils xz-utils ;;
        # A throwaway PKCS#11 token, as CI makes one for its release.
        throwaway-token) echo softhsm2 gnutls-bin ;;
        *) echo "setup.sh: no such group of packages: $group" >&2 ;;
        esac
    done
}

missing_of() {
    for package in $(packages_of "$@"); do
        dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^ii' ||
            echo "$package"
    done
}

have() {
    [ -z "$(missing_of "$@")" ]
}

step() {
    what=$1
    shift
    mkdir -p "$(dirname "$log")"
    printf '%s ... ' "$what"
    start=$(date +%s)
    if "$@" >>"$log" 2>&1; then
        echo "done in $(($(date +%s) - start)) s."
    else
        echo "failed. The end of $log:"
        tail -n 20 "$log" | sed 's/^/    /'
        return 1
    fi
}

# Wine for 32-bit programs comes from the i386 architecture.
install_command() {
    command=
    case " $* " in
    *:i386\ *)
        dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386 ||
            command="dpkg --add-architecture i386 && "
        ;;
    esac
    echo "${command}apt-get update && apt-get install -y --no-install-recommends $*"
}

install_missing() {
    missing=$(missing_of "$@" | tr '\n' ' ')
    missing=${missing% }
    [ -n "$missing" ] || return 0
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
        # shellcheck disable=SC2086 # a package a word
        step "Installing $missing" env DEBIAN_FRONTEND=noninteractive \
            sh -c "$(install_command $missing)" && have "$@" && return 0
        echo "To install them by hand, run:"
    else
        echo "Missing: $missing. As root, run:"
    fi
    # shellcheck disable=SC2086 # a package a word
    echo "    $(install_command $missing)"
    return 1
}

# Run on its own, it prints the command that installs the packages of the
# groups that it is given, or of those that the test command needs.
if [ "${0##*/}" = setup.sh ]; then
    [ $# -gt 0 ] || set -- build deb test windows
    # shellcheck disable=SC2046 # a package a word
    install_command $(packages_of "$@")
fi

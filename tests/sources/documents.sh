#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The documents stay true to what they name: each option that README.md,
# RELEASING.md or CONTRIBUTING.md gives scripts/release.sh or
# scripts/rebuild.sh is one that its usage lists, and the other commands
# are given none, each file of ours that
# they name is there, and each setting that they name (BITFACTS_...,
# CODE_SIGNING_...) is read by the build or a script. So a renamed option,
# file or setting fails, until its reader's document says the new name.
# And every file that tells users who the project is tells what
# identity.conf holds, and still does once scripts/set-identity.py has
# given it other values: so a file that the command leaves behind fails.
#
# usage: documents.sh SOURCE_DIR WORK_DIR
set -eu
export LC_ALL=C
cd "$1"
work=$2
trap 'rm -rf "$work"' EXIT
documents="README.md RELEASING.md release/REFERENCE.md CONTRIBUTING.md SECURITY.md"

# identity DIR NAME: the value of NAME in DIR's identity.conf.
identity() {
    sed -n "s/^$2=//p" "$1/identity.conf"
}

# each_line PREFIX VALUES FILE: FILE's lines that begin with PREFIX hold
# VALUES, one a line; with none, that there are none before the first release.
each_line() {
    local values="${2:-none before the first release}"
    [ "$(sed -n "s/^$1//p" "$3")" = "$values" ] || echo "$3 does not give \"$1\" as: $values."
}

# identity_problems DIR: what DIR's files for users tell otherwise than its
# identity.conf, a line each.
identity_problems() {
    local dir="$1" site sources maintainer mail document address
    site=$(identity "$dir" site) sources=$(identity "$dir" sources) maintainer=$(identity "$dir" maintainer)
    mail=$(printf '%s\n' "$maintainer" | sed -n 's/.*<\(.*\)>$/\1/p')
    [ -n "$site" ] && [ -n "$sources" ] && [ -n "$mail" ] ||
        { echo "$dir/identity.conf gives no site, sources, or maintainer with an address."; return; }
    grep -qxF "    site=$site" "$dir/README.md" && grep -qxF "    \$site = \"$site\"" "$dir/README.md" ||
        echo "$dir/README.md does not download from $site, as site= and \$site =."
    grep -qxF "[Unreleased]: $site/" "$dir/CHANGELOG.md" || echo "$dir/CHANGELOG.md does not link [Unreleased] to $site/."
    for field in "Maintainer: $maintainer" "Homepage: $(identity "$dir" homepage)" "Vcs-Git: $sources"; do
        grep -qxF "$field" "$dir/packaging/deb/debian/control" || echo "$dir/packaging/deb/debian/control does not give $field."
    done
    for document in README.md SECURITY.md; do
        each_line "    release key: " "$(identity "$dir" release_keys | tr ' ' '\n')" "$dir/$document"
        each_line "    signing subkey: " "$(identity "$dir" release_subkeys | tr ' ' '\n')" "$dir/$document"
        each_line "    impar.exe signer: " "$(identity "$dir" windows_signer)" "$dir/$document"
    done
    for document in $documents; do
        grep -oE 'git clone [^ ]+' "$dir/$document" | cut -d' ' -f3 | sort -u | while read -r address; do
            [ "$address" = "$sources" ] || echo "$dir/$document clones $address, not $sources, identity.conf's sources."
        done
        grep -oE '[A-Za-z0-9._+-]+@[A-Za-z0-9.-]+\.[A-Za-z]+' "$dir/$document" | sort -u | while read -r address; do
            [ "$address" = "$mail" ] || echo "$dir/$document writes to $address, not $mail, identity.conf's maintainers'."
        done
    done
    grep -qF "    git clone $sources " "$dir/CONTRIBUTING.md" || echo "$dir/CONTRIBUTING.md does not clone $sources."
}

# The commands that take options, and the usage of each, as it prints it
# for an option it does not know.
mkdir -p "$work"
for command in release rebuild; do
    sh "scripts/$command.sh" --no-such-option >"$work/usage.$command" 2>&1 || true
    grep -q '^usage:' "$work/usage.$command" || {
        echo "scripts/$command.sh does not print its usage for an option that it does not know: $(cat "$work/usage.$command")"
        exit 1
    }
done
problems=$(for document in $documents; do
    # Each use of a command, in a block or in a code span, to its end.
    for command in release rebuild; do
        grep -oE "scripts/$command\\.sh( [^\`]*)?" "$document" | grep -oE -- '--[a-z][a-z-]*' | sort -u |
            while read -r option; do
                grep -qE -- "(\[| )$option( |\]|$)" "$work/usage.$command" ||
                    echo "$document gives scripts/$command.sh $option, which its usage does not list."
            done
    done
    # The other commands take no option.
    grep -oE 'scripts/[a-z-]+\.sh( [^`]*)?' "$document" | grep -vE '^scripts/(release|rebuild)\.sh' |
        grep -E -- ' --?[a-z]' | sort -u | while read -r use; do
            echo "$document gives \"$use\", but ${use%% *} takes no option."
        done
    # Files and folders of ours, as the documents name them.
    grep -oE '`(scripts|release|packaging|tests|cmake|man|bits|flush|impar|ones_tally|\.ci|\.reuse)/[A-Za-z0-9_./-]*`' \
        "$document" | tr -d '`' | sort -u | while read -r path; do
        [ -e "$path" ] || echo "$document names $path, which is not there."
    done
    grep -ohE '\b(BITFACTS|CODE_SIGNING)_[A-Z0-9_]+' "$document" | sort -u | while read -r setting; do
        grep -rqw "$setting" scripts release packaging cmake CMakeLists.txt ||
            echo "$document names $setting, which nothing reads."
    done
done
identity_problems .)
[ -z "$problems" ] || { echo "$problems"; exit 1; }

# Another project's identity, in a copy of what the command writes.
rm -rf "$work"
mkdir -p "$work/packaging/deb/debian" "$work/scripts" "$work/release"
cp identity.conf README.md CHANGELOG.md SECURITY.md CONTRIBUTING.md RELEASING.md "$work/"
cp release/REFERENCE.md "$work/release/"
cp packaging/deb/debian/control "$work/packaging/deb/debian/"
cp scripts/set-identity.py "$work/scripts/"
cp release/signing-subkeys.sh "$work/release/"
# Two release keys in gpg, whose signing subkeys it reads: one signs with a
# subkey, the other with itself.
export GNUPGHOME="$work/gnupg"
mkdir -m 700 "$GNUPGHOME"
gpg --batch --passphrase '' --quick-gen-key "one <one@another.org>" ed25519 cert 2y 2>/dev/null
gpg --batch --passphrase '' --quick-gen-key "two <two@another.org>" ed25519 sign 2y 2>/dev/null
one=$(gpg --with-colons --list-keys one 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
two=$(gpg --with-colons --list-keys two 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
gpg --batch --passphrase '' --quick-add-key "$one" ed25519 sign 2y 2>/dev/null
subkey=$(gpg --with-colons --list-keys one 2>/dev/null | awk -F: '$1 == "fpr" { n++ } $1 == "fpr" && n == 2 { print $10 }')
# Values not of their names' forms, or that only begin as they should, are
# refused, and nothing is written.
before=$(cd "$work" && find . -type f ! -path './gnupg/*' | sort | xargs sha256sum)
while IFS= read -r value; do
    if /usr/bin/python3 "$work/scripts/set-identity.py" "$value" >/dev/null 2>&1; then
        echo "scripts/set-identity.py takes \"$value\"."
        exit 1
    fi
done <<'VALUES'
site=http://releases.another.org/bits
site=https://releases.another.org/bits/
site=https://releases.another.org/bits and more
site=https://
homepage=ftp://another.org/bits
homepage=https://another.org/bits and more
sources=git@another.org:bits.git
maintainer=Another Maintainer <bits@another>
maintainer=<bits@another.org>
maintainer=Another Maintainer bits@another.org
release_keys=0123456789ABCDEF
release_keys=0123456789abcdef0123456789abcdef01234567
release_keys=0123456789ABCDEF0123456789ABCDEF01234567 and more
windows_signer=Another "Signer"
no_such_name=value
site
VALUES
[ "$(cd "$work" && find . -type f ! -path './gnupg/*' | sort | xargs sha256sum)" = "$before" ] ||
    { echo "scripts/set-identity.py wrote files for a value that it refused."; exit 1; }
/usr/bin/python3 "$work/scripts/set-identity.py" site=https://releases.another.org/bits \
    homepage=https://another.org/bits sources=https://git.another.org/bits.git \
    "maintainer=Another Maintainer <bits@another.org>" \
    "release_keys=$one $two" "windows_signer=Another Signer & Co" ||
    { echo "scripts/set-identity.py could not give another identity."; exit 1; }
gpgconf --kill all
[ "$(identity "$work" release_subkeys)" = "$subkey $two" ] ||
    { echo "scripts/set-identity.py gives the signing subkeys as $(identity "$work" release_subkeys), not $subkey $two."; exit 1; }
problems=$(identity_problems "$work"
    grep -rnF -e "$(identity . site)" -e "$(identity . sources)" -e "$(identity . maintainer | sed 's/.*<\(.*\)>/\1/')" "$work" |
        grep -v '/RELEASING.md:.*--url' | sed 's/^/Left at the old identity: /')
[ -z "$problems" ] || { echo "$problems"; exit 1; }

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Installs, upgrades and uninstalls the installer under Wine as a user does,
# silently, in the prefix WINEPREFIX, which the build made fresh for this run
# and which the run uses up: a rerun needs the build to make it again.
#
#   1. installed, impar.exe is in Program Files (Program Files (x86) on 64-bit
#      Windows), one product "bitfacts" of VERSION and VENDOR is listed, the
#      system PATH names its folder and still every entry it had, and in a
#      new console "impar", found through PATH, writes "Impar";
#   2. a copy made for a higher version replaces it, and leaves one product;
#   3. the lower one over it is refused, with a non-zero exit status;
#   4. the higher one again repairs, and leaves one product;
#   5. uninstalled, no file, no PATH entry and no product is left, and the
#      PATH keeps every entry it had before the install.
#
# usage: installer.sh CMAKE MSI_SCRIPT PACKAGE TREE VERSION VENDOR EPOCH
#   MSI_SCRIPT  what makes an installer (msi-package.cmake), run on TREE,
#               the installed tree that PACKAGE was made from, for the copy
set -eu
export LC_ALL=C
unset TMPDIR

cmake=$1 script=$2 package=$(realpath "$3") tree=$4 version=$5 vendor=$6 epoch=$7
steps="$(dirname "$(realpath "$0")")/../runs/wine.sh"
work=$WINEPREFIX.work
status=0
fail() {
    printf '%s\n' "$*"
    status=1
}

[ -f "$WINEPREFIX/system.reg" ] || {
    echo "$WINEPREFIX is not there: this test uses up its prefix, and the build makes it again."
    exit 1
}
finish() {
    sh "$steps" stop || true
    rm -rf "$WINEPREFIX" "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM
rm -rf "$work"
mkdir -p "$work"

higher="$((${version%%.*} + 1)).0.0"
"$cmake" -D TREE="$tree" -D OUTPUT="$work/higher.msi" -D VERSION="$higher" -D EPOCH="$epoch" \
    -D VENDOR="$vendor" -P "$script" >"$work/log" 2>&1 || {
    cat "$work/log"
    exit 1
}
# Another version, another product code; the same product.
code() {
    sh "$(dirname "$(realpath "$0")")/../lib/msi-property.sh" "$@"
}
[ "$(code "$work/higher.msi" ProductCode)" != "$(code "$package" ProductCode)" ] ||
    fail "The higher version has the same product code."
[ "$(code "$work/higher.msi" UpgradeCode)" = "$(code "$package" UpgradeCode)" ] ||
    fail "The higher version has another UpgradeCode."
sh "$steps" start

case $WINEARCH in
win64) programs='Program Files (x86)' ;;
*) programs='Program Files' ;;
esac
folder="$WINEPREFIX/drive_c/$programs/bitfacts"

# msiexec FILE ACTION: installs (/i) or uninstalls (/x) FILE, silently.
msiexec() {
    wine msiexec "$2" "$(winepath -w "$1")" /qn >>"$work/log" 2>&1
}
# products: the products listed as installed, as "NAME VERSION PUBLISHER"
# under each one's product code, as a 32-bit program reads them.
products() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /reg:32 2>/dev/null |
        tr -d '\r' | awk '
            /^HKEY/ { key = $0 }
            $1 == "DisplayName" { name[key] = $3 }
            $1 == "DisplayVersion" { version[key] = $3 }
            $1 == "Publisher" { $1 = $2 = ""; sub(/^ +/, ""); publisher[key] = $0 }
            END { for (k in name) if (name[k] == "bitfacts") print name[k], version[k], publisher[k] }'
}
# path_entries: the system PATH, an entry a line.
path_entries() {
    wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH |
        tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]*SZ *//p' | tr ';' '\n' | sed '/^$/d'
}
# kept WHEN: each entry that the system PATH had before the install is there.
kept() {
    path_entries >"$work/path-now"
    lost=$(grep -vixF -f "$work/path-now" "$work/path-before" | paste -sd';')
    [ -z "$lost" ] || fail "$1, the system PATH has lost: $lost"
}
expect_product() {
    [ "$(products)" = "bitfacts $1 $vendor" ] ||
        fail "$2: the products listed are not bitfacts $1 alone, but: $(products)"
}

path_entries >"$work/path-before"
[ -s "$work/path-before" ] || fail "The system PATH is empty before the install."

# 1.
msiexec "$package" /i || fail "msiexec /i $package failed."
[ -f "$folder/impar.exe" ] || fail "impar.exe is not in $programs/bitfacts."
expect_product "$version" "Installed"
path_entries | grep -qixF "C:\\$programs\\bitfacts\\" ||
    fail "The system PATH does not name C:\\$programs\\bitfacts: $(path_entries | tr '\n' ';')"
kept "Installed"
said=$(cd "$work" && wine cmd /c impar 2>/dev/null | tr -d '\r') || true
expected=$(cat "$(dirname "$(realpath "$0")")/../runs/output/impar")
[ "$said" = "$expected" ] || fail "In a new console, impar wrote \"$said\", not \"$expected\"."

# 2.
msiexec "$work/higher.msi" /i || fail "The higher version did not install over $version."
[ -f "$folder/impar.exe" ] || fail "impar.exe is gone after the upgrade."
expect_product "$higher" "Upgraded"

# 3.
if msiexec "$package" /i; then
    fail "The lower version installed over the higher one."
fi
expect_product "$higher" "After the refused downgrade"

# 4.
msiexec "$work/higher.msi" /i || fail "The same version again failed."
expect_product "$higher" "Installed again"

# 5.
msiexec "$work/higher.msi" /x || fail "msiexec /x failed."
[ ! -e "$folder" ] || fail "$programs/bitfacts is left: $(ls -A "$folder")"
[ -z "$(products)" ] || fail "Uninstalled, the products listed still hold: $(products)"
! path_entries | grep -qi bitfacts || fail "Uninstalled, the PATH still names bitfacts."
kept "Uninstalled"
[ "$status" -eq 0 ] || cat "$work/log"
exit "$status"

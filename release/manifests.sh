#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The manifests that let winget and Scoop install the release in DIST, which
# is published at BASE, for VERSION, made at EPOCH; HOMEPAGE is the
# project's page. winget/: the installer's manifest in winget's multi-file
# form (schema 1.10.0: version, defaultLocale, installer);
# scoop/bitfacts.json: the .zip's.
#
# usage: manifests.sh DIST BASE VERSION EPOCH HOMEPAGE
set -eu
[ $# -eq 5 ] || { echo "usage: manifests.sh DIST BASE VERSION EPOCH HOMEPAGE" >&2; exit 2; }
. "$(dirname "$0")/facts.sh"
publisher="The bitfacts authors"
summary="Tells that 7 is odd, by its lowest bit."

# property MSI NAME: the value of NAME in the installer's Property table.
property() {
    msiinfo export "$1" Property | sed -n "s/^$2\t//p" | tr -d '\r'
}

winget_manifests() {
    dir=$1/winget msi=$2 base=$3 version=$4 epoch=$5 homepage=$6
    product=$(property "$msi" ProductCode)
    upgrade=$(property "$msi" UpgradeCode)
    mkdir -p "$dir"
    cat >"$dir/$winget_id.yaml" <<EOF
PackageIdentifier: $winget_id
PackageVersion: $version
DefaultLocale: en-US
ManifestType: version
ManifestVersion: 1.10.0
EOF
    cat >"$dir/$winget_id.locale.en-US.yaml" <<EOF
PackageIdentifier: $winget_id
PackageVersion: $version
PackageLocale: en-US
Publisher: $publisher
PackageName: bitfacts
PackageUrl: $homepage
License: MIT
ShortDescription: $summary
Description: impar tells that 7 is odd by its lowest bit. It carries B2, which writes the binary digits of an integer.
ManifestType: defaultLocale
ManifestVersion: 1.10.0
EOF
    cat >"$dir/$winget_id.installer.yaml" <<EOF
PackageIdentifier: $winget_id
PackageVersion: $version
InstallerType: msi
Scope: machine
InstallModes:
  - silent
  - silentWithProgress
UpgradeBehavior: install
Commands:
  - impar
ReleaseDate: $(date -u -d "@$epoch" +%Y-%m-%d)
Installers:
  - Architecture: x86
    InstallerUrl: $base/$(basename "$msi")
    InstallerSha256: $(sha256sum "$msi" | cut -d' ' -f1 | tr a-f A-F)
    ProductCode: '$product'
    AppsAndFeaturesEntries:
      - DisplayName: bitfacts
        Publisher: $publisher
        DisplayVersion: $version
        ProductCode: '$product'
        UpgradeCode: '$upgrade'
ManifestType: installer
ManifestVersion: 1.10.0
EOF
}

# Scoop unpacks the .zip and puts a shim for impar.exe on PATH.
scoop_manifest() {
    dir=$1/scoop zip=$2 base=$3 version=$4 homepage=$5
    mkdir -p "$dir"
    cat >"$dir/bitfacts.json" <<EOF
{
    "version": "$version",
    "description": "$summary",
    "homepage": "$homepage",
    "license": "MIT",
    "url": "$base/$(basename "$zip")",
    "hash": "$(sha256sum "$zip" | cut -d' ' -f1)",
    "extract_dir": "$(basename "$zip" .zip)",
    "bin": "bin\\\\impar.exe"
}
EOF
}

winget_manifests "$1" "$1"/bitfacts-*-Windows-x86.msi "$2" "$3" "$4" "$5"
scoop_manifest "$1" "$1"/bitfacts-*-Windows-x86.zip "$2" "$3" "$5"

# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

"""Checks the manifests for winget and Scoop in DIST against what they
describe: each hash against its file's, each URL against where the file is
published (BASE), the product and upgrade codes and the publisher against
the installer's as msiinfo reads them, the homepage against the project's
(HOMEPAGE), and the release date against the day, in UTC, that the
installer was made on; the version against the project's; and against what
winget's manifest schema 1.10.0 requires of each of its three files, and
Scoop's of its one.

usage: check-manifests.py DIST BASE VERSION HOMEPAGE
"""

import datetime
import glob
import hashlib
import json
import os
import re
import subprocess
import sys
import zipfile

import yaml

# What winget's schemas require of each file, and the patterns and values
# that they allow for what we write.
REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType",
                "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher",
                      "PackageName", "License", "ShortDescription", "ManifestType",
                      "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType",
                  "ManifestVersion"],
}
IDENTIFIER = re.compile(r"[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}){1,7}")
SHA256 = re.compile(r"[A-Fa-f0-9]{64}")
URL = re.compile(r"[Hh][Tt][Tt][Pp][Ss]?://.+")
GUID = re.compile(r"\{[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\}")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def msi_property(msi, name):
    out = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True,
                         check=True).stdout
    return dict(line.split("\t", 1) for line in out.splitlines()[3:]).get(name)


def msi_created(msi):
    """The day, in UTC, that msiinfo says the installer was created on."""
    out = subprocess.run(["msiinfo", "suminfo", msi], capture_output=True, text=True, check=True,
                         env={**os.environ, "TZ": "UTC"}).stdout
    [created] = re.findall(r"^Created: (.*)$", out, re.MULTILINE)
    return datetime.datetime.strptime(created, "%a %b %d %H:%M:%S %Y").date()


def main(dist, base, version, homepage):
    errors = []

    def expect(what, got, wanted):
        if got != wanted:
            errors.append(f"{what}: {got!r}, not {wanted!r}")

    [msi] = glob.glob(os.path.join(dist, "*-Windows-x86.msi"))
    [package] = glob.glob(os.path.join(dist, "*-Windows-x86.zip"))
    manifests = {}
    for path in sorted(glob.glob(os.path.join(dist, "winget", "*.yaml"))):
        with open(path, encoding="utf-8") as f:
            manifest = yaml.safe_load(f)
        kind = manifest.get("ManifestType")
        manifests[kind] = manifest
        for field in REQUIRED.get(kind, []):
            if field not in manifest:
                errors.append(f"{path}: no {field}")
        expect(f"{path}: ManifestVersion", manifest.get("ManifestVersion"), "1.10.0")
        expect(f"{path}: PackageVersion", manifest.get("PackageVersion"), version)
        if not IDENTIFIER.fullmatch(str(manifest.get("PackageIdentifier"))):
            errors.append(f"{path}: not a package identifier")
        expect(f"{path}: its name", os.path.basename(path), {
            "version": "{}.yaml", "defaultLocale": "{}.locale.en-US.yaml",
            "installer": "{}.installer.yaml"}.get(kind, "?").format(manifest.get("PackageIdentifier")))
    expect("winget's manifests", sorted(manifests), sorted(REQUIRED))
    if len({m.get("PackageIdentifier") for m in manifests.values()}) != 1:
        errors.append("winget's manifests name more than one package")
    expect("the default locale", manifests.get("version", {}).get("DefaultLocale"),
           manifests.get("defaultLocale", {}).get("PackageLocale"))
    expect("the licence", manifests.get("defaultLocale", {}).get("License"), "MIT")
    expect("the PackageUrl", manifests.get("defaultLocale", {}).get("PackageUrl"), homepage)
    manufacturer = msi_property(msi, "Manufacturer")
    expect("the Publisher", manifests.get("defaultLocale", {}).get("Publisher"), manufacturer)

    installer = manifests.get("installer", {})
    for field, wanted in {"InstallerType": "msi", "Scope": "machine", "Commands": ["impar"]}.items():
        expect(f"installer {field}", installer.get(field), wanted)
    # YAML reads a date as a date, and anything else as it is.
    expect("ReleaseDate", installer.get("ReleaseDate"), msi_created(msi))
    entries = installer.get("Installers", [])
    expect("installers", len(entries), 1)
    product = msi_property(msi, "ProductCode")
    for entry in entries:
        expect("Architecture", entry.get("Architecture"), "x86")
        expect("InstallerUrl", entry.get("InstallerUrl"), f"{base}/{os.path.basename(msi)}")
        if not URL.fullmatch(str(entry.get("InstallerUrl"))):
            errors.append("InstallerUrl: not an http or https address")
        sha = str(entry.get("InstallerSha256"))
        if not SHA256.fullmatch(sha) or sha.lower() != sha256(msi):
            errors.append(f"InstallerSha256: {sha}, not the installer's")
        expect("ProductCode", entry.get("ProductCode"), product)
        for listed in entry.get("AppsAndFeaturesEntries", [None]):
            listed = listed or {}
            expect("the listed ProductCode", listed.get("ProductCode"), product)
            expect("the listed UpgradeCode", listed.get("UpgradeCode"),
                   msi_property(msi, "UpgradeCode"))
            expect("the listed DisplayVersion", listed.get("DisplayVersion"), version)
            expect("the listed Publisher", listed.get("Publisher"), manufacturer)
            for code in (listed.get("ProductCode"), listed.get("UpgradeCode")):
                if not GUID.fullmatch(str(code)):
                    errors.append(f"{code}: not a product or upgrade code")

    with open(os.path.join(dist, "scoop", "bitfacts.json"), encoding="utf-8") as f:
        scoop = json.load(f)
    expect("Scoop's version", scoop.get("version"), version)
    expect("Scoop's url", scoop.get("url"), f"{base}/{os.path.basename(package)}")
    expect("Scoop's hash", scoop.get("hash"), sha256(package))
    expect("Scoop's licence", scoop.get("license"), "MIT")
    expect("Scoop's homepage", scoop.get("homepage"), homepage)
    for field in ("version", "url", "hash", "bin", "license", "description", "homepage"):
        if not isinstance(scoop.get(field), str):
            errors.append(f"Scoop's manifest: {field} is not a string")
    program = f"{scoop.get('extract_dir')}/{str(scoop.get('bin')).replace(chr(92), '/')}"
    with zipfile.ZipFile(package) as archive:
        if program not in archive.namelist():
            errors.append(f"Scoop's bin, {program}, is not in {os.path.basename(package)}")

    for error in errors:
        print(f"check-manifests.py: {error}", file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

"""Reads the installer's tables back with msiinfo, and checks that they
promise what it does: a product "bitfacts" of VERSION by VENDOR, installed
per machine into Program Files\\bitfacts, under the UpgradeCode that it keeps
for ever and a product code of its own; impar.exe in that folder, which is
put at the end of the system PATH and taken off at uninstall; older versions
replaced, and a newer one refused with a message that says so.

usage: installer_tables.py MSI VERSION VENDOR
"""

import re
import subprocess
import sys

# The product's, since its first installer: Windows finds its versions by it.
UPGRADE_CODE = "{6B1C3F0E-5D52-4A43-9B1E-2C7A0E6F9D31}"
GUID = re.compile(r"\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}")
ONLY_DETECT = 2  # msidbUpgradeAttributesOnlyDetect


def table(msi, name):
    """The rows of table NAME, as dictionaries by column."""
    out = subprocess.run(["msiinfo", "export", msi, name], capture_output=True, text=True,
                         check=True).stdout.splitlines()
    columns = out[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in out[3:]]


def main(msi, version, vendor):
    errors = []

    def expect(what, got, wanted):
        if got != wanted:
            errors.append(f"{what}: {got!r}, expected {wanted!r}")

    properties = {row["Property"]: row["Value"] for row in table(msi, "Property")}
    for name, wanted in {"ProductName": "bitfacts", "ProductVersion": version,
                         "Manufacturer": vendor, "ALLUSERS": "1",
                         "UpgradeCode": UPGRADE_CODE}.items():
        expect(name, properties.get(name), wanted)
    product = properties.get("ProductCode", "")
    if not GUID.fullmatch(product) or product == UPGRADE_CODE:
        errors.append(f"ProductCode: {product!r} is no product code of its own")

    directories = {row["Directory"]: row for row in table(msi, "Directory")}
    folder = directories.get("INSTALLDIR", {})
    expect("the folder's parent", folder.get("Directory_Parent"), "ProgramFilesFolder")
    expect("the folder's name", folder.get("DefaultDir"), "bitfacts")

    components = {row["Component"]: row for row in table(msi, "Component")}
    program = [row for row in table(msi, "File") if row["FileName"].endswith("impar.exe")]
    holder = program[0]["Component_"] if len(program) == 1 else None
    expect("impar.exe's folder", components.get(holder, {}).get("Directory_"), "INSTALLDIR")

    environment = table(msi, "Environment")
    expect("Environment rows", len(environment), 1)
    for row in environment:
        name = row["Name"]
        expect("the variable", name.lstrip("=+-!*"), "PATH")
        if "*" not in name or "-" not in name:
            errors.append(f"{name}: not the system's, or not taken off at uninstall")
        expect("its value", row["Value"], "[~];[INSTALLDIR]")
        expect("its component", row["Component_"], holder)
    actions = {row["Action"] for row in table(msi, "InstallExecuteSequence")}
    for action in ("WriteEnvironmentStrings", "RemoveEnvironmentStrings", "FindRelatedProducts",
                   "RemoveExistingProducts"):
        if action not in actions:
            errors.append(f"no {action} in the install sequence")

    upgrades = [row for row in table(msi, "Upgrade") if row["UpgradeCode"] == UPGRADE_CODE]
    older = [row for row in upgrades if row["VersionMax"] == version and row["VersionMin"] == ""
             and not int(row["Attributes"]) & ONLY_DETECT]
    newer = [row for row in upgrades if row["VersionMin"] == version
             and int(row["Attributes"]) & ONLY_DETECT]
    if len(older) != 1:
        errors.append("older versions are not replaced")
    conditions = {row["Condition"]: row["Description"] for row in table(msi, "LaunchCondition")}
    refusal = newer and conditions.get(f"NOT {newer[0]['ActionProperty']}", "")
    if not refusal or "newer version" not in refusal:
        errors.append(f"a newer version is not refused with a message that says so: {conditions}")

    summary = subprocess.run(["msiinfo", "suminfo", msi], capture_output=True, text=True,
                             check=True).stdout
    if "Template: Intel;1033" not in summary.splitlines():
        errors.append("not a package for 32-bit x86 Windows")

    for error in errors:
        print(f"{msi}: {error}")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

"""Checks the licences that a package records against what they describe.

Each Debian package that the SBOM says a program carries must be under the
licences that the SBOM declares, as that package's own copyright file grants
them: read with Debian's python3-debian where the file is in Debian's
machine-readable format, and otherwise from the words of its grants
("version 2.1 of the License, or (at your option) any later version").

A .deb's copyright file, read with python3-debian, must cover every file the
.deb installs, each of its Files paragraphs must cover one at least, and the
licences it gives each program must be those the SBOM concludes for it.

usage: licences.py SBOM [UNPACKED_DEB]
"""

import json
import os
import re
import sys

from debian.copyright import Copyright, NotMachineReadableError
from license_expression import get_spdx_licensing

# Debian's short names, as its copyright files write them, and SPDX's.
DEP5 = {"expat": "MIT", "zpl-2.1": "ZPL-2.1", "bsd-3-clause": "BSD-3-Clause",
        "lgpl-2.1+": "LGPL-2.1-or-later", "gpl-3+": "GPL-3.0-or-later",
        "gcc-exception-3.1": "GCC-exception-3.1"}
# How a copyright file in free form grants a licence: its name, then its
# version; "any later version" in the same sentence makes it "or later".
NAMES = {"GPL": "GNU General Public License", "LGPL": "GNU Lesser General Public License"}
EXCEPTIONS = {"GCC-exception-3.1": r"GCC Runtime Library Exception,? Version 3\.1"}
licensing = get_spdx_licensing()


def keys(expression):
    return set(licensing.license_keys(licensing.parse(expression)))


def dep5_keys(synopsis):
    """The SPDX keys of a Debian licence synopsis ("Expat and GPL-3+ with ...")."""
    words = re.split(r"\s+(?:and|or|with)\s+", synopsis.strip(), flags=re.I)
    return {DEP5.get(word.lower(), word) for word in words}


def granted(text, key):
    """Whether free-form copyright TEXT grants the licence or exception KEY."""
    text = " ".join(text.split())
    if key in EXCEPTIONS:
        return re.search(EXCEPTIONS[key], text, re.I) is not None
    match = re.fullmatch(r"(L?GPL)-(\d)\.(\d)-(only|or-later)", key)
    if not match:
        return False
    name, major, minor, scope = match.groups()
    version = major if minor == "0" and name == "GPL" else f"{major}\\.{minor}"
    grants = re.findall(rf"{NAMES[name]}[^.]{{0,80}}?\bversion {version}\b[^.]*", text)
    later = [g for g in grants if "any later version" in g or "or later" in g]
    return bool(later) if scope == "or-later" else bool(grants) and not later


def check_package(package, errors):
    declared = keys(package["licenseDeclared"])
    path = f"/usr/share/doc/{package['name']}/copyright"
    with open(path, encoding="utf-8") as f:
        text = f.read()
    try:
        copyright = Copyright(text.splitlines(True), strict=False)
    except NotMachineReadableError:
        copyright = None
    if copyright:
        named = set()
        for paragraph in copyright.all_files_paragraphs():
            named |= dep5_keys(paragraph.license.synopsis)
        main = copyright.find_files_paragraph("a file of its own")
        missing = declared - named
        if missing:
            errors.append(f"{package['name']}: {path} names no {', '.join(sorted(missing))}")
        if main and not dep5_keys(main.license.synopsis) <= declared:
            errors.append(f"{package['name']}: its Files: * licence, {main.license.synopsis}, "
                          "is not declared")
    else:
        for key in sorted(declared):
            if not granted(text, key):
                errors.append(f"{package['name']}: {path} does not grant {key}")


def check_deb_copyright(doc, unpacked, errors):
    path = os.path.join(unpacked, "usr/share/doc/bitfacts/copyright")
    with open(path, encoding="utf-8") as f:
        copyright = Copyright(f, strict=True)
    installed = sorted(os.path.relpath(os.path.join(d, n), unpacked)
                       for d, _, names in os.walk(unpacked) for n in names)
    covering = {name: copyright.find_files_paragraph(name) for name in installed}
    for paragraph in copyright.all_files_paragraphs():
        if not any(p is paragraph for p in covering.values()):
            errors.append(f"{path}: Files: {' '.join(paragraph.files)} covers no installed file")
    concluded = {f["fileName"].removeprefix("./"): f["licenseConcluded"] for f in doc["files"]}
    for name, paragraph in covering.items():
        if paragraph is None:
            errors.append(f"{path} does not cover {name}")
        elif name.startswith("usr/bin/") and \
                dep5_keys(paragraph.license.synopsis) != keys(concluded.get(name, "NONE")):
            errors.append(f"{path} gives {name} {paragraph.license.synopsis}, the SBOM "
                          f"{concluded.get(name)}")


def main(sbom, unpacked=None):
    with open(sbom, encoding="utf-8") as f:
        doc = json.load(f)
    errors = []
    by_id = {p["SPDXID"]: p for p in doc["packages"]}
    carried = {r["relatedSpdxElement"] for r in doc["relationships"]
               if r["relationshipType"] == "STATIC_LINK"}
    for spdx_id in sorted(carried):
        check_package(by_id[spdx_id], errors)
    if unpacked:
        check_deb_copyright(doc, unpacked, errors)
    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

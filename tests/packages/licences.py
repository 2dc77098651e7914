# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

"""Checks the licences that a package records against what they describe.

Each Debian package that the SBOM says a program carries must be under the
licences that the SBOM declares, as that package's own copyright file grants
them: read with Debian's python3-debian where the file is in Debian's
machine-readable format, and otherwise from the words of its grants
("version 2.1 of the License, or (at your option) any later version"). The
declared expression must be, as an expression, what the README tells users
that package is under.

A .deb's copyright file, read with python3-debian, must cover every file the
.deb installs, each of its Files paragraphs must cover one at least, and the
licences it gives each program, read as an expression, must be those the SBOM
concludes for it. Each licence whose text Debian keeps in
/usr/share/common-licenses must point there, at the text that is headed with
that licence's own name and version.

usage: licences.py SBOM README [UNPACKED_DEB]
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
# The README's words for licences and their parts, and SPDX's.
README_WORDS = [(r"(\S+) or later", r"\1-or-later"),
                (r" with the GCC Runtime Library Exception", " WITH GCC-exception-3.1"),
                (r",? and ", " AND "), (r", ", " AND ")]
COMMON_LICENCES = "/usr/share/common-licenses"
licensing = get_spdx_licensing()


def keys(expression):
    return set(licensing.license_keys(licensing.parse(expression)))


def dep5_keys(synopsis):
    """The SPDX keys of a Debian licence synopsis ("Expat and GPL-3+ with ...")."""
    words = re.split(r"\s+(?:and|or|with)\s+", synopsis.strip(), flags=re.I)
    return {DEP5.get(word.lower(), word) for word in words}


def dep5_expression(synopsis):
    """A Debian licence synopsis as an SPDX expression: its words, its operators."""
    parts = re.split(r"(\s+(?:and|or|with)\s+)", synopsis.strip(), flags=re.I)
    words = [part.strip().upper() if i % 2 else DEP5.get(part.lower(), part)
             for i, part in enumerate(parts)]
    return licensing.parse(" ".join(words))


def readme_licences(readme):
    """What the README says each carried package is under, by a pattern of its name."""
    with open(readme, encoding="utf-8") as f:
        text = " ".join(f.read().split())
    said = {}
    for match in re.finditer(r"\(((?:`[a-z0-9+.-]+`,? ?)+)(?:on Debian \d+)?: ([^)]*?)"
                             r"(?:, with [^)]*)?\)", text):
        expression = match.group(2)
        for pattern, spdx in README_WORDS:
            expression = re.sub(pattern, spdx, expression)
        for name in re.findall(r"`([^`]+)`", match.group(1)):
            # The number in a package's name is that of its Debian release.
            said[re.sub(r"\d+", r"\\d+", re.escape(name))] = expression
    return said


def common_licence_text(name):
    """Where Debian keeps the text of licence NAME ("GPL-3+"), and its heading."""
    match = re.fullmatch(r"(L?GPL)-([0-9.]+)\+?", name)
    if not match:
        return None, None
    family, version = match.groups()
    heading = {"GPL": "GNU GENERAL PUBLIC LICENSE",
               "LGPL": "GNU LESSER GENERAL PUBLIC LICENSE" if version != "2"
               else "GNU LIBRARY GENERAL PUBLIC LICENSE"}[family]
    return f"{COMMON_LICENCES}/{family}-{version}", [heading, f"Version {version},"]


def check_pointers(path, copyright, errors):
    """Each licence's pointer to its text in /usr/share/common-licenses."""
    for paragraph in copyright.all_license_paragraphs():
        synopsis, text = paragraph.license.synopsis, paragraph.license.text
        names = re.split(r"\s+(?:and|or|with)\s+", synopsis)
        texts = {common_licence_text(name)[0] for name in names}
        for pointed in re.findall(rf"{COMMON_LICENCES}/[^\s,;]*[^\s,;.]", text):
            if pointed not in texts:
                errors.append(f"{path}: {synopsis} points at {pointed}, another licence's text")
        for name in names:
            where, heading = common_licence_text(name)
            if where is None or not os.path.exists(where):
                continue
            with open(where, encoding="utf-8") as f:
                head = [line.strip() for line in f if line.strip()][:2]
            if head[0] != heading[0] or not head[1].startswith(heading[1]):
                errors.append(f"{where} is not headed {' '.join(heading)}")
            if where not in text:
                errors.append(f"{path}: {synopsis} does not point at {where}")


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


def check_package(package, readme, errors):
    said = [expression for pattern, expression in readme.items()
            if re.fullmatch(pattern, package["name"])]
    if len(said) != 1 or not licensing.is_equivalent(licensing.parse(said[0]),
                                                      licensing.parse(package["licenseDeclared"])):
        errors.append(f"{package['name']}: declared {package['licenseDeclared']}, "
                      f"where the README says {' or '.join(said) or 'nothing'}")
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
    check_pointers(path, copyright, errors)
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
        elif name.startswith("usr/bin/") and not licensing.is_equivalent(
                dep5_expression(paragraph.license.synopsis),
                licensing.parse(concluded.get(name, "NONE"))):
            errors.append(f"{path} gives {name} {paragraph.license.synopsis}, the SBOM "
                          f"{concluded.get(name)}")


def main(sbom, readme, unpacked=None):
    with open(sbom, encoding="utf-8") as f:
        doc = json.load(f)
    errors = []
    by_id = {p["SPDXID"]: p for p in doc["packages"]}
    carried = {r["relatedSpdxElement"] for r in doc["relationships"]
               if r["relationshipType"] == "STATIC_LINK"}
    said = readme_licences(readme)
    for spdx_id in sorted(carried):
        check_package(by_id[spdx_id], said, errors)
    if unpacked:
        check_deb_copyright(doc, unpacked, errors)
    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

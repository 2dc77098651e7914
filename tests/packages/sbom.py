# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

"""Reads a package's SPDX 2.3 SBOM back with a parser that is not part of the
build, and checks it: the fields that SPDX 2.3 requires, valid SPDX licence
expressions, and the checksums of the package and of every file in it, which
are all the files it holds; and what SPDX 2.3 computes or orients by rules of
its own, worked out here from the package: the package verification code
(clause 7.9), file names relative to the package's root ("./", clause 8.1),
and the direction of each relationship (clause 11); and each Debian package's
purl, whose name, version and architecture are dpkg's.

A signed program's entry names two more checksums, each of a file it names:
of its signature alone, published beside the package, and of the program
before it was signed, which SIGNING holds (PROGRAM.unsigned; the Authenticode
test shows that the signature attached to it gives the program).

usage: sbom.py SBOM PACKAGE UNPACKED EPOCH [SIGNING]
  UNPACKED  the package unpacked, where the SBOM's file names lead
"""

import datetime
import hashlib
import json
import os
import re
import subprocess
import sys
import urllib.parse

from license_expression import get_spdx_licensing

DOCUMENT = ["spdxVersion", "dataLicense", "SPDXID", "name", "documentNamespace", "creationInfo"]
PACKAGE = ["SPDXID", "name", "downloadLocation"]
FILE = ["SPDXID", "fileName", "checksums"]


def digest(path, algorithm):
    with open(path, "rb") as f:
        return hashlib.new(algorithm.lower(), f.read()).hexdigest()


# How a signed program's entry names its signature and its unsigned self.
SIGNED = re.compile(r"Its signature alone is (\S+) \(SHA256 ([0-9a-f]{64})\); "
                    r"the program before it was signed has SHA256 ([0-9a-f]{64})\.")


def main(sbom_path, package, unpacked, epoch, signing=None):
    with open(sbom_path, encoding="utf-8") as f:
        doc = json.load(f)
    licensing = get_spdx_licensing()
    errors = []

    def require(what, item, fields):
        for field in fields:
            if field not in item:
                errors.append(f"{what}: no {field}")

    def check_checksums(what, item, path):
        sums = {c["algorithm"]: c["checksumValue"] for c in item.get("checksums", [])}
        if what != "package" and "SHA1" not in sums:
            errors.append(f"{what}: no SHA1 checksum")
        for algorithm, value in sums.items():
            if value != digest(path, algorithm):
                errors.append(f"{what}: {algorithm} does not match")

    def check_licence(what, expression):
        if expression in ("NOASSERTION", "NONE"):
            return
        info = licensing.validate(expression)
        if info.errors or info.invalid_symbols:
            errors.append(f"{what}: not a valid SPDX expression: {expression}")

    require("document", doc, DOCUMENT)
    require("creation info", doc.get("creationInfo", {}), ["created", "creators"])
    if doc.get("spdxVersion") != "SPDX-2.3" or doc.get("dataLicense") != "CC0-1.0":
        errors.append("not an SPDX 2.3 document under CC0-1.0")
    # Named below the project's own address, whatever its identity.
    identity = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "identity.conf")
    with open(identity, encoding="utf-8") as f:
        site = next(line[len("site="):].strip() for line in f if line.startswith("site="))
    if not doc.get("documentNamespace", "").startswith(f"{site}/spdx/{os.path.basename(package)}-"):
        errors.append(f"documentNamespace is not below {site}/spdx/, named after the package")
    created = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc)
    if doc.get("creationInfo", {}).get("created") != created.strftime("%Y-%m-%dT%H:%M:%SZ"):
        errors.append("not created at SOURCE_DATE_EPOCH")

    described = None
    for item in doc.get("packages", []):
        what = f"package {item.get('name')}"
        require(what, item, PACKAGE)
        for field in ("licenseConcluded", "licenseDeclared"):
            check_licence(what, item.get(field, "NOASSERTION"))
        if item.get("filesAnalyzed", True) and "packageVerificationCode" not in item:
            errors.append(f"{what}: files analyzed, but no verification code")
        if item.get("packageFileName") == os.path.basename(package):
            described = item
    if described is None:
        errors.append(f"no package for {os.path.basename(package)}")
    else:
        check_checksums("package", described, package)
        if described.get("licenseDeclared") != "MIT":
            errors.append("the package is not declared MIT")

    listed = set()
    for item in doc.get("files", []):
        what = f"file {item.get('fileName')}"
        require(what, item, FILE)
        check_licence(what, item.get("licenseConcluded", "NOASSERTION"))
        path = os.path.normpath(os.path.join(unpacked, item.get("fileName", "")))
        listed.add(path)
        if os.path.isfile(path):
            check_checksums(what, item, path)
        else:
            errors.append(f"{what}: not in the package")
        unsigned = signing and os.path.join(signing, os.path.basename(path) + ".unsigned")
        signed = SIGNED.search(item.get("comment", ""))
        if unsigned and os.path.exists(unsigned) and not signed:
            errors.append(f"{what}: signed, but its entry names no signature")
        elif signed:
            name, of_signature, of_unsigned = signed.groups()
            beside = os.path.join(os.path.dirname(package), name)
            if not os.path.isfile(beside) or digest(beside, "SHA256") != of_signature:
                errors.append(f"{what}: the SHA256 given is not that of {name}")
            if not unsigned or digest(unsigned, "SHA256") != of_unsigned:
                errors.append(f"{what}: the SHA256 given is not that of the program unsigned")
    held = {os.path.normpath(os.path.join(d, n)) for d, _, names in os.walk(unpacked) for n in names}
    for path in sorted(held - listed):
        errors.append(f"{os.path.relpath(path, unpacked)} is in the package, not in the SBOM")

    # 7.9: the SHA-1 of the sorted SHA-1s of every file, as the package holds them.
    sha1s = sorted(digest(path, "SHA1") for path in held)
    code = hashlib.sha1("".join(sha1s).encode()).hexdigest()
    if described and described.get("packageVerificationCode", {}).get(
            "packageVerificationCodeValue") != code:
        errors.append(f"the package verification code is not {code}")
    for item in doc.get("files", []):
        name = item.get("fileName", "")
        if not name.startswith("./") or os.path.normpath(name[2:]) != name[2:]:
            errors.append(f"file name {name!r} is not relative to the package's root, as ./PATH")

    # 11: A DESCRIBES B, A CONTAINS B, and A (a program) STATIC_LINK or
    # DYNAMIC_LINK B (a library), A being spdxElementId.
    files = {i["SPDXID"]: i.get("fileName", "") for i in doc.get("files", [])}
    programs = {i for i, name in files.items() if "/bin/" in name or name.endswith(".exe")}
    packages = {i["SPDXID"] for i in doc.get("packages", [])}
    main_id = described and described.get("SPDXID")
    for relationship in doc.get("relationships", []):
        kind = relationship.get("relationshipType")
        a, b = relationship.get("spdxElementId"), relationship.get("relatedSpdxElement")
        wanted = {"DESCRIBES": (a == "SPDXRef-DOCUMENT" and b == main_id),
                  "CONTAINS": (a == main_id and b in files),
                  "STATIC_LINK": (a in programs and b in packages - {main_id}),
                  "DYNAMIC_LINK": (a in programs and b in packages - {main_id})}
        if not wanted.get(kind, True):
            errors.append(f"{a} {kind} {b} points the wrong way, or at the wrong kind")

    for item in doc.get("packages", []):
        for ref in item.get("externalRefs", []):
            if ref.get("referenceType") != "purl":
                continue
            purl = urllib.parse.urlsplit(ref["referenceLocator"])
            name, _, version = purl.path.removeprefix("deb/debian/").partition("@")
            version = urllib.parse.unquote(version)
            query = urllib.parse.parse_qs(purl.query)
            dpkg = subprocess.run(["dpkg-query", "-W", "-f", "${Version} ${Architecture}", name],
                                  capture_output=True, text=True).stdout.split()
            got = [version, query.get("arch", [""])[0]]
            if purl.scheme != "pkg" or name != item.get("name") or got != dpkg:
                errors.append(f"purl {ref['referenceLocator']}: dpkg has {name} {dpkg}")

    ids = {i["SPDXID"] for i in doc.get("packages", []) + doc.get("files", [])} | {"SPDXRef-DOCUMENT"}
    kinds = set()
    for relationship in doc.get("relationships", []):
        kinds.add(relationship.get("relationshipType"))
        for end in ("spdxElementId", "relatedSpdxElement"):
            if relationship.get(end) not in ids:
                errors.append(f"a relationship names {relationship.get(end)}, which is not here")
    for kind in ("DESCRIBES", "CONTAINS", "STATIC_LINK", "DYNAMIC_LINK"):
        if kind not in kinds:
            errors.append(f"no {kind} relationship")

    for error in errors:
        print(f"{sbom_path}: {error}")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

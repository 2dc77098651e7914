# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
"""What the programs carry of other people's code, and under which licences.

notices OUT OBJDUMP LICENSE PROGRAM MAP [PROGRAM MAP...]
    Reads what the linker took in from each program's map file and finds the
    Debian package of each file (dpkg -S) and its version. Object files and
    the members taken from static archives are code carried in the program;
    shared libraries and import libraries are not, and what the program needs
    at run time is read from the program itself. Writes into OUT the Debian
    copyright file of each package that code came from (PACKAGE.copyright),
    a machine-readable copyright file for the .deb (copyright), and the
    record that "sbom" reads (components.json).

copyright LICENSE OUT
    Writes into OUT the machine-readable copyright file of a package that
    carries our files alone.

sbom COMPONENTS PACKAGE ROOT PREFIX NAME VERSION EPOCH OUT [SIGNING SIGNATURE]
    Writes an SPDX 2.3 document, in JSON, for PACKAGE, whose files are those
    below ROOT, named in it with PREFIX before them. COMPONENTS is the record
    that "notices" writes, or an empty one, {"static": [], "dynamic": []}. A program that SIGNING
    holds as it was before it was signed (PROGRAM.unsigned) is signed: its
    entry names the checksum of that and SIGNATURE, its published signature.
"""

import datetime
import hashlib
import json
import os
import re
import subprocess
import sys
import textwrap

# The licences of the packages that code is taken from, by their Debian source
# package: as SPDX has them, and as Debian's copyright format names them. A
# package missing here stops the build, for someone to read its copyright file.
LICENCES = [
    (r"glibc", "LGPL-2.1-or-later", "LGPL-2.1+"),
    (r"gcc(-[0-9]+)?|gcc-mingw-w64", "GPL-3.0-or-later WITH GCC-exception-3.1",
     "GPL-3+ with GCC-exception-3.1"),
    (r"mingw-w64", "ZPL-2.1 AND MIT AND BSD-3-Clause", "ZPL-2.1 and Expat and BSD-3-clause"),
]
COMMON_LICENCES = {
    "LGPL-2.1+": "/usr/share/common-licenses/LGPL-2.1",
    "GPL-3+ with GCC-exception-3.1": "/usr/share/common-licenses/GPL-3",
}
# Every package is ours, whatever its name.
PROJECT = "bitfacts"
# Where the project publishes its releases, whose documents' names are below it.
IDENTITY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "identity.conf")
ARCHIVE_MEMBER = re.compile(r"^(/\S+\.a)\((.+)\)")


def dpkg_query(package, field):
    return subprocess.run(["dpkg-query", "-W", "-f", f"${{{field}}}", package],
                          check=True, capture_output=True, text=True).stdout


def package_of(path):
    out = subprocess.run(["dpkg", "-S", path], check=True, capture_output=True, text=True)
    return out.stdout.split(":")[0]


def licence_of(source):
    for pattern, spdx, dep5 in LICENCES:
        if re.fullmatch(pattern, source):
            return spdx, dep5
    sys.exit(f"licensing.py: no licence is known for the Debian source package {source}")


def taken_in(map_file):
    """The files whose code the linker put in the program."""
    files = set()
    with open(map_file, encoding="utf-8", errors="replace") as f:
        for line in f:
            member = ARCHIVE_MEMBER.match(line)
            if member:
                files.add(os.path.normpath(member.group(1)))
            elif line.startswith("LOAD /") and line.rstrip().endswith(".o"):
                files.add(os.path.normpath(line[5:].strip()))
    return files


def needed(objdump, program):
    out = subprocess.run([objdump, "-p", program], check=True, capture_output=True, text=True,
                         env={**os.environ, "LC_ALL": "C"}).stdout
    return sorted(re.findall(r"^\s*(?:NEEDED|DLL Name:)\s+(\S+)", out, re.M))


def describe(package):
    source = dpkg_query(package, "source:Package")
    spdx, dep5 = licence_of(source)
    return {"package": package, "version": dpkg_query(package, "Version"), "source": source,
            "architecture": dpkg_query(package, "Architecture"), "licence": spdx, "dep5": dep5,
            "files": [], "programs": []}


def notices(out, objdump, licence_file, *pairs):
    os.makedirs(out, exist_ok=True)
    static, dynamic = {}, {}
    for program, map_file in zip(pairs[::2], pairs[1::2]):
        name = os.path.basename(program)
        for path in sorted(taken_in(map_file)):
            package = package_of(path)
            part = static.setdefault(package, describe(package))
            for key, value in (("files", os.path.basename(path)), ("programs", name)):
                if value not in part[key]:
                    part[key].append(value)
        for library in needed(objdump, program):
            entry = dynamic.setdefault(library, {"name": library, "programs": []})
            entry["programs"].append(name)
    for package in static:
        with open(f"/usr/share/doc/{package}/copyright", "rb") as f:
            text = f.read()
        with open(os.path.join(out, f"{package}.copyright"), "wb") as f:
            f.write(text)
    record = {"static": sorted(static.values(), key=lambda p: p["package"]),
              "dynamic": sorted(dynamic.values(), key=lambda d: d["name"])}
    with open(os.path.join(out, "components.json"), "w", encoding="utf-8") as f:
        json.dump(record, f, indent=2, sort_keys=True)
        f.write("\n")
    with open(os.path.join(out, "copyright"), "w", encoding="utf-8") as f:
        f.write(debian_copyright(record["static"], licence_file))


def debian_copyright(static, licence_file):
    """The .deb's copyright file, in Debian's machine-readable format."""
    with open(licence_file, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("Copyright "))
    holder = re.sub(r"^Copyright (\(c\) )?", "", lines[start])
    body = "\n".join(lines[start + 1:]).strip("\n").splitlines()
    text = "\n".join(f" {line}" if line else " ." for line in body)
    carried = ", ".join(f"{p['package']} {p['version']} ({', '.join(p['files'])})" for p in static)
    licences = " and ".join(["Expat"] + sorted({p["dep5"] for p in static}))
    out = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
           f"Upstream-Name: {PROJECT}", "",
           "Files: *", f"Copyright: {holder}", "License: Expat", ""]
    if static:
        comment = ("The programs also carry code of these packages, linked in statically: "
                   f"{carried}. The copyright file of each, in /usr/share/doc, names its authors.")
        lines = textwrap.wrap(comment, 78)
        out += ["Files: usr/bin/*", f"Copyright: {holder}", f"License: {licences}",
                f"Comment: {lines[0]}"] + [f" {line}" for line in lines[1:]] + [""]
    out += ["License: Expat", text, ""]
    for dep5 in sorted({p["dep5"] for p in static}):
        where = COMMON_LICENCES.get(dep5)
        out.append(f"License: {dep5}")
        if where:
            out.append(f" On Debian systems, the complete text of the licence is in {where}.")
        if where is None or "GCC-exception-3.1" in dep5:
            out += [" The text of the licence is in the copyright file of the package",
                    " that the code came from."]
        out.append("")
    return "\n".join(out).rstrip("\n") + "\n"


def site():
    with open(IDENTITY, encoding="utf-8") as f:
        return next(line[len("site="):].strip() for line in f if line.startswith("site="))


def checksums(path):
    with open(path, "rb") as f:
        data = f.read()
    return {"SHA1": hashlib.sha1(data).hexdigest(), "SHA256": hashlib.sha256(data).hexdigest()}


def sbom(components, package, root, prefix, name, version, epoch, out, signing=None,
         signature=None):
    with open(components, encoding="utf-8") as f:
        record = json.load(f)
    package_file = os.path.basename(package)
    created = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc)
    main_id = "SPDXRef-Package"
    doc = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": package_file,
        "documentNamespace": f"{site()}/spdx/{package_file}-{version}-{epoch}",
        "creationInfo": {"created": created.strftime("%Y-%m-%dT%H:%M:%SZ"),
                         "creators": [f"Organization: The {PROJECT} authors",
                                      f"Tool: {PROJECT}-licensing.py"]},
        "packages": [], "files": [], "relationships": [],
        "documentDescribes": [main_id],
    }
    relationships = doc["relationships"]

    parts = {}
    by_package = {part["package"]: part for part in record["static"]}
    for part in record["static"]:
        spdx_id = "SPDXRef-Debian-" + re.sub(r"[^A-Za-z0-9.-]", "-", part["package"])
        parts[part["package"]] = spdx_id
        doc["packages"].append({
            "SPDXID": spdx_id, "name": part["package"], "versionInfo": part["version"],
            "supplier": "Organization: Debian", "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False, "primaryPackagePurpose": "LIBRARY",
            "licenseConcluded": part["licence"], "licenseDeclared": part["licence"],
            "copyrightText": "NOASSERTION",
            "comment": f"Linked in statically: {', '.join(part['files'])}.",
            "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                              "referenceLocator": f"pkg:deb/debian/{part['package']}@"
                                                  f"{part['version']}?arch={part['architecture']}"}],
        })
    libraries = {}
    for library in record["dynamic"]:
        spdx_id = "SPDXRef-Library-" + re.sub(r"[^A-Za-z0-9.-]", "-", library["name"])
        libraries[library["name"]] = spdx_id
        doc["packages"].append({
            "SPDXID": spdx_id, "name": library["name"], "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False, "primaryPackagePurpose": "LIBRARY",
            "licenseConcluded": "NOASSERTION", "licenseDeclared": "NOASSERTION",
            "copyrightText": "NOASSERTION",
            "comment": "Needed at run time, from the system the program runs on.",
        })

    files, sha1s = [], []
    for directory, dirs, names in os.walk(root):
        # A .deb's control files are not among the files it installs.
        if directory == root and "DEBIAN" in dirs:
            dirs.remove("DEBIAN")
        for file_name in sorted(names):
            path = os.path.join(directory, file_name)
            files.append((os.path.relpath(path, root), path))
    for number, (relative, path) in enumerate(sorted(files), 1):
        spdx_id = f"SPDXRef-File-{number}"
        sums = checksums(path)
        sha1s.append(sums["SHA1"])
        licence = "MIT"
        base = os.path.basename(relative)
        linked = [p for p in record["static"] if base in p["programs"]]
        if linked:
            licence = " AND ".join(["MIT"] + sorted({f"({p['licence']})" if " " in p["licence"]
                                                      else p["licence"] for p in linked}))
        if base.endswith(".copyright") and base.removesuffix(".copyright") in by_package:
            licence = by_package[base.removesuffix(".copyright")]["licence"]
        entry = {
            "SPDXID": spdx_id, "fileName": f"{prefix}{relative}",
            "checksums": [{"algorithm": a, "checksumValue": v} for a, v in sums.items()],
            "licenseConcluded": licence, "copyrightText": "NOASSERTION",
        }
        unsigned = signing and os.path.join(signing, f"{base}.unsigned")
        if unsigned and os.path.exists(unsigned):
            entry["comment"] = (
                f"Signed with Authenticode. Its signature alone is {os.path.basename(signature)} "
                f"(SHA256 {checksums(signature)['SHA256']}); the program before it was signed "
                f"has SHA256 {checksums(unsigned)['SHA256']}.")
        doc["files"].append(entry)
        relationships.append({"spdxElementId": main_id, "relationshipType": "CONTAINS",
                              "relatedSpdxElement": spdx_id})
        for part in linked:
            relationships.append({"spdxElementId": spdx_id, "relationshipType": "STATIC_LINK",
                                  "relatedSpdxElement": parts[part["package"]]})
        for library in record["dynamic"]:
            if base in library["programs"]:
                relationships.append({"spdxElementId": spdx_id, "relationshipType": "DYNAMIC_LINK",
                                      "relatedSpdxElement": libraries[library["name"]]})

    verification = hashlib.sha1("".join(sorted(sha1s)).encode()).hexdigest()
    doc["packages"].insert(0, {
        "SPDXID": main_id, "name": name, "versionInfo": version, "packageFileName": package_file,
        "supplier": f"Organization: The {PROJECT} authors", "downloadLocation": "NOASSERTION",
        "filesAnalyzed": True, "packageVerificationCode": {"packageVerificationCodeValue": verification},
        "checksums": [{"algorithm": a, "checksumValue": v} for a, v in checksums(package).items()],
        "licenseConcluded": "MIT", "licenseDeclared": "MIT", "copyrightText": "NOASSERTION",
        "primaryPackagePurpose": "APPLICATION",
    })
    relationships.insert(0, {"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                             "relatedSpdxElement": main_id})
    with open(out, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=2, sort_keys=True)
        f.write("\n")


def own_copyright(licence_file, out):
    with open(out, "w", encoding="utf-8") as f:
        f.write(debian_copyright([], licence_file))


if __name__ == "__main__":
    commands = {"notices": notices, "copyright": own_copyright, "sbom": sbom}
    command = commands.get(sys.argv[1] if len(sys.argv) > 1 else "")
    if command is None:
        sys.exit(__doc__)
    command(*sys.argv[2:])

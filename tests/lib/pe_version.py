# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

"""Reads a PE file's version resource, manifest and header back, and checks
them against what the build says they should be: the version resource field
by field as Windows shows it in a program's Details (its type, its language,
its strings and numbers).

usage: pe_version.py FILE VERSION PRODUCT COPYRIGHT
"""

import sys
import xml.etree.ElementTree as ET

import pefile

MANIFEST = 24  # RT_MANIFEST
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
# The fixed fields as winver.h names their values: a program for 32-bit
# Windows, no debug, pre-release, patched or private build.
FIXED = {"Signature": 0xFEEF04BD, "FileType": 1,  # VFT_APP, not VFT_DLL (2)
         "FileOS": 0x40004,  # VOS_NT_WINDOWS32
         "FileSubtype": 0, "FileDateMS": 0, "FileDateLS": 0}
# U.S. English, Unicode.
LANGUAGE = "040904b0"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"


def strings(pe):
    """The version strings, by the language and code page of their block."""
    found = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                block = found.setdefault(table.LangID.decode().lower(), {})
                block.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return found


def translations(pe):
    """The blocks that the version resource declares, as "040904b0"."""
    declared = set()
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for var in getattr(entry, "Var", []):
                for pair in var.entry.get(b"Translation", "").split(","):
                    language, code_page = (int(n, 16) for n in pair.split())
                    declared.add(f"{language:04x}{code_page:04x}")
    return declared


def manifest(pe):
    """The manifest that Windows applies to an executable: RT_MANIFEST, ID 1."""
    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in resources.entries if resources else []:
        if kind.id == MANIFEST:
            for entry in kind.directory.entries:
                if entry.id == 1:
                    data = entry.directory.entries[0].data.struct
                    return pe.get_data(data.OffsetToData, data.Size)
    return None


def main(path, version, product, copyright):
    pe = pefile.PE(path)
    errors = []

    def expect(what, got, wanted):
        if got != wanted:
            errors.append(f"{what}: {got!r}, expected {wanted!r}")

    blocks = strings(pe)
    declared = translations(pe)
    # Windows shows the block that the translation names, and no other.
    expect("string blocks", sorted(blocks), sorted(declared))
    expect("language", sorted(declared), [LANGUAGE])
    found = next(iter(blocks.values()), {}) if len(blocks) == 1 else {}
    for key, wanted in {
        "FileVersion": version,
        "ProductVersion": version,
        "ProductName": product,
        "OriginalFilename": "impar.exe",
        "InternalName": "impar",
        "LegalCopyright": copyright,
    }.items():
        expect(key, found.get(key), wanted)
    if not found.get("FileDescription"):
        errors.append("no FileDescription")

    numbers = [int(n) for n in version.split(".")] + [0]
    fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
    if fixed is None:
        errors.append("no fixed file information")
    else:
        for what, ms, ls in [
            ("file version", fixed.FileVersionMS, fixed.FileVersionLS),
            ("product version", fixed.ProductVersionMS, fixed.ProductVersionLS),
        ]:
            expect(what, [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF], numbers)
        for field, wanted in FIXED.items():
            expect(field, getattr(fixed, field), wanted)
        expect("FileFlags", fixed.FileFlags & fixed.FileFlagsMask, 0)

    text = manifest(pe)
    if text is None:
        errors.append("no manifest")
    else:
        root = ET.fromstring(text)
        levels = [(e.get("level"), e.get("uiAccess"))
                  for e in root.iter(ASM_V3 + "requestedExecutionLevel")]
        # With uiAccess, Windows starts only signed programs in protected folders.
        expect("execution level", levels, [("asInvoker", "false")])
        systems = sorted(e.get("Id") for e in root.iter(COMPATIBILITY + "supportedOS"))
        expect("supported Windows", systems, sorted(SUPPORTED_OS))

    header = pe.OPTIONAL_HEADER
    for flag in ["DYNAMIC_BASE", "NX_COMPAT", "TERMINAL_SERVER_AWARE"]:
        if not getattr(header, "IMAGE_DLLCHARACTERISTICS_" + flag):
            errors.append(f"not {flag}")
    expect("subsystem version",
           (header.MajorSubsystemVersion, header.MinorSubsystemVersion), (6, 1))

    for error in errors:
        print(f"{path}: {error}")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
"""Gives identity.conf the values NAME=VALUE, and tells users of them the
same in every file that names them: README.md, CHANGELOG.md's links,
SECURITY.md, CONTRIBUTING.md, RELEASING.md and debian/control. A value not
of its name's form is refused in one line, before anything is written. The
release keys' signing subkeys, which gpgv and apt name as the signers, it
reads from gpg (GNUPGHOME), which must hold each release key.

usage: scripts/set-identity.py NAME=VALUE...
"""

import os
import pathlib
import re
import subprocess
import sys
import tempfile

FORMS = {
    "site": r"https://[^\s/]+(/\S*[^\s/])?",
    "homepage": r"https://\S+",
    "sources": r"https://\S+",
    "maintainer": r"[^<>\n]*[^<>\s] <[^<>@\s]+@[^<>@\s]+\.[^<>@\s]+>",
    "release_keys": r"([0-9A-F]{40}( [0-9A-F]{40})*)?",
    "windows_signer": r"[^\n\"]*",
}
NOT_YET = "none before the first release"


def read(path):
    """The NAME=value lines of identity.conf, as a dictionary."""
    return dict(line.split("=", 1) for line in path.read_text().splitlines() if line and line[0] != "#")


def mail(maintainer):
    return maintainer[maintainer.index("<") + 1 : -1]


def replace(old, new, text):
    """TEXT with OLD made NEW where it does not go on as a longer name."""
    return re.sub(re.escape(old) + r"(?![\w-]|\.\w)", lambda _: new, text)


def lines(prefix, values, text):
    """TEXT with the lines that begin with PREFIX made one for each of VALUES."""
    block = "".join(f"{prefix}{value}\n" for value in values or [NOT_YET])
    return re.sub(f"(^{re.escape(prefix)}.*\n)+", lambda _: block, text, count=1, flags=re.M)


def signing_keys(top, fingerprint):
    """What signs for the release key FINGERPRINT, as gpgv names it, read by
    release/signing-subkeys.sh from gpg's export of it."""
    home = os.environ.get("GNUPGHOME", os.path.expanduser("~/.gnupg"))
    with tempfile.NamedTemporaryFile() as key:
        subprocess.run(["gpg", "--batch", "--export", fingerprint], stdout=key, stderr=subprocess.DEVNULL, check=True)
        if not os.path.getsize(key.name):
            sys.exit(f"release_keys={fingerprint}: gpg holds no such key to read its signing subkeys from: import it first.")
        return subprocess.run(["sh", str(top / "release/signing-subkeys.sh"), home, key.name],
                              capture_output=True, text=True, check=True).stdout.split()


def keys(new, text):
    """The release keys' fingerprints, their signing subkeys and impar.exe's
    signer, as users check them."""
    text = lines("    release key: ", new["release_keys"].split(), text)
    text = lines("    signing subkey: ", new["release_subkeys"].split(), text)
    return lines("    impar.exe signer: ", [new["windows_signer"]] if new["windows_signer"] else [], text)


def field(name, value, text):
    return re.sub(f"^{name}: .*$", lambda _: f"{name}: {value}", text, flags=re.M)


def readme(old, new, text):
    text = re.sub(r'^(    site=|    \$site = ")[^"\n]*', lambda m: m[1] + new["site"], text, flags=re.M)
    return keys(new, text)


def changelog(old, new, text):
    # Each version's link, at the site that publishes them all.
    return re.sub(f"^(\\[[^]]+\\]: ){re.escape(old['site'])}/", lambda m: f"{m[1]}{new['site']}/", text, flags=re.M)


def security(old, new, text):
    return keys(new, replace(mail(old["maintainer"]), mail(new["maintainer"]), text))


def contributing(old, new, text):
    text = replace(old["sources"], new["sources"], text)
    return replace(mail(old["maintainer"]), mail(new["maintainer"]), text)


def releasing(old, new, text):
    # Its rehearsals stay at the example address, which reaches nobody.
    return replace(mail(old["maintainer"]), mail(new["maintainer"]), text)


def control(old, new, text):
    text = field("Maintainer", new["maintainer"], text)
    text = field("Homepage", new["homepage"], text)
    return field("Vcs-Git", new["sources"], text)


def identity(old, new, text):
    return re.sub(r"^(\w+)=.*$", lambda m: f"{m[1]}={new[m[1]]}", text, flags=re.M)


WRITERS = {
    "README.md": readme,
    "CHANGELOG.md": changelog,
    "SECURITY.md": security,
    "CONTRIBUTING.md": contributing,
    "RELEASING.md": releasing,
    "packaging/deb/debian/control": control,
    "identity.conf": identity,
}


def main(arguments):
    if not arguments:
        sys.exit(__doc__.strip().splitlines()[-1])
    top = pathlib.Path(__file__).resolve().parent.parent
    old = read(top / "identity.conf")
    new = dict(old)
    for argument in arguments:
        name, equals, value = argument.partition("=")
        if not equals or name not in FORMS:
            sys.exit(f"{argument} is no NAME=VALUE of identity.conf's names: {', '.join(FORMS)}.")
        if not re.fullmatch(FORMS[name], value):
            sys.exit(f"{name}={value} is no {name}: it must match {FORMS[name]}.")
        new[name] = value
    if new["release_keys"] != old.get("release_keys"):
        new["release_subkeys"] = " ".join(f for key in new["release_keys"].split() for f in signing_keys(top, key))
    texts = {path: write(old, new, (top / path).read_text()) for path, write in WRITERS.items()}
    for path, text in texts.items():
        (top / path).write_text(text)


if __name__ == "__main__":
    main(sys.argv[1:])

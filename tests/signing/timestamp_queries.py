# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
"""Sends COUNT RFC 3161 timestamp queries at once, each for an imprint of
its own made with DIGEST, to the server at URL, and prints a line for each
reply as openssl reads it: its status, and the serial number of a granted
timestamp.

usage: timestamp_queries.py OPENSSL URL COUNT DIGEST
"""

import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request


def query(openssl, url, digest, work, index):
    data, question, answer = (os.path.join(work, f"{index}.{kind}") for kind in ("data", "query", "reply"))
    with open(data, "w", encoding="utf-8") as f:
        f.write(f"query {index}\n")
    subprocess.run([openssl, "ts", "-query", "-data", data, f"-{digest}", "-cert", "-out", question],
                   check=True, capture_output=True)
    with open(question, "rb") as f:
        request = urllib.request.Request(url, data=f.read(),
                                         headers={"Content-Type": "application/timestamp-query"})
    try:
        with urllib.request.urlopen(request, timeout=120) as reply, open(answer, "wb") as f:
            f.write(reply.read())
    except urllib.error.HTTPError as error:
        return f"HTTP {error.code}"
    text = subprocess.run([openssl, "ts", "-reply", "-in", answer, "-text"],
                          check=True, capture_output=True, text=True).stdout
    status = re.search(r"^Status: (\w+)", text, re.M)
    serial = re.search(r"^Serial number: (\S+)", text, re.M)
    return " ".join(match.group(1) for match in (status, serial) if match)


def main(openssl, url, count, digest):
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(max_workers=int(count)) as pool:
        replies = pool.map(lambda index: query(openssl, url, digest, work, index), range(int(count)))
        for reply in replies:
            print(reply)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

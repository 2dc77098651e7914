# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
"""A throwaway RFC 3161 timestamp authority: serves on 127.0.0.1, on a port
that the system picks, the replies that "openssl ts -reply" makes with the
authority in DIR (tsa.cnf, its certificate and key), until it is ended.
Once it listens, it writes its address to URL_FILE. Several may serve one
authority at once, for signings side by side: each takes the authority's
serial number in turn.

usage: timestamp-authority.py OPENSSL DIR URL_FILE
"""

import fcntl
import http.server
import os
import subprocess
import sys
import tempfile


def handler(openssl, directory):
    class Reply(http.server.BaseHTTPRequestHandler):
        def do_POST(self):  # noqa: N802 (the name http.server calls)
            query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            with tempfile.TemporaryDirectory(dir=directory) as work, \
                    open(os.path.join(directory, "serial.lock"), "w", encoding="utf-8") as lock:
                with open(os.path.join(work, "query"), "wb") as f:
                    f.write(query)
                fcntl.flock(lock, fcntl.LOCK_EX)
                made = subprocess.run(
                    [openssl, "ts", "-reply", "-config", "tsa.cnf", "-queryfile",
                     os.path.join(work, "query"), "-out", os.path.join(work, "reply")],
                    cwd=directory, capture_output=True, check=False)
                if made.returncode != 0:
                    self.send_error(400, made.stderr.decode(errors="replace").strip())
                    return
                with open(os.path.join(work, "reply"), "rb") as f:
                    reply = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *args):
            pass

    return Reply


def main(openssl, directory, url_file):
    server = http.server.HTTPServer(("127.0.0.1", 0), handler(openssl, directory))
    with open(f"{url_file}.new", "w", encoding="utf-8") as f:
        f.write(f"http://127.0.0.1:{server.server_port}/\n")
    os.replace(f"{url_file}.new", url_file)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

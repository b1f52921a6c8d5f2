#!/usr/bin/env python3
"""Serves the built web page on localhost, as a web host should: gzip for the files that shrink
(the code and the packed data; not the PNG icons), an ETag on every file so that a browser asks
again cheaply (304), and Cache-Control: no-cache, so that it always asks (the page's service
worker keeps the files for offline play). Only files inside the folder are served.

    python3 web/serve.py SITE [PORT]      (PORT 8600; 0 picks a free one and prints it)
"""
import gzip
import hashlib
import http.server
import os
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
}
COMPRESSED = {".html", ".js", ".wasm", ".data", ".webmanifest"}


class Files:
    """Each file's bytes, gzip and ETag, kept while its size and time stay the same."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.kept = {}
        self.lock = threading.Lock()

    def path_of(self, url_path):
        name = url_path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if name in ("", "/") else name.lstrip("/")
        if any(part in ("", ".", "..") or part.startswith(".") for part in name.split("/")):
            return None
        path = os.path.realpath(os.path.join(self.root, name))
        inside = path.startswith(self.root + os.sep)
        return path if inside and os.path.isfile(path) else None

    def get(self, path):
        stat = os.stat(path)
        key = (stat.st_size, stat.st_mtime_ns)
        with self.lock:
            entry = self.kept.get(path)
            if entry and entry["key"] == key:
                return entry
        with open(path, "rb") as f:
            body = f.read()
        entry = {
            "key": key,
            "body": body,
            "etag": '"%s"' % hashlib.sha256(body).hexdigest()[:20],
            "gzip": gzip.compress(body, 9, mtime=0)
            if os.path.splitext(path)[1] in COMPRESSED else None,
        }
        with self.lock:
            self.kept[path] = entry
        return entry


class Handler(http.server.BaseHTTPRequestHandler):
    files = None
    protocol_version = "HTTP/1.1"

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def answer(self, send_body):
        path = self.files.path_of(self.path)
        if path is None:
            self.send_error(404, "Not found")
            return
        entry = self.files.get(path)
        self.send_response(304 if self.headers.get("If-None-Match") == entry["etag"] else 200)
        self.send_header("ETag", entry["etag"])
        self.send_header("Cache-Control", "no-cache")
        if self.headers.get("If-None-Match") == entry["etag"]:
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = entry["body"]
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1],
                                                   "application/octet-stream"))
        if entry["gzip"] is not None:
            self.send_header("Vary", "Accept-Encoding")
            if "gzip" in self.headers.get("Accept-Encoding", ""):
                body = entry["gzip"]
                self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def log_message(self, format, *args):
        pass


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: serve.py SITE [PORT]")
    Handler.files = Files(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8600
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    print("serving %s at http://localhost:%d/" % (Handler.files.root, server.server_address[1]),
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Serves the browser build's page folder (standard library only).

Only files inside the folder are answered: no directory listings, no dot
files, nothing a symbolic link leads outside it. Every answer carries an ETag
and a Last-Modified date, and a request that brings back the one it was given
gets "304 Not Modified" without the body, so a second visit costs little. A
file with a .gz copy beside it goes out gzip-encoded to browsers that accept
that.

Prints "serving http://HOST:PORT/" once listening (port 0 picks a free one);
bound to all interfaces (--host 0.0.0.0), it also prints the addresses a phone
on the same network can open.

    scripts/web/serve.py DIR [--host 127.0.0.1] [--port 8080] [--stats FILE]

--stats appends one line per answer to FILE ("<bytes sent> <status> <path>
<time asked, Unix seconds>"), which the browser tests add up.
"""
import argparse
import email.utils
import errno
import hashlib
import http.server
import os
import posixpath
import socket
import sys
import threading
import time
import urllib.parse

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".html": "text/html; charset=utf-8",
    ".css": "text/css",
    ".png": "image/png",
    ".svg": "image/svg+xml",
}


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "deepshot-serve"
    root = "."
    stats = None
    stats_lock = threading.Lock()

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def resolve(self):
        """The file a request names inside the root, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if "\0" in path:
            return None
        parts = [p for p in posixpath.normpath(path).split("/") if p]
        if any(p.startswith(".") or p == ".." for p in parts):
            return None
        full = os.path.join(self.root, *parts) if parts else self.root
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        real = os.path.realpath(full)
        if not (real == self.root or real.startswith(self.root + os.sep)) or not os.path.isfile(real):
            return None
        return real

    def answer(self, with_body):
        self.started = time.time()
        path = self.resolve()
        if path is None:
            return self.plain(404, "Not found")
        send = path
        encoding = None
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(path + ".gz"):
            send, encoding = path + ".gz", "gzip"
        try:
            f = open(send, "rb")
        except OSError:
            return self.plain(404, "Not found")
        with f:
            st = os.fstat(f.fileno())
            tag = '"%s"' % hashlib.sha1(f"{st.st_size}-{st.st_mtime_ns}-{encoding}".encode()).hexdigest()[:20]
            modified = email.utils.formatdate(int(st.st_mtime), usegmt=True)
            if self.not_modified(tag, int(st.st_mtime)):
                self.send_response(304)
                self.common_headers(path, tag, modified, encoding)
                self.end_headers()
                return self.count(0)
            self.send_response(200)
            self.common_headers(path, tag, modified, encoding)
            self.send_header("Content-Length", str(st.st_size))
            self.end_headers()
            sent = 0
            if with_body:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)
                    sent += len(chunk)
            self.count(sent)

    def not_modified(self, tag, mtime):
        match = self.headers.get("If-None-Match")
        if match is not None:
            return tag in [t.strip() for t in match.split(",")] or match.strip() == "*"
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return int(email.utils.parsedate_to_datetime(since).timestamp()) >= mtime
            except (TypeError, ValueError, IndexError, OverflowError):
                return False
        return False

    def common_headers(self, path, tag, modified, encoding):
        ext = os.path.splitext(path)[1]
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", modified)
        # Asked again each time, answered by a 304 when unchanged.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("X-Content-Type-Options", "nosniff")
        if encoding:
            self.send_header("Content-Encoding", encoding)

    def plain(self, code, text):
        self.started = getattr(self, "started", time.time())
        body = (text + "\n").encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        self.count(len(body) if self.command != "HEAD" else 0)

    def count(self, body_bytes):
        if not self.stats:
            return
        # Headers too: they are part of what travels.
        headers = sum(len(h) for h in getattr(self, "_headers_sent", []))
        with self.stats_lock, open(self.stats, "a") as f:
            f.write(f"{body_bytes + headers} {self.last_code} {urllib.parse.urlsplit(self.path).path} "
                    f"{self.started:.3f}\n")

    def send_response(self, code, message=None):
        self.last_code = code
        super().send_response(code, message)

    def end_headers(self):
        self._headers_sent = list(self._headers_buffer)
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("DEEPSHOT_SERVE_QUIET") != "1":
            super().log_message(fmt, *args)


def local_addresses():
    """This machine's addresses on its networks (no packet is sent)."""
    found = []
    for probe in ("192.168.255.255", "10.255.255.255", "172.31.255.255"):
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                s.connect((probe, 9))
                found.append(s.getsockname()[0])
        except OSError:
            pass
    try:
        found += socket.gethostbyname_ex(socket.gethostname())[2]
    except OSError:
        pass
    seen = []
    for a in found:
        if a not in seen and not a.startswith("127.") and a != "0.0.0.0":
            seen.append(a)
    return seen


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dir")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (0.0.0.0: the local network)")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--stats", help="append the bytes of every answer to this file")
    args = parser.parse_args()
    root = os.path.realpath(args.dir)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit(f"serve: {args.dir} has no index.html (build the browser version first: ./web.sh --build)")
    handler = type("PageHandler", (Handler,), {"root": root, "stats": args.stats})
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            sys.exit(f"serve: port {args.port} is already in use on {args.host} (another server is running there?); "
                     f"choose another with --port N, or --port 0 for any free one")
        if e.errno == errno.EADDRNOTAVAIL or isinstance(e, socket.gaierror):
            sys.exit(f"serve: cannot listen on {args.host}: not an address of this machine")
        sys.exit(f"serve: cannot listen on {args.host}:{args.port}: {e.strerror or e}")
    server.daemon_threads = True
    port = server.server_address[1]
    shown = "127.0.0.1" if args.host in ("", "0.0.0.0") else args.host
    print(f"serving http://{shown}:{port}/", flush=True)
    if args.host in ("", "0.0.0.0"):
        addresses = local_addresses()
        if addresses:
            for a in addresses:
                print(f"  on a phone on the same network, type: http://{a}:{port}/", flush=True)
            # Browsers keep service workers and installing to https and this machine's own address.
            print("  (over plain http from another machine the game plays but cannot be installed or kept "
                  "for offline play)", flush=True)
        else:
            print("  no network address found besides this machine's own", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


if __name__ == "__main__":
    main()

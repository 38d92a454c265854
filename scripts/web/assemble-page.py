#!/usr/bin/env python3
"""Puts the browser build's page together in a folder of its own.

Copies the page's files (web/page/) and the build's outputs (the code, the
two content packages and their loaders) into OUT, names the build after the
hash of everything it holds (so a new build is a new name, and the service
worker replaces the cached one as a whole), writes that name and the files'
sizes and hashes into build.json, sw.js and index.html, makes the home-screen
icons from the title's logo and a gzip copy of every file worth compressing.
Nothing else lands in OUT: it is what a server may send.

    scripts/web/assemble-page.py --out DIR --page web/page --logo StartUI.png:x,y,w,h FILE...
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngrows import decode_png  # noqa: E402

COMPRESS = (".js", ".wasm", ".data", ".html", ".css", ".json", ".webmanifest", ".svg")
THEME = (4, 36, 58)


def read_png(path):
    """(width, height, RGBA rows as bytes) of an 8-bit RGB/RGBA PNG."""
    try:
        width, height, channels, rows = decode_png(open(path, "rb").read())
    except ValueError as e:
        raise ValueError(f"{path}: {e}") from None
    if channels == 3:
        rows = [b"".join(row[i:i + 3] + b"\xff" for i in range(0, len(row), 3)) for row in rows]
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(size, src, box):
    """The logo (box of src) over the sea's colours, centred in a square of `size`."""
    _, _, rows = src
    bx, by, bw, bh = box
    scale = size * 0.9 / bw
    ox, oy = (size - bw * scale) / 2, (size - bh * scale) / 2
    samples = 3 if scale < 0.6 else 1
    out = []
    for y in range(size):
        line = bytearray()
        for x in range(size):
            # A deep-water gradient, lighter towards the top.
            t = y / size
            r, g, b = (int(11 + (THEME[0] - 11) * t), int(74 + (THEME[1] - 74) * t), int(110 + (THEME[2] - 110) * t))
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples - ox) / scale
                    v = (y + (sy + 0.5) / samples - oy) / scale
                    if 0 <= u < bw - 1 and 0 <= v < bh - 1:
                        iu, iv = int(u), int(v)
                        fu, fv = u - iu, v - iv
                        r0, r1 = rows[by + iv], rows[by + iv + 1]
                        for c in range(4):
                            p00 = r0[(bx + iu) * 4 + c]
                            p10 = r0[(bx + iu + 1) * 4 + c]
                            p01 = r1[(bx + iu) * 4 + c]
                            p11 = r1[(bx + iu + 1) * 4 + c]
                            acc[c] += (p00 * (1 - fu) + p10 * fu) * (1 - fv) + (p01 * (1 - fu) + p11 * fu) * fv
            n = samples * samples
            a = acc[3] / n / 255.0
            if a > 0:
                # The source is straight alpha: weight the colours by it.
                cr, cg, cb = (acc[c] / max(acc[3], 1e-6) * 255.0 for c in range(3))
                r, g, b = (int(cr * a + r * (1 - a)), int(cg * a + g * (1 - a)), int(cb * a + b * (1 - a)))
            line += bytes((min(255, r), min(255, g), min(255, b), 255))
        out.append(line)
    return out


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True)
    parser.add_argument("--page", required=True, help="the page's own files (index.html, page.js, ...)")
    parser.add_argument("--logo", required=True, help="PNG:x,y,w,h, the art the icons show")
    parser.add_argument("--salt", default="", help="mixed into the build's name (the tests make a 'new build')")
    parser.add_argument("files", nargs="+", help="the build's outputs")
    args = parser.parse_args()

    out = args.out
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    for name in sorted(os.listdir(args.page)):
        src = os.path.join(args.page, name)
        if os.path.isfile(src):
            shutil.copyfile(src, os.path.join(out, name))
    for f in args.files:
        shutil.copyfile(f, os.path.join(out, os.path.basename(f)))

    logo_path, box = args.logo.split(":")
    src = read_png(logo_path)
    box = tuple(int(v) for v in box.split(","))
    for size in (192, 512):
        write_png(os.path.join(out, f"icon-{size}.png"), size, size, icon(size, src, box))

    # The build's name: every file but the two that carry it.
    names = sorted(n for n in os.listdir(out) if n not in ("sw.js", "index.html"))
    h = hashlib.sha256(args.salt.encode())
    files = {}
    for n in names + ["sw.js", "index.html"]:
        digest = sha256(os.path.join(out, n))
        files[n] = {"bytes": os.path.getsize(os.path.join(out, n)), "sha256": digest}
        if n in names:
            h.update(n.encode() + b"\0" + digest.encode())
    # sw.js and index.html name the build; their own hashes change with it.
    build = h.hexdigest()[:16]
    # The page checks what it downloads against these.
    fetched = {n: files[n] for n in names if n.startswith("deepshot")}
    for n in ("sw.js", "index.html"):
        p = os.path.join(out, n)
        with open(p, encoding="utf-8") as f:
            text = f.read()
        with open(p, "w", encoding="utf-8") as f:
            f.write(text.replace("@BUILD@", build).replace("@FILES@", json.dumps(fetched, sort_keys=True)))
        files[n] = {"bytes": os.path.getsize(p), "sha256": sha256(p)}
    with open(os.path.join(out, "build.json"), "w") as f:
        json.dump({"build": build, "files": files}, f, indent=1, sort_keys=True)

    for n in os.listdir(out):
        if n.endswith(COMPRESS):
            p = os.path.join(out, n)
            with open(p, "rb") as f:
                data = f.read()
            packed = gzip.compress(data, 9, mtime=0)
            if len(packed) < len(data) * 0.95:
                with open(p + ".gz", "wb") as f:
                    f.write(packed)
    print(f"assemble-page: build {build} in {out}")


if __name__ == "__main__":
    sys.exit(main())

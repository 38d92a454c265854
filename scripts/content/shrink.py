#!/usr/bin/env python3
"""Makes the generated content tree smaller without changing what it shows.

- Every font under fonts/ keeps only the characters the game can show: the
  printable ASCII range (digits and the phone field's characters among them)
  and every other character met in the tree's text files (the strings, the
  tables) or in the game's sources. pyftsubset (Debian's fonttools) does it.
- Every PNG is recompressed losslessly by optipng (same pixels, smaller file).

Results are kept in a cache keyed by the input's hash and the options, so a
regenerated tree that did not change costs a copy.

    scripts/content/shrink.py RESOURCES --cache DIR [--png] [--fonts [--scan SRC_DIR ...]]

The desktop's tree gets --png only: it keeps whole fonts, so any text a
player brings (a name in another script) still draws there. The browser's
copy, which every visit downloads, gets both.
"""
import argparse
import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

TEXT_SUFFIXES = (".txt", ".plist", ".json", ".xml", ".ExportJson", ".fnt", ".csv")
SOURCE_SUFFIXES = (".cpp", ".h")
PNG_OPTIONS = ["-o2", "-strip", "all", "-quiet"]
# Kept in every font whatever the text holds: printable ASCII.
BASE_CHARS = "".join(chr(c) for c in range(0x20, 0x7F))
# Characters a renderer may need beyond the text itself.
EXTRA_CHARS = "\u00a0\u2026\ufffd"


def shown_characters(resources, scans):
    chars = set(BASE_CHARS) | set(EXTRA_CHARS)
    roots = [(resources, TEXT_SUFFIXES)] + [(s, TEXT_SUFFIXES + SOURCE_SUFFIXES) for s in scans]
    for root, suffixes in roots:
        for dirpath, _, files in os.walk(root):
            for name in files:
                if not name.endswith(suffixes):
                    continue
                try:
                    with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                        text = f.read()
                except (OSError, UnicodeDecodeError):
                    continue
                chars.update(c for c in text if c >= " " and not 0xD800 <= ord(c) <= 0xDFFF)
    return "".join(sorted(chars))


def digest(path, extra):
    h = hashlib.sha256(extra.encode())
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()[:32]


def cached(path, cache, key, make):
    """Replaces path by its cached result, making it first when missing."""
    hit = os.path.join(cache, key + os.path.splitext(path)[1])
    if not os.path.isfile(hit):
        fd, tmp = tempfile.mkstemp(dir=cache, suffix=os.path.splitext(path)[1])
        os.close(fd)
        try:
            make(path, tmp)
            # A tool that did not shrink the file leaves it as it was.
            if os.path.getsize(tmp) == 0 or os.path.getsize(tmp) >= os.path.getsize(path):
                shutil.copyfile(path, tmp)
            os.replace(tmp, hit)
        finally:
            if os.path.exists(tmp):
                os.unlink(tmp)
    before = os.path.getsize(path)
    shutil.copyfile(hit, path)
    return before, os.path.getsize(path)


def optimise_png(src, out):
    os.unlink(out)
    subprocess.run(["optipng", *PNG_OPTIONS, "-out", out, src], check=True, stdout=subprocess.DEVNULL)


def subset_font(chars_file):
    def make(src, out):
        subprocess.run(["pyftsubset", src, f"--text-file={chars_file}", f"--output-file={out}",
                        "--layout-features=*", "--name-IDs=*", "--name-languages=*", "--notdef-outline"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return make


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("resources")
    parser.add_argument("--cache", required=True)
    parser.add_argument("--png", action="store_true", help="recompress the PNGs")
    parser.add_argument("--fonts", action="store_true", help="cut the fonts to the characters shown")
    parser.add_argument("--scan", action="append", default=[], help="also take the characters of these sources")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    args = parser.parse_args()
    for tool in (["optipng"] if args.png else []) + (["pyftsubset"] if args.fonts else []):
        if not shutil.which(tool):
            sys.exit(f"shrink: {tool} is missing (Debian packages optipng and fonttools: scripts/install-deps.sh)")
    os.makedirs(args.cache, exist_ok=True)

    chars = shown_characters(args.resources, args.scan)
    chars_file = os.path.join(args.cache, "shown-characters.txt")
    with open(chars_file, "w", encoding="utf-8") as f:
        f.write(chars)

    jobs = []
    for dirpath, _, files in os.walk(args.resources):
        for name in sorted(files):
            path = os.path.join(dirpath, name)
            if name.endswith(".png") and args.png:
                jobs.append((path, digest(path, " ".join(PNG_OPTIONS)), optimise_png))
            elif args.fonts and name.endswith((".ttf", ".otf")) and os.path.basename(dirpath) == "fonts":
                jobs.append((path, digest(path, "subset " + chars), subset_font(chars_file)))
    totals = {"png": [0, 0], "font": [0, 0]}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = pool.map(lambda j: (j[0], cached(j[0], args.cache, j[1], j[2])), jobs)
        try:
            for path, (before, after) in results:
                kind = totals["png" if path.endswith(".png") else "font"]
                kind[0] += before
                kind[1] += after
        except subprocess.CalledProcessError as e:
            sys.exit(f"shrink: {e.cmd[0]} failed on {e.cmd[-1] if e.cmd[0] == 'optipng' else e.cmd[1]}: "
                     f"{(e.stderr or b'').decode(errors='replace')[-500:]}")
    done = []
    if args.fonts:
        done.append(f"fonts {totals['font'][0]} -> {totals['font'][1]} bytes ({len(chars)} characters kept)")
    if args.png:
        done.append(f"PNG {totals['png'][0]} -> {totals['png'][1]} bytes")
    print("shrink: " + ", ".join(done or ["nothing asked"]))


if __name__ == "__main__":
    main()

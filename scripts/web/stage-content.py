#!/usr/bin/env python3
"""Splits the content tree into the browser's two packages.

early/ holds what the loading scene and the title read, late/ what the page
fetches after the title (web/late-content.txt). The fonts of early/ are cut to
the characters the game shows (scripts/content/shrink.py --fonts): the
desktop's tree keeps them whole.

    scripts/web/stage-content.py RESOURCES --late LIST --out DIR --cache DIR --scan SRC ...
"""
import argparse
import fnmatch
import os
import shutil
import subprocess
import sys


def read_patterns(path):
    late, keep = [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            (keep if line.startswith("!") else late).append(line.lstrip("!"))
    return late, keep


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("resources")
    parser.add_argument("--late", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--cache", required=True)
    parser.add_argument("--scan", action="append", default=[])
    args = parser.parse_args()
    late, keep = read_patterns(args.late)
    for part in ("early", "late"):
        shutil.rmtree(os.path.join(args.out, part), ignore_errors=True)
    counts = {"early": 0, "late": 0}
    for dirpath, _, files in os.walk(args.resources):
        for name in files:
            src = os.path.join(dirpath, name)
            rel = os.path.relpath(src, args.resources).replace(os.sep, "/")
            is_late = any(fnmatch.fnmatchcase(rel, p) for p in late) and not any(fnmatch.fnmatchcase(rel, p) for p in keep)
            part = "late" if is_late else "early"
            dst = os.path.join(args.out, part, rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copy2(src, dst)
            counts[part] += 1
    here = os.path.dirname(os.path.abspath(__file__))
    cmd = [sys.executable, os.path.join(here, "..", "content", "shrink.py"), os.path.join(args.out, "early"),
           "--cache", args.cache, "--fonts"]
    for s in args.scan:
        cmd += ["--scan", s]
    # The characters shown come from the whole tree's text, not only early/'s.
    cmd += ["--scan", args.resources]
    subprocess.run(cmd, check=True)
    print(f"stage-content: {counts['early']} files before the title, {counts['late']} after")


if __name__ == "__main__":
    main()

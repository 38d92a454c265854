#!/usr/bin/env python3
"""Kill trials: the real game plays by itself and is killed with SIGKILL at a
random moment, again and again on one save; after every kill the save must
still be whole.

    tools/kill-trials.py [--build DIR] [--trials N] [--seed S] [--max-seconds T] [--keep DIR]

Each trial starts `deepshot --no-render --autoplay --fixed-dt` on the same
save folder and kills it after a random time (the first trials early, inside
the first launch). After each kill the save is checked:

  - SQLite's integrity check passes and nothing was moved aside;
  - the next start logs no store trouble and no damaged value falling back
    (checked on the log of the following trial);
  - the stage, the main cannon level and every vice cannon level never go back;
  - the coins never fall below the last checked total less what the levels
    bought since then cost (prices from deepshot-econ on the previous save),
    so a torn coin pair (a thousandfold drop) or a level without its payment
    is caught.

Prints one line per failure and a closing line "kill trials: N passed, M failed";
exits 1 when any trial failed.
"""
import argparse
import decimal
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

decimal.getcontext().prec = 40
decimal.getcontext().Emax = 10**8
decimal.getcontext().Emin = -10**8
D = decimal.Decimal

# Lines of a start that mean the previous kill left damage behind.
BAD_LINES = ("UserDefault: save store", "UserDefault: cannot", "stored \"", "not a coin amount",
             "ERROR: AddressSanitizer", "runtime error")


def amount(value, base):
    return D(repr(float(value))).scaleb(3 * int(base))


def parse_big(text):
    value, base = text.split(":")
    return amount(float(value), int(base))


def read_save(folder):
    """The state that must survive, or raises on a damaged store."""
    path = os.path.join(folder, "save.sqlite")
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
        if verdict != "ok":
            raise RuntimeError("integrity check: %s" % verdict)
        kv = dict(db.execute("SELECT key, value FROM kv").fetchall())
    finally:
        db.close()
    vice = {}
    record = kv.get("ViceCannonSkillInfo") or ""
    if record:
        for item in json.loads(record).get("ViceCannonSkillInfo", []):
            info = item.get("skillInfo", {})
            vice[int(info["idx"])] = int(info["level"])
    # Main skills 1-3 (JSON record) and the snipe strike (0), bought on the upgrade screen.
    skills = {0: int(kv.get("MainCannonSkillLevel", 1))}
    record = kv.get("MainCannonSkillInfo") or ""
    if record:
        for item in json.loads(record).get("MainCannonSkillInfo", []):
            info = item.get("skillInfo", {})
            skills[int(info["skillId"])] = int(info["level"])
    return {
        "skills": skills,
        "coin": amount(float(kv.get("Coin", 1.0)), int(kv.get("CoinBase", 0))),
        "coinText": "%s:%s" % (kv.get("Coin", 1.0), kv.get("CoinBase", 0)),
        "stage": int(kv.get("StageId", 1)),
        "main": int(kv.get("MainCannonInfoLevel", 1)),
        "vice": vice,
    }


def econ_rows(build, save_copy, args):
    out = subprocess.run([os.path.join(build, "deepshot-econ"), "--data-dir", save_copy] + args,
                         capture_output=True, text=True, timeout=120, check=True).stdout
    lines = out.strip().splitlines()
    header = lines[0].split(",")
    return [dict(zip(header, line.split(","))) for line in lines[1:]]


def cost_of_levels(build, save_copy, before, after):
    """What the levels and skills bought between two checks cost at the earlier save's prices."""
    total = D(0)
    if after["main"] > before["main"]:
        for row in econ_rows(build, save_copy, ["main", str(before["main"]), str(after["main"] - 1)]):
            total += parse_big(row["upgradeCost"])
    for slot, level in after["vice"].items():
        old = before["vice"].get(slot, 0)
        if level > old:
            for row in econ_rows(build, save_copy, ["vice", str(slot), str(old), str(level - 1)]):
                total += parse_big(row["cost"])
    # Skill levels granted by a main level are counted as bought too: that only
    # widens the allowance, it never hides a loss bigger than a real purchase.
    for skill, level in after["skills"].items():
        for at in range(before["skills"].get(skill, 0 if skill else 1), level):
            if at < 1:
                continue  # a skill granted from nothing costs nothing
            for row in econ_rows(build, save_copy, ["--skill", "%d=%d" % (skill, at), "skills"]):
                if int(row["id"]) == skill:
                    total += parse_big(row["cost"])
    return total


def problems(before, after, spent):
    found = []
    if after["stage"] < before["stage"]:
        found.append("stage went back from %d to %d" % (before["stage"], after["stage"]))
    if after["main"] < before["main"]:
        found.append("main cannon level went back from %d to %d" % (before["main"], after["main"]))
    for slot, level in before["vice"].items():
        if after["vice"].get(slot, 0) < level:
            found.append("vice cannon %d went back from %d to %d" % (slot, level, after["vice"].get(slot, 0)))
    floor = before["coin"] - spent
    # The game adds and pays in single precision.
    if after["coin"] < floor - abs(before["coin"]) * D("0.001"):
        found.append("coins fell to %s (%.6g) from %s (%.6g) with %.6g spent" %
                     (after["coinText"], after["coin"], before["coinText"], before["coin"], spent))
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="kill -9 trials of the save")
    ap.add_argument("--build", default=os.path.join(here, "..", "build"))
    ap.add_argument("--trials", type=int, default=20)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-seconds", type=float, default=3.0, help="latest kill after start")
    ap.add_argument("--keep", help="save folder to use and keep (default: a temporary one)")
    opts = ap.parse_args()

    game = os.path.join(opts.build, "deepshot")
    if not os.access(game, os.X_OK):
        print("kill trials: no game at %s" % game, file=sys.stderr)
        return 2
    rng = random.Random(opts.seed)
    work = tempfile.mkdtemp(prefix="deepshot-kill-")
    folder = opts.keep or os.path.join(work, "save")
    os.makedirs(folder, exist_ok=True)
    previous_copy = os.path.join(work, "previous")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")

    passed = failed = 0
    before = None
    started = time.time()
    for trial in range(1, opts.trials + 1):
        # A tenth of the trials die inside the start, where the store is created and first written.
        early = trial <= 3 or rng.random() < 0.1
        delay = rng.uniform(0.0, 0.4) if early else rng.uniform(0.3, opts.max_seconds)
        log_path = os.path.join(work, "trial.log")
        with open(log_path, "w") as log:
            proc = subprocess.Popen([game, "--no-render", "--autoplay", "--fixed-dt", "--seed", str(trial),
                                     "--data-dir", folder], stdout=log, stderr=subprocess.STDOUT, env=env)
            time.sleep(delay)
            exited = proc.poll()
            proc.send_signal(signal.SIGKILL)
            proc.wait()
        found = []
        if exited is not None:
            found.append("the game ended by itself (code %d) before its kill" % exited)
        with open(log_path, errors="replace") as log:
            for line in log:
                if any(part in line for part in BAD_LINES):
                    found.append("start logged: " + line.strip())
        aside = [n for n in os.listdir(folder) if ".corrupt-" in n]
        if aside:
            found.append("moved aside: " + ", ".join(aside))
        after = None
        if os.path.exists(os.path.join(folder, "save.sqlite")):
            try:
                after = read_save(folder)
            except Exception as e:  # a damaged store is the failure this looks for
                found.append("save unreadable: %s" % e)
        if after and before:
            try:
                spent = cost_of_levels(opts.build, previous_copy, before, after)
            except Exception as e:
                spent = D(0)
                found.append("deepshot-econ failed: %s" % e)
            found += problems(before, after, spent)
        if found:
            failed += 1
            for f in found:
                print("trial %d (killed after %.2f s): %s" % (trial, delay, f))
            shutil.copyfile(log_path, os.path.join(work, "trial-%d.log" % trial))
        else:
            passed += 1
        if after:
            before = after
            shutil.rmtree(previous_copy, ignore_errors=True)
            os.makedirs(previous_copy)
            for name in ("save.sqlite", "save.sqlite-wal"):
                if os.path.exists(os.path.join(folder, name)):
                    shutil.copyfile(os.path.join(folder, name), os.path.join(previous_copy, name))
        if trial % 50 == 0:
            print("kill trials: %d done, %d failed, %.0f s, stage %d, main %d, coins %s" %
                  (trial, failed, time.time() - started, before["stage"] if before else 0,
                   before["main"] if before else 0, before["coinText"] if before else "-"), flush=True)

    if before:
        print("kill trials: last state stage %d, main %d, vice %s, coins %s" %
              (before["stage"], before["main"], before["vice"], before["coinText"]))
    print("kill trials: %d passed, %d failed" % (passed, failed))
    if failed == 0:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("kill trials: logs of failed trials kept in %s" % work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

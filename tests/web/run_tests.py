#!/usr/bin/env python3
"""The browser build's tests: the real page in headless Chromium.

Serves the built page on 127.0.0.1 (scripts/web/serve.py, ended by its PID),
drives Chromium over its remote-debugging protocol (cdp.py) and checks what a
player gets: the title, the battle after a click or a tap, the canvas at every
window shape, the pause of a hidden tab, a 60 s autoplay, saves across a
browser restart, a damaged save, the running audio. Then prints the figures
(sizes, time to the title, frame time against the native headless build) and
writes them to DIR/web-figures.json.

    tests/web/run_tests.py --page build-web --native build/deepshot [--only NAME]
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TITLE_LINE = "init StartLayer finish"
BATTLE_LINE = "all init finish,start game"
# Launch to battle, in this order (the desktop's order).
LAUNCH_LINES = ["StartLogoScene init", TITLE_LINE, BATTLE_LINE, "StartLayer dealloc begin"]
# The start button's centre: design (480, 152) from the bottom left, on a
# 16:9 viewport the fixed-width design maps by one scale.
def start_button(width, height):
    s = width / 960.0
    return 480 * s, height - 152 * s


class Run:
    def __init__(self, page_dir, native, out_dir):
        self.page_dir, self.native, self.out = page_dir, native, out_dir
        self.tmp = tempfile.mkdtemp(prefix="deepshot-web-test.")
        self.figures = {}
        self.server = None
        self.url = None

    # --- the server -----------------------------------------------------
    def start_server(self):
        env = dict(os.environ, DEEPSHOT_SERVE_QUIET="1")
        self.server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts/web/serve.py"), self.page_dir,
                                        "--port", "0"], stdout=subprocess.PIPE, env=env, text=True)
        line = self.server.stdout.readline()
        m = re.search(r"(http://127\.0\.0\.1:\d+/)", line)
        if not m:
            raise RuntimeError(f"the server did not start: {line!r}")
        self.url = m.group(1)

    def stop_server(self):
        if self.server and self.server.poll() is None:
            os.kill(self.server.pid, 15)
            self.server.wait(10)

    # --- helpers -------------------------------------------------------------
    def profile(self, name):
        return os.path.join(self.tmp, "profile-" + name)

    def browser(self, profile):
        return cdp.Browser(profile, os.path.join(self.out, "chromium.log"))

    def game_url(self, *args):
        from urllib.parse import urlencode
        return self.url + "index.html" + ("?" + urlencode([("arg", a) for a in args]) if args else "")

    def log_lines(self, page):
        return page.evaluate("(window.deepshotLog || []).map(l => l.text)") or []

    def wait_line(self, page, text, timeout):
        expr = "(window.deepshotLog || []).find(l => l.text.includes(%s))" % json.dumps(text)
        try:
            return page.wait_for(expr, timeout, repr(text))
        except AssertionError:
            tail = "\n    ".join(self.log_lines(page)[-15:])
            raise AssertionError(f"no log line {text!r} within {timeout} s; last lines:\n    {tail}")

    def wait_exit(self, page, timeout):
        self.wait_line(page, "summary:", timeout)
        code = page.wait_for("window.deepshotExitCode !== undefined && String(window.deepshotExitCode)", 30,
                             "the game's exit")
        assert code == "0", f"the game exited with {code}"
        # The store closes at exit; its copy to IndexedDB must be done before the browser goes.
        page.wait_for("Module.savesPersisted > 0 && !Module.saveSyncBusy()", 30, "the save reaching IndexedDB")
        return summary(self.log_lines(page))

    def shot(self, page, name):
        path = os.path.join(self.out, name + ".png")
        w, h, channels, rows = page.screenshot(path)
        return path, rows, channels

    def audio_state(self, page):
        return page.evaluate("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'")

    def canvas_fills(self, page, scale):
        size = page.evaluate("[canvas.width, canvas.height, innerWidth, innerHeight]")
        want = [round(size[2] * scale), round(size[3] * scale)]
        assert abs(size[0] - want[0]) <= 1 and abs(size[1] - want[1]) <= 1, \
            f"canvas {size[0]}x{size[1]} for a {size[2]}x{size[3]} window at scale {scale}"

    # --- the cases -------------------------------------------------------------
    def test_title_click_start(self):
        """The title appears, a click on start enters the battle; the audio runs after the click."""
        b = self.browser(self.profile("mouse"))
        try:
            page = b.new_page(960, 540)
            page.navigate(self.game_url())
            title = self.wait_line(page, TITLE_LINE, 120)
            self.figures["time_to_title_ms"] = round(title["t"])
            assert page.evaluate("document.getElementById('loading').hidden"), "the loading bar stays over the title"
            time.sleep(1.5)
            _, rows, ch = self.shot(page, "title-960x540")
            assert_not_blank(rows, ch, "the title")
            before = self.audio_state(page)
            x, y = start_button(960, 540)
            page.click(x, y)
            self.wait_line(page, BATTLE_LINE, 60)
            time.sleep(2)
            _, battle, ch = self.shot(page, "battle-960x540")
            assert_not_blank(battle, ch, "the battle")
            assert difference(rows, battle) > 0.2, "the screen after the click looks like the title"
            assert_in_order(self.log_lines(page), LAUNCH_LINES)
            # The battle runs in the page's frames: a timer still fires at once.
            lag = page.evaluate("new Promise(r => { const t = performance.now(); "
                                "setTimeout(() => r(performance.now() - t), 0); })")
            assert lag < 250, f"a timer waited {lag:.0f} ms during the battle"
            state = self.audio_state(page)
            assert state == "running", f"audio context {state} after the first click (before it: {before})"
            rate = page.evaluate("Module.SDL2.audioContext.sampleRate")
            self.figures["audio"] = f"{before} before the first click, {state} after, {rate} Hz"

            # The full-screen button (top right) takes the page full screen and back.
            page.click(960 - 28, 28)
            page.wait_for("document.fullscreenElement !== null", 10, "full screen after its button")
            page.click(960 - 28, 28)
            page.wait_for("document.fullscreenElement === null", 10, "leaving full screen by its button")

        finally:
            b.stop()

    def test_window_shapes(self):
        """The canvas fills windows of every shape, opened at that shape; the game decides what shows."""
        b = self.browser(self.profile("shapes"))
        try:
            page = b.new_page(800, 600)
            for name, w, h in (("4x3", 800, 600), ("16x9", 1280, 720), ("20x9", 1200, 540),
                               ("21x9", 1260, 540), ("tall", 540, 960)):
                page.resize(w, h)
                # The bot taps start wherever the shape puts it.
                page.navigate(self.game_url("--autoplay", "--fixed-dt", "--seed", "1"))
                self.wait_line(page, TITLE_LINE, 120)
                self.canvas_fills(page, 1)
                _, rows, ch = self.shot(page, f"title-{name}")
                assert_not_blank(rows, ch, f"the title at {name}")
                self.wait_line(page, BATTLE_LINE, 60)
                time.sleep(1.5)
                _, rows, ch = self.shot(page, f"battle-{name}")
                assert_not_blank(rows, ch, f"the battle at {name}")
        finally:
            b.stop()

    def test_touch(self):
        """A phone: touch only, a high-density screen; one finger on start enters the battle."""
        b = self.browser(self.profile("touch"))
        try:
            page = b.new_page(640, 360, scale=2, mobile=True, touch=True)
            page.navigate(self.game_url())
            self.wait_line(page, TITLE_LINE, 120)
            time.sleep(1.5)
            self.canvas_fills(page, 2)
            x, y = start_button(640, 360)
            page.tap(x, y)
            self.wait_line(page, BATTLE_LINE, 60)
            time.sleep(1.5)
            _, rows, ch = self.shot(page, "battle-touch-640x360@2")
            assert_not_blank(rows, ch, "the battle after a tap")
            state = self.audio_state(page)
            assert state == "running", f"audio context {state} after the first tap"
        finally:
            b.stop()

    def test_hidden_tab_pauses(self):
        """A hidden tab pauses the game (and saves); showing it again resumes it."""
        b = self.browser(self.profile("hidden"))
        try:
            page = b.new_page(960, 540)
            page.navigate(self.game_url())
            self.wait_line(page, TITLE_LINE, 120)
            x, y = start_button(960, 540)
            page.click(x, y)
            self.wait_line(page, BATTLE_LINE, 60)
            time.sleep(1)
            frames = lambda: page.evaluate("Module.gameFrames")  # noqa: E731
            saves = lambda: page.evaluate("Module.savesPersisted")  # noqa: E731
            a = frames()
            time.sleep(0.5)
            assert frames() > a, "the battle draws no frames"
            page.wait_for("!Module.saveSyncBusy()", 10, "the battle's saves to settle")
            saved_before = saves()
            # Another tab in front hides this one, as a player switching tabs does.
            other = b.send("Target.createTarget", {"url": "about:blank", "newWindow": False})["targetId"]
            b.send("Target.activateTarget", {"targetId": other})
            page.wait_for("document.visibilityState === 'hidden'", 10, "the tab to be hidden")
            time.sleep(0.5)
            paused = frames()
            time.sleep(1.5)
            assert frames() == paused, f"the hidden game drew {frames() - paused} frames"
            page.wait_for(f"Module.savesPersisted > {saved_before}", 10, "a save to IndexedDB on hiding")
            b.send("Target.activateTarget", {"targetId": page.target})
            b.send("Target.closeTarget", {"targetId": other})
            page.wait_for("document.visibilityState === 'visible'", 10, "the tab to be shown")
            time.sleep(1)
            assert frames() > paused + 10, "the game did not resume when shown"
        finally:
            b.stop()

    def test_autoplay_60s(self):
        """A 60 s autoplay (fixed frame time, seeded) ends with its summary line; frame times measured."""
        args = ("--autoplay", "--fixed-dt", "--seed", "1", "--seconds", "60")
        b = self.browser(self.profile("autoplay"))
        try:
            page = b.new_page(960, 540)
            started = time.monotonic()
            page.navigate(self.game_url(*args))
            web = self.wait_exit(page, 600)
            wall = time.monotonic() - started
            f = page.evaluate("deepshotFrames")
        finally:
            b.stop()
        assert web and int(web["fish"]) > 0, f"the autoplay caught nothing: {web}"
        self.figures["web_summary"] = web["line"]
        self.figures["web_frame_work_ms"] = round(f["busy"] / f["count"], 2)
        self.figures["web_frame_interval_ms"] = round((f["last"] - f["first"]) / max(1, f["count"] - 1), 2)
        self.figures["web_autoplay_wall_s"] = round(wall, 1)

        if self.native and os.path.exists(self.native):
            # The same game natively (no rendering: the logic is the same, and quick)...
            out = subprocess.run([self.native, "--headless", "--no-render", *args, "--data-dir",
                                  os.path.join(self.tmp, "native-logic")], capture_output=True, text=True, timeout=600)
            assert out.returncode == 0, out.stderr[-2000:]
            native = summary(out.stdout.splitlines())
            # ...and its rendered frame headless over 1200 frames (fixed dt never sleeps: wall time is work).
            # One frame's run gives the start-up and exit, which the difference leaves out.
            walls = []
            for frames in (1, 1200):
                t = time.monotonic()
                out = subprocess.run([self.native, "--headless", "--autoplay", "--fixed-dt", "--seed", "1", "--frames",
                                      str(frames), "--data-dir", os.path.join(self.tmp, f"native-{frames}")],
                                     capture_output=True, text=True, timeout=600)
                walls.append(time.monotonic() - t)
                assert out.returncode == 0, out.stderr[-2000:]
            self.figures["native_frame_ms"] = round(1000 * (walls[1] - walls[0]) / 1199, 2)
            self.figures["native_summary"] = native["line"]
            # Same seed, same fixed frame time: the browser plays the desktop's game
            # (timings aside, which the line may carry).
            game = lambda f: {k: v for k, v in f.items() if k != "line" and not k.endswith("_ms")}  # noqa: E731
            assert game(web) == game(native), f"the browser's run differs:\n  {web['line']}\n  {native['line']}"

    def test_saves_survive_restart(self):
        """Progress survives a full browser restart with the same profile, and not with a fresh one."""
        profile = self.profile("persist")
        b = self.browser(profile)
        try:
            page = b.new_page(960, 540)
            page.navigate(self.game_url("--autoplay", "--fixed-dt", "--seed", "2", "--seconds", "30"))
            played = self.wait_exit(page, 300)
        finally:
            b.stop()
        assert int(played["main"]) > 1, f"the autoplay bought no cannon level: {played['line']}"
        check = ("--fixed-dt", "--seconds", "2")
        b = self.browser(profile)
        try:
            page = b.new_page(960, 540)
            page.navigate(self.game_url(*check))
            again = self.wait_exit(page, 120)
        finally:
            b.stop()
        for key in ("stage", "coins", "main", "vice"):
            assert again[key] == played[key], f"{key} after the restart: {again[key]}, before: {played[key]}"
        b = self.browser(self.profile("persist-fresh"))
        try:
            page = b.new_page(960, 540)
            page.navigate(self.game_url(*check))
            fresh = self.wait_exit(page, 120)
        finally:
            b.stop()
        assert fresh["main"] == "1" and fresh["stage"] == "1", f"a fresh profile has progress: {fresh['line']}"

    def test_damaged_save(self):
        """A damaged store in IndexedDB is moved aside with a log line and a fresh one starts, as on the desktop."""
        profile = self.profile("damaged")
        b = self.browser(profile)
        try:
            page = b.new_page(960, 540)
            page.navigate(self.game_url("--autoplay", "--fixed-dt", "--seed", "3", "--seconds", "20"))
            played = self.wait_exit(page, 300)
            assert int(played["main"]) > 1, played["line"]
            # Same origin, not the game: a page of the server that runs no game code.
            page.navigate(self.url + "page.css")
            page.wait_for("document.readyState === 'complete'", 10, "the blank page")
            keys = page.evaluate(DAMAGE_SAVE_JS)
            assert "/save/save.sqlite" in keys, f"no store in IndexedDB: {keys}"
            page.navigate(self.game_url("--fixed-dt", "--seconds", "2"))
            after = self.wait_exit(page, 120)
            lines = self.log_lines(page)
        finally:
            b.stop()
        moved = [l for l in lines if "save store" in l and "unusable" in l]
        assert moved, "no log line about the damaged store:\n    " + "\n    ".join(lines[:30])
        assert after["main"] == "1", f"the damaged store's progress survived: {after['line']}"

    # --- the figures ------------------------------------------------------------
    def sizes(self):
        for name in ("deepshot.wasm", "deepshot.data", "deepshot.js"):
            path = os.path.join(self.page_dir, name)
            self.figures[name] = {"bytes": os.path.getsize(path),
                                  "gzip_bytes": os.path.getsize(path + ".gz") if os.path.exists(path + ".gz") else None}


# Saves moved between the desktop and the page (tests/web/save_transfer.py).
from save_transfer import test_save_moves_between_desktop_and_browser  # noqa: E402
Run.test_save_moves_between_desktop_and_browser = test_save_moves_between_desktop_and_browser


# Overwrites the store's record in the game's IndexedDB database with bytes
# that are no SQLite file (its journal records dropped); returns the keys.
DAMAGE_SAVE_JS = """
new Promise((resolve, reject) => {
  const open = indexedDB.open('/save');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result;
    const tx = db.transaction('FILE_DATA', 'readwrite');
    const store = tx.objectStore('FILE_DATA');
    const keys = store.getAllKeys();
    keys.onsuccess = () => {
      const junk = new TextEncoder().encode('this is no database '.repeat(300));
      store.put({timestamp: new Date(), mode: 33188, contents: junk}, '/save/save.sqlite');
      for (const k of keys.result) if (/save\\.sqlite-(wal|shm|journal)$/.test(k)) store.delete(k);
      tx.oncomplete = () => { db.close(); resolve(keys.result); };
    };
    tx.onerror = () => reject(tx.error);
  };
})
"""


def summary(lines):
    for line in reversed(lines):
        if line.startswith("summary:"):
            fields = dict(kv.split("=", 1) for kv in line[len("summary:"):].split() if "=" in kv)
            fields["line"] = line
            return fields
    raise AssertionError("no summary line")


def assert_in_order(lines, wanted):
    pos = 0
    for w in wanted:
        for i in range(pos, len(lines)):
            if w in lines[i]:
                pos = i + 1
                break
        else:
            raise AssertionError(f"log line {w!r} missing or out of order; lines:\n    " + "\n    ".join(lines[:40]))


def colours(rows, channels, step=7):
    seen = set()
    for row in rows[::step]:
        for i in range(0, len(row) - channels, channels * step):
            seen.add((row[i] >> 3, row[i + 1] >> 3, row[i + 2] >> 3))
    return len(seen)


def assert_not_blank(rows, channels, what):
    n = colours(rows, channels)
    assert n > 200, f"{what} looks blank ({n} colours)"


def difference(a, b, step=9):
    """Share of sampled bytes that differ by more than a little."""
    if len(a) != len(b):
        return 1.0
    total = changed = 0
    for ra, rb in zip(a[::step], b[::step]):
        for i in range(0, min(len(ra), len(rb)), step):
            total += 1
            changed += abs(ra[i] - rb[i]) > 24
    return changed / max(1, total)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", required=True, help="the built page's folder")
    parser.add_argument("--native", help="the desktop executable, for the frame-time comparison")
    parser.add_argument("--only", action="append", help="run only this case (repeatable)")
    args = parser.parse_args()
    page_dir = os.path.abspath(args.page)
    out = os.path.join(page_dir, "test-results")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    run = Run(page_dir, os.path.abspath(args.native) if args.native else None, out)
    cases = [name for name in dir(Run) if name.startswith("test_")]
    cases.sort(key=lambda n: list(Run.__dict__).index(n))
    if args.only:
        cases = [c for c in cases if c in args.only or c[5:] in args.only]
    failed = []
    started = time.monotonic()
    try:
        run.start_server()
        print(f"web tests: page at {run.url}, results in {out}", flush=True)
        for name in cases:
            t = time.monotonic()
            try:
                getattr(run, name)()
                print(f"  PASS {name[5:]} ({time.monotonic() - t:.1f} s)", flush=True)
            except Exception as e:  # every case runs; each failure is reported
                failed.append(name)
                print(f"  FAIL {name[5:]} ({time.monotonic() - t:.1f} s): {e}", flush=True)
                if not isinstance(e, AssertionError):
                    traceback.print_exc()
    finally:
        run.stop_server()
        shutil.rmtree(run.tmp, ignore_errors=True)
    run.sizes()
    with open(os.path.join(page_dir, "web-figures.json"), "w") as f:
        json.dump(run.figures, f, indent=2)
    print("web figures: " + json.dumps(run.figures))
    print(f"web tests: {len(cases) - len(failed)} of {len(cases)} passed in {time.monotonic() - started:.0f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

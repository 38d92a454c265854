#!/usr/bin/env python3
"""The browser build's tests: the real page in headless Chromium.

Serves the built page on 127.0.0.1 (scripts/web/serve.py, ended by its PID),
drives Chromium over its remote-debugging protocol (cdp.py) and checks what a
player gets: the title photographed and its start button pressed where it
shows, at every window shape and on phones by touch; the sound at the audio
output; the bytes of a phone's first visit before the title, its second visit
and a start without network; the loading bar; the rotate hint; the messages
for a missing or damaged download, no WebGL and an old browser; the pause of
a hidden tab; a 60 s autoplay against the desktop's; saves across a browser
restart and a damaged save. Then prints the figures (sizes, bytes, time to
the title, frame intervals, frame time against the native headless build)
and writes them, with the screenshots, beside the page folder (not in it:
the server would send them): PAGE/../test-results/ and PAGE/../web-figures.json.

    tests/web/run_tests.py --page build-web/page --native build/deepshot [--only NAME]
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
# A phone held sideways: the shape the page is measured at.
PHONE = (844, 390, 2)
FIRST_VISIT_LIMIT = 5_000_000


class Server:
    """scripts/web/serve.py on 127.0.0.1, counting what it sends; ended by its PID."""

    def __init__(self, page_dir, stats_path, port=0):
        self.page_dir, self.stats = page_dir, stats_path
        open(stats_path, "w").close()
        env = dict(os.environ, DEEPSHOT_SERVE_QUIET="1")
        self.proc = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts/web/serve.py"), page_dir,
                                      "--port", str(port), "--stats", stats_path],
                                     stdout=subprocess.PIPE, env=env, text=True)
        line = self.proc.stdout.readline()
        m = re.search(r"(http://127\.0\.0\.1:(\d+)/)", line)
        if not m:
            self.stop()
            raise RuntimeError(f"the server did not start: {line!r}")
        self.url, self.port = m.group(1), int(m.group(2))

    def sent(self, before=None):
        """Bytes sent (bodies and headers) for requests made before `before` (Unix seconds; None: all
        so far), in all and by path."""
        total, by_path = 0, {}
        with open(self.stats) as f:
            for row in f:
                parts = row.split()
                if len(parts) == 4 and (before is None or float(parts[3]) < before):
                    total += int(parts[0])
                    by_path[parts[2]] = by_path.get(parts[2], 0) + int(parts[0])
        return total, by_path

    def reset(self):
        open(self.stats, "w").close()

    def stop(self):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, 15)
            self.proc.wait(10)


class Run:
    def __init__(self, page_dir, native, out_dir):
        self.page_dir, self.native, self.out = page_dir, native, out_dir
        self.tmp = tempfile.mkdtemp(prefix="deepshot-web-test.")
        self.figures = {}
        self.server = None
        self.url = None
        with open(os.path.join(page_dir, "build.json")) as f:
            self.build = json.load(f)

    # --- the server -----------------------------------------------------
    def start_server(self):
        self.server = Server(self.page_dir, os.path.join(self.tmp, "served.txt"))
        self.url = self.server.url

    def stop_server(self):
        if self.server:
            self.server.stop()

    # --- helpers -------------------------------------------------------------
    def profile(self, name):
        return os.path.join(self.tmp, "profile-" + name)

    def browser(self, profile, extra_args=()):
        return cdp.Browser(profile, os.path.join(self.out, "chromium.log"), extra_args)

    def game_url(self, *args, base=None):
        from urllib.parse import urlencode
        return (base or self.url) + "index.html" + ("?" + urlencode([("arg", a) for a in args]) if args else "")

    def log_lines(self, page):
        return page.evaluate("(window.deepshotLog || []).map(l => l.text)") or []

    def wait_line(self, page, text, timeout):
        expr = "(window.deepshotLog || []).find(l => l.text.includes(%s))" % json.dumps(text)
        try:
            return page.wait_for(expr, timeout, repr(text))
        except AssertionError:
            tail = "\n    ".join(self.log_lines(page)[-15:])
            problem = page.evaluate("window.deepshotProblem || ''")
            raise AssertionError(f"no log line {text!r} within {timeout} s (page problem: {problem or 'none'}); "
                                 f"last lines:\n    {tail}")

    def wait_exit(self, page, timeout):
        self.wait_line(page, "summary:", timeout)
        code = page.wait_for("window.deepshotExitCode !== undefined && String(window.deepshotExitCode)", 30,
                             "the game's exit")
        assert code == "0", f"the game exited with {code}"
        # The store closes at exit; its copy to IndexedDB must be done before the browser goes.
        try:
            page.wait_for("Module.savesPersisted > 0 && !Module.saveSyncBusy()", 30, "the save reaching IndexedDB")
        except AssertionError as e:
            state = page.evaluate("[Module.savesPersisted, Module.saveSyncBusy(), Module.storeWrites]")
            errors = [l for l in self.log_lines(page) if "save" in l.lower()][-5:]
            raise AssertionError(f"{e} (copies, busy, store writes: {state}; {errors})")
        return summary(self.log_lines(page))

    def shot(self, page, name):
        path = os.path.join(self.out, name + ".png")
        w, h, channels, rows = page.screenshot(path)
        return path, rows, channels

    def audio_state(self, page):
        return page.evaluate("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'")

    def sound_level(self, page, seconds=1.5):
        """The loudest sample the game's audio sends to the output over a while (0 when silent)."""
        return page.evaluate(SOUND_LEVEL_JS % int(seconds * 1000), timeout=30)

    def buffer_is_capped(self, page):
        """The drawing buffer: the window's pixels, at most twice the design's (960 x 540 fitted)."""
        w, h, cw, ch, dpr = page.evaluate("[canvas.width, canvas.height, innerWidth, innerHeight, devicePixelRatio]")
        design = min(cw / 960, ch / 540)
        ratio = min(dpr, min(dpr, 2) / design)
        want = (cw * ratio, ch * ratio)
        assert abs(w - want[0]) <= 2 and abs(h - want[1]) <= 2, \
            f"drawing buffer {w}x{h} for a {cw}x{ch} window at ratio {dpr}: want {want[0]:.0f}x{want[1]:.0f}"
        fills = page.evaluate("(() => { const r = canvas.getBoundingClientRect(); "
                              "return [r.left, r.top, r.width, r.height]; })()")
        assert fills == [0, 0, cw, ch], f"the canvas covers {fills} of a {cw}x{ch} window"
        return w, h

    def title_time(self, page, timeout=120):
        """Waits for the title's log line; returns when it came (Unix seconds)."""
        line = self.wait_line(page, TITLE_LINE, timeout)
        # A little later than the line: the page and the server tell time apart by milliseconds.
        return (page.evaluate("performance.timeOrigin") + line["t"]) / 1000.0

    def title(self, page, timeout=120):
        """Waits for the title and its first frames; returns the log line."""
        line = self.wait_line(page, TITLE_LINE, timeout)
        time.sleep(1.5)
        return line

    def press_start(self, page, name, touch=False):
        """Finds the start button in a photograph of the title and presses it there; waits for the battle."""
        _, rows, ch = self.shot(page, f"title-{name}")
        assert_not_blank(rows, ch, f"the title at {name}")
        where = find_start_button(rows, ch)
        assert where, f"no start button in the title at {name} (title-{name}.png)"
        x, y = where[0] / page.scale, where[1] / page.scale
        (page.tap if touch else page.click)(x, y)
        self.wait_line(page, BATTLE_LINE, 90)
        return rows

    # --- the cases -------------------------------------------------------------
    def test_server_sends_only_the_page(self):
        """The server: the page's own files with validators and 304s; nothing outside the folder, no
        build files, no dot files, no listing; a busy port is a clear message."""
        import http.client
        root = os.path.join(self.tmp, "served-root")
        page = os.path.join(root, "page")
        os.makedirs(os.path.join(page, "sub"))
        for name, text in (("page/index.html", "<p>page</p>"), ("page/.hidden", "x"), ("CMakeCache.txt", "x"),
                           ("page/sub/a.txt", "a")):
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        os.symlink(os.path.join(root, "CMakeCache.txt"), os.path.join(page, "link.txt"))
        server = Server(page, os.path.join(self.tmp, "served-root.txt"))
        try:
            def get(path, headers=None):
                c = http.client.HTTPConnection("127.0.0.1", server.port, timeout=10)
                c.request("GET", path, headers=headers or {})
                r = c.getresponse()
                body = r.read()
                c.close()
                return r.status, r, body
            status, r, body = get("/")
            assert status == 200 and body == b"<p>page</p>", (status, body)
            tag, modified = r.getheader("ETag"), r.getheader("Last-Modified")
            assert tag and modified, "no validators"
            assert get("/", {"If-None-Match": tag})[0] == 304
            assert get("/", {"If-Modified-Since": modified})[0] == 304
            assert get("/", {"If-None-Match": '"other"'})[0] == 200
            for path in ("/../CMakeCache.txt", "/%2e%2e/CMakeCache.txt", "/.hidden", "/link.txt", "/sub/",
                         "/sub", "/nothing"):
                assert get(path)[0] == 404, f"{path} was answered"
            assert get("/sub/a.txt")[0] == 200
            busy = subprocess.run([sys.executable, os.path.join(ROOT, "scripts/web/serve.py"), page, "--port",
                                   str(server.port)], capture_output=True, text=True, timeout=20)
            assert busy.returncode != 0 and "already in use" in busy.stderr and "Traceback" not in busy.stderr, \
                busy.stderr
        finally:
            server.stop()
        # The page folder holds the build's listed files only (and their gzip copies).
        listed = set(self.build["files"]) | {"build.json"}
        for name in os.listdir(self.page_dir):
            assert name in listed or (name.endswith(".gz") and name[:-3] in listed), f"{name} is served with the page"

    def test_title_click_start(self):
        """The title appears, a click on start enters the battle; the audio plays after the click."""
        b = self.browser(self.profile("mouse"))
        try:
            page = b.new_page(960, 540)
            page.navigate(self.game_url())
            title = self.title(page)
            self.figures["time_to_title_ms"] = round(title["t"])
            assert page.evaluate("document.getElementById('loading').hidden"), "the loading bar stays over the title"
            before = self.audio_state(page)
            rows = self.press_start(page, "960x540")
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
            level = self.sound_level(page)
            assert level > 0.01, f"the battle sends no sound to the output (peak {level})"
            rate = page.evaluate("Module.SDL2.audioContext.sampleRate")
            self.figures["audio"] = f"{before} before the first click, {state} after, {rate} Hz, peak {level:.2f}"

            # The full-screen button takes the page full screen and back.
            x, y = page.evaluate("(() => { const r = document.getElementById('fullscreen').getBoundingClientRect(); "
                                 "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
            page.click(x, y)
            page.wait_for("document.fullscreenElement !== null", 10, "full screen after its button")
            page.click(x, y)
            page.wait_for("document.fullscreenElement === null", 10, "leaving full screen by its button")
        finally:
            b.stop()

    def test_window_shapes(self):
        """Each shape opened afresh: the title photographed, the canvas filling the window with a capped
        buffer, the start button found where it shows and pressed, the battle photographed."""
        for name, w, h in (("4x3", 800, 600), ("16x9", 1280, 720), ("20x9", 1200, 540),
                           ("21x9", 1260, 540), ("tall", 540, 960)):
            b = self.browser(self.profile("shape-" + name))
            try:
                page = b.new_page(w, h)
                page.navigate(self.game_url())
                self.title(page)
                self.buffer_is_capped(page)
                self.press_start(page, name)
                time.sleep(1.5)
                _, rows, ch = self.shot(page, f"battle-{name}")
                assert_not_blank(rows, ch, f"the battle at {name}")
            finally:
                b.stop()

    def test_touch(self):
        """Phones held sideways, touch only: the start button tapped where it shows enters the battle."""
        for w, h, scale in (PHONE, (640, 360, 2), (780, 360, 3)):
            name = f"touch-{w}x{h}@{scale}"
            b = self.browser(self.profile(name))
            try:
                page = b.new_page(w, h, scale=scale, mobile=True, touch=True)
                page.navigate(self.game_url())
                self.title(page)
                assert not page.evaluate("window.deepshotRotateHint"), f"the rotate hint shows at {name}"
                self.buffer_is_capped(page)
                self.press_start(page, name, touch=True)
                time.sleep(1.5)
                _, rows, ch = self.shot(page, f"battle-{name}")
                assert_not_blank(rows, ch, f"the battle after a tap at {name}")
                state = self.audio_state(page)
                assert state == "running", f"audio context {state} after the first tap at {name}"
            finally:
                b.stop()

    def test_start_waits_for_battle_content(self):
        """On a slow line the title comes before the battle's content: a tap on start meanwhile is kept
        (the button half-lit) and the battle starts once the content is in."""
        b = self.browser(self.profile("slow"))
        try:
            w, h, scale = PHONE
            page = b.new_page(w, h, scale=scale, mobile=True, touch=True)
            page.send("Network.enable")
            # About 16 Mbit/s: the title's 2.8 MB in under 2 s, the second package in about 4 s more.
            page.send("Network.emulateNetworkConditions", {"offline": False, "latency": 20,
                                                           "downloadThroughput": 2_000_000,
                                                           "uploadThroughput": 500_000})
            page.navigate(self.game_url())
            self.title(page, timeout=180)
            assert not page.evaluate("Module.lateContentReady"), "the battle's content came with the title"
            _, rows, ch = self.shot(page, "title-slow")
            where = find_start_button(rows, ch)
            assert where, "no start button on the title"
            page.tap(where[0] / scale, where[1] / scale)
            self.wait_line(page, "start pressed while the battle's content arrives", 10)
            assert not page.evaluate("Module.lateContentReady"), "the content came before the tap was kept"
            assert not any(BATTLE_LINE in l for l in self.log_lines(page)), "the battle started without its content"
            self.wait_line(page, BATTLE_LINE, 120)
            lines = self.log_lines(page)
            assert_in_order(lines, ["start pressed while", "the battle's content is in", BATTLE_LINE])
            time.sleep(1.5)
            _, rows, ch = self.shot(page, "battle-slow")
            assert_not_blank(rows, ch, "the battle after the wait")
        finally:
            b.stop()

    def test_rotate_hint(self):
        """A phone held upright: the hint asks to turn it and the game waits; turned, the game goes on."""
        b = self.browser(self.profile("rotate"))
        try:
            w, h, scale = PHONE
            page = b.new_page(h, w, scale=scale, mobile=True, touch=True)
            page.navigate(self.game_url())
            page.wait_for("window.Module && Module.gameFrames !== undefined && deepshotFrames.count > 30", 120,
                          "the game's first frames")
            assert page.evaluate("!document.getElementById('rotate-hint').hidden"), "no rotate hint upright"
            time.sleep(0.5)
            game, page_frames = page.evaluate("[Module.gameFrames, deepshotFrames.count]")
            time.sleep(1.5)
            game2, page_frames2 = page.evaluate("[Module.gameFrames, deepshotFrames.count]")
            assert page_frames2 > page_frames + 20, "the page itself stopped drawing"
            assert game2 == game, f"the game went on behind the hint ({game2 - game} frames)"
            self.shot(page, "rotate-hint-390x844@2")
            page.resize(w, h, scale, True)
            page.wait_for("document.getElementById('rotate-hint').hidden", 10, "the hint to go when turned")
            self.title(page)
            assert page.evaluate("Module.gameFrames") > game2 + 30, "the game did not go on once turned"
            self.shot(page, "rotate-turned-844x390@2")
        finally:
            b.stop()

    def test_phone_visits(self):
        """A phone's first visit (bytes before the title, the loading bar), its second visit (a tenth of
        that at most) and a start without network (the stored build reaches the title and plays)."""
        server = Server(self.page_dir, os.path.join(self.tmp, "visits.txt"))
        b = self.browser(self.profile("visits"))
        try:
            w, h, scale = PHONE
            page = b.new_page(w, h, scale=scale, mobile=True, touch=True)
            page.navigate(self.game_url(base=server.url))
            first, by_path = server.sent(self.title_time(page))
            self.figures["first_visit_bytes_before_title"] = first
            self.figures["first_visit_by_file"] = by_path
            assert first <= FIRST_VISIT_LIMIT, f"{first} bytes before the title: {by_path}"
            late = [p for p in by_path if "late" in p]
            assert not late, f"the second package came before the title: {late}"
            # The bar: from 0 to 100 once, never back, then "Starting".
            bar = page.evaluate("deepshotBar")
            assert bar[0] == 0 and bar[-1] == 100, f"the bar went {bar}"
            assert all(a < b for a, b in zip(bar, bar[1:])), f"the bar went back: {bar}"
            assert len(bar) >= 5, f"the bar jumped: {bar}"
            status = page.evaluate("document.getElementById('loading-status').textContent")
            assert status.startswith("Starting"), f"the bar's last words: {status!r}"
            self.figures["loading_bar"] = bar
            page.wait_for("Module.lateContentReady", 120, "the battle's content")
            stored = page.wait_for("window.deepshotStored", 60, "the build kept for offline play")
            assert stored == self.build["build"], f"the service worker kept {stored!r}"
            self.figures["first_visit_bytes_in_all"] = server.sent()[0]

            server.reset()
            page.navigate(self.game_url(base=server.url))
            second, by_path = server.sent(self.title_time(page))
            self.figures["second_visit_bytes_before_title"] = second
            assert second * 10 < first, f"the second visit took {second} bytes: {by_path}"

            server.stop()
            page.navigate(self.game_url(base=server.url))
            self.title(page)
            page.wait_for("Module.lateContentReady", 60, "the battle's content, offline")
            self.press_start(page, "offline", touch=True)
            frames = page.evaluate("Module.gameFrames")
            time.sleep(1.5)
            assert page.evaluate("Module.gameFrames") > frames + 30, "the offline battle does not run"
            _, rows, ch = self.shot(page, "battle-offline")
            assert_not_blank(rows, ch, "the offline battle")
        finally:
            b.stop()
            server.stop()

    def test_new_build_replaces_stored(self):
        """A new build served where an old one was kept: the next visit plays the new one, the service
        worker keeps it in place of the old as a whole, and without network the new build starts."""
        old_dir = os.path.join(self.tmp, "build-old")
        new_dir = os.path.join(self.tmp, "build-new")
        shutil.copytree(self.page_dir, old_dir)
        server = Server(old_dir, os.path.join(self.tmp, "builds.txt"))
        port = server.port
        b = self.browser(self.profile("builds"))
        try:
            page = b.new_page(960, 540)
            page.navigate(self.game_url(base=server.url))
            self.wait_line(page, TITLE_LINE, 120)
            old = self.build["build"]
            assert page.wait_for("window.deepshotStored", 120, "the old build kept") == old
            # The same outputs assembled again under another name: a new build as far as the page can tell.
            outputs = [os.path.join(old_dir, n) for n in
                       ("deepshot.js", "deepshot.wasm", "deepshot.data", "deepshot-late.js", "deepshot-late.data")]
            subprocess.run([sys.executable, os.path.join(ROOT, "scripts/web/assemble-page.py"), "--out", new_dir,
                            "--page", os.path.join(ROOT, "web/page"), "--logo",
                            os.path.join(old_dir, "icon-512.png") + ":0,0,512,512", "--salt", "new", *outputs],
                           check=True, capture_output=True, timeout=300)
            with open(os.path.join(new_dir, "build.json")) as f:
                new = json.load(f)["build"]
            assert new != old
            server.stop()
            server = Server(new_dir, os.path.join(self.tmp, "builds.txt"), port)
            page.navigate(self.game_url(base=server.url))
            self.wait_line(page, TITLE_LINE, 120)
            shown = page.evaluate("document.querySelector('meta[name=\"deepshot-build\"]').content")
            assert shown == new, f"the second visit showed build {shown}, not the new {new}"
            page.wait_for("Module.lateContentReady", 120, "the new build's battle content")
            keys = page.wait_for(f"caches.keys().then(k => k.length === 1 && k[0] === 'deepshot-{new}' && k)", 120,
                                 "the new build to replace the old in the service worker's cache")
            assert not page.evaluate("window.deepshotProblem"), page.evaluate("window.deepshotProblem")
            server.stop()
            page.navigate(self.game_url(base=server.url))
            self.wait_line(page, TITLE_LINE, 120)
            offline = page.evaluate("document.querySelector('meta[name=\"deepshot-build\"]').content")
            assert offline == new, f"offline, build {offline} started, not the new {new}"
            self.figures["new_build"] = f"{old} replaced by {new}: caches {keys}"
        finally:
            b.stop()
            server.stop()

    def test_error_pages(self):
        """A missing or damaged download, no WebGL, a browser too old: words for a player and a button
        that tries again (and, once the files are back, reaches the title)."""
        broken = os.path.join(self.tmp, "broken")
        shutil.copytree(self.page_dir, broken, ignore=shutil.ignore_patterns("*.gz", "test-results"))

        def message(page, kind):
            page.wait_for("window.deepshotProblem || window.deepshotTooOld", 60, f"the {kind} message")
            words = page.evaluate("[document.getElementById('message').hidden, "
                                  "document.getElementById('message-title').textContent, "
                                  "document.getElementById('message-text').textContent, "
                                  "document.getElementById('message-button').textContent]")
            hidden, head, text, button = words
            assert not hidden and head and text, f"{kind}: no message shown ({words})"
            assert button == "Try again", f"{kind}: the button says {button!r}"
            for word in ("HTTP", "wasm", ".data", "undefined", "Error", "404"):
                assert word not in head + text, f"{kind}: developer words in {head!r} {text!r}"
            return head

        server = Server(broken, os.path.join(self.tmp, "broken.txt"))
        try:
            cases = {}
            # The content missing, then back: the button reaches the title.
            data = os.path.join(broken, "deepshot.data")
            os.rename(data, data + ".away")
            b = self.browser(self.profile("missing"))
            try:
                page = b.new_page(960, 540)
                page.navigate(self.game_url(base=server.url))
                cases["missing .data"] = message(page, "missing .data")
                self.shot(page, "message-missing-data")
                os.rename(data + ".away", data)
                page.evaluate("document.getElementById('message-button').click()")
                time.sleep(0.5)
                self.wait_line(page, TITLE_LINE, 120)
            finally:
                b.stop()
            # The code damaged in transit (same size, other bytes).
            wasm = os.path.join(broken, "deepshot.wasm")
            with open(wasm, "r+b") as f:
                f.seek(os.path.getsize(wasm) // 2)
                f.write(b"\0damaged\0")
            b = self.browser(self.profile("damaged-wasm"))
            try:
                page = b.new_page(960, 540)
                page.navigate(self.game_url(base=server.url))
                cases["damaged .wasm"] = message(page, "damaged .wasm")
                assert page.evaluate("window.deepshotProblem") == "damaged"
            finally:
                b.stop()
            # No WebGL.
            b = self.browser(self.profile("no-webgl"), ["--disable-webgl", "--disable-3d-apis"])
            try:
                page = b.new_page(960, 540)
                page.navigate(self.game_url())
                cases["no WebGL"] = message(page, "no WebGL")
                assert page.evaluate("window.deepshotProblem") == "webgl"
                self.shot(page, "message-no-webgl")
            finally:
                b.stop()
            # A browser without WebAssembly.
            b = self.browser(self.profile("old"))
            try:
                page = b.new_page(960, 540)
                page.before_scripts("delete window.WebAssembly;")
                page.navigate(self.game_url())
                cases["too old"] = message(page, "old browser")
            finally:
                b.stop()
            self.figures["error_pages"] = cases
        finally:
            server.stop()

    def test_hidden_tab_pauses(self):
        """A hidden tab is the game's background: the game itself enters it (the engine's state, whose
        entry runs the game's save hooks) and the save folder is copied to IndexedDB after that; the
        game draws nothing; showing the tab again brings the game back to the foreground."""
        b = self.browser(self.profile("hidden"))
        try:
            page = b.new_page(960, 540)
            page.navigate(self.game_url())
            self.title(page)
            self.press_start(page, "hidden")
            time.sleep(1.5)
            frames = lambda: page.evaluate("Module.gameFrames")  # noqa: E731
            a = frames()
            time.sleep(0.5)
            assert frames() > a, "the battle draws no frames"
            assert not page.evaluate("Module.gameInBackground"), "the game is in its background in front"
            page.wait_for("!Module.saveSyncBusy()", 10, "the battle's saves to settle")
            copies = page.evaluate("Module.savesPersisted")
            # Another tab in front hides this one, as a player switching tabs does.
            other = b.send("Target.createTarget", {"url": "about:blank", "newWindow": False})["targetId"]
            b.send("Target.activateTarget", {"targetId": other})
            page.wait_for("document.visibilityState === 'hidden'", 10, "the tab to be hidden")
            page.wait_for("Module.gameInBackground", 10, "the game to enter its background")
            page.wait_for(f"Module.savesPersisted > {copies} && !Module.saveSyncBusy()", 10,
                          "the save folder reaching IndexedDB")
            paused = frames()
            time.sleep(1.5)
            assert frames() == paused, f"the hidden game drew {frames() - paused} frames"
            b.send("Target.activateTarget", {"targetId": page.target})
            b.send("Target.closeTarget", {"targetId": other})
            page.wait_for("document.visibilityState === 'visible'", 10, "the tab to be shown")
            page.wait_for("!Module.gameInBackground", 10, "the game to leave its background")
            time.sleep(1)
            assert frames() > paused + 10, "the game did not resume when shown"
        finally:
            b.stop()

    def test_frame_intervals(self):
        """Figures only: the battle's frame intervals at 1280 x 720, with the capped drawing buffer and with
        the device's whole ratio (?buffer=full)."""
        for label, query in (("capped", ""), ("full", "&buffer=full")):
            b = self.browser(self.profile("frames-" + label))
            try:
                page = b.new_page(1280, 720)
                page.navigate(self.game_url("--autoplay", "--fixed-dt", "--seed", "1") + query)
                self.wait_line(page, BATTLE_LINE, 120)
                time.sleep(2)
                stamps = page.evaluate(FRAME_STAMPS_JS % 300, timeout=120)
                gaps = sorted(b2 - a for a, b2 in zip(stamps, stamps[1:]))
                size = page.evaluate("[canvas.width, canvas.height]")
                self.figures[f"frames_1280x720_{label}"] = {
                    "buffer": f"{size[0]}x{size[1]}", "mean_ms": round(sum(gaps) / len(gaps), 1),
                    "p50_ms": round(gaps[len(gaps) // 2], 1), "p95_ms": round(gaps[int(len(gaps) * 0.95)], 1)}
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
        for name in ("deepshot.wasm", "deepshot.data", "deepshot.js", "deepshot-late.data", "deepshot-late.js"):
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


# The loudest sample of the game's audio over a while: an analyser on the
# output of the node SDL plays through (0 when nothing sounds).
SOUND_LEVEL_JS = """
new Promise(resolve => {
  const sdl = Module.SDL2, ctx = sdl && sdl.audioContext, node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
  if (!ctx || !node) return resolve(0);
  const analyser = ctx.createAnalyser();
  analyser.fftSize = 2048;
  node.connect(analyser);
  const data = new Float32Array(analyser.fftSize);
  let peak = 0;
  const timer = setInterval(() => {
    analyser.getFloatTimeDomainData(data);
    for (const v of data) peak = Math.max(peak, Math.abs(v));
  }, 50);
  setTimeout(() => { clearInterval(timer); node.disconnect(analyser); resolve(peak); }, %d);
})
"""

# The times of the next N animation frames.
FRAME_STAMPS_JS = """
new Promise(resolve => {
  const t = [];
  const f = ts => { t.push(ts); if (t.length < %d) requestAnimationFrame(f); else resolve(t); };
  requestAnimationFrame(f);
})
"""


def find_start_button(rows, channels):
    """The centre (screenshot pixels) of the title's orange start button: the orange pixels of the lower
    two thirds of the picture, their median (the logo's orange fish sits above)."""
    xs, ys = [], []
    top = len(rows) // 3
    for y in range(top, len(rows), 3):
        row = rows[y]
        for i in range(0, len(row) - channels, channels * 3):
            r, g, b = row[i], row[i + 1], row[i + 2]
            if r > 225 and 110 < g < 185 and b < 70:
                xs.append(i // channels)
                ys.append(y)
    if len(xs) < 50:
        return None
    xs.sort()
    ys.sort()
    return xs[len(xs) // 2], ys[len(ys) // 2]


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
    out = os.path.join(os.path.dirname(page_dir), "test-results")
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
    with open(os.path.join(os.path.dirname(page_dir), "web-figures.json"), "w") as f:
        json.dump(run.figures, f, indent=2)
    print("web figures: " + json.dumps(run.figures))
    print(f"web tests: {len(cases) - len(failed)} of {len(cases)} passed in {time.monotonic() - started:.0f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

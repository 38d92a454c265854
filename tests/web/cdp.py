"""Headless Chromium driven over its remote-debugging protocol (standard library only).

The protocol runs over a pipe (--remote-debugging-pipe: JSON messages ended by
a NUL byte, the browser reading fd 3 and writing fd 4), so neither a WebSocket
client nor any package is needed. WebGL goes through SwiftShader.
"""
import base64
import fcntl
import json
import os
import shutil
import subprocess
import sys
import threading
import time

# The PNG reader is the page builder's own, in scripts/web.
_HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(_HERE)), "scripts", "web"))
from pngrows import decode_png  # noqa: E402


class ProtocolError(RuntimeError):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise ProtocolError("no chromium on PATH (Debian's package: chromium; ./web.sh installs it)")


class Browser:
    """One headless Chromium process with a profile folder; stop() ends it by its PID."""

    def __init__(self, profile_dir, log_path=None, extra_args=()):
        self.profile_dir = profile_dir
        args = [
            find_chromium(), "--headless=new", "--remote-debugging-pipe",
            f"--user-data-dir={profile_dir}",
            "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
            "--no-first-run", "--no-default-browser-check", "--disable-extensions",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-renderer-backgrounding", "--disable-background-timer-throttling",
            "--disable-backgrounding-occluded-windows", "--password-store=basic",
            "--window-size=960,540", *extra_args, "about:blank",
        ]
        # The sandbox cannot start as root; a normal user keeps it.
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        # Out of the way of fds 3 and 4, which the child's must be.
        child_r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
        child_w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)
        os.close(to_browser_r)
        os.close(from_browser_w)

        def place_fds():
            os.dup2(child_r, 3)
            os.dup2(child_w, 4)

        self._log = open(log_path or os.devnull, "ab")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log,
                                     preexec_fn=place_fds, pass_fds=(3, 4))
        os.close(child_r)
        os.close(child_w)
        self.pid = self.proc.pid
        self._out = os.fdopen(to_browser_w, "wb", buffering=0)
        self._in = os.fdopen(from_browser_r, "rb", buffering=0)
        self._next_id = 0
        self._lock = threading.Lock()
        self._cond = threading.Condition()
        self._replies = {}
        self.events = []  # (sessionId, method, params)
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.send("Target.setDiscoverTargets", {"discover": True})

    def _read(self):
        buf = b""
        while True:
            try:
                chunk = self._in.read(65536)
            except OSError:
                chunk = b""
            if not chunk:
                with self._cond:
                    self._closed = True
                    self._cond.notify_all()
                return
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                with self._cond:
                    if "id" in msg:
                        self._replies[msg["id"]] = msg
                    else:
                        self.events.append((msg.get("sessionId"), msg.get("method"), msg.get("params", {})))
                    self._cond.notify_all()

    def send(self, method, params=None, session=None, timeout=60):
        with self._lock:
            self._next_id += 1
            mid = self._next_id
            msg = {"id": mid, "method": method, "params": params or {}}
            if session:
                msg["sessionId"] = session
            self._out.write(json.dumps(msg).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._cond:
            while mid not in self._replies:
                if self._closed:
                    raise ProtocolError(f"{method}: the browser went away")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise ProtocolError(f"{method}: no reply in {timeout} s")
                self._cond.wait(left)
            reply = self._replies.pop(mid)
        if "error" in reply:
            raise ProtocolError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def new_page(self, width=960, height=540, scale=1, mobile=False, touch=False):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, session, target, width, height, scale, mobile, touch)

    def stop(self, timeout=20):
        """Closes the browser (its profile written out), then makes sure the PID is gone."""
        if self.proc.poll() is None:
            try:
                self.send("Browser.close", timeout=10)
            except ProtocolError:
                pass
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                os.kill(self.pid, 15)
                try:
                    self.proc.wait(10)
                except subprocess.TimeoutExpired:
                    os.kill(self.pid, 9)
                    self.proc.wait()
        for f in (self._out, self._in, self._log):
            try:
                f.close()
            except OSError:
                pass


class Page:
    def __init__(self, browser, session, target, width, height, scale, mobile, touch):
        self.browser, self.session, self.target = browser, session, target
        self.scale = scale
        for domain in ("Page", "Runtime"):
            self.send(f"{domain}.enable")
        self.resize(width, height, scale, mobile)
        if touch:
            self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def resize(self, width, height, scale=1, mobile=False):
        self.width, self.height, self.scale = width, height, scale
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def before_scripts(self, source):
        """Runs `source` in every document this page opens, before its own scripts."""
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def evaluate(self, expression, timeout=60):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise ProtocolError(f"evaluate: {result['exceptionDetails'].get('text')}: {expression[:80]}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout, what):
        """Polls a page expression until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except ProtocolError:
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out after {timeout} s waiting for {what}")
            time.sleep(0.1)

    def console(self):
        """Console lines of this page so far (text of each call's arguments)."""
        lines = []
        with self.browser._cond:
            events = list(self.browser.events)
        for session, method, params in events:
            if session == self.session and method == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", [])))
        return lines

    def click(self, x, y):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "buttons": 0 if kind == "mouseReleased" else 1,
                       "clickCount": 1})
            time.sleep(0.05)

    def tap(self, x, y, hold=0.1):
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 1}]})
        time.sleep(hold)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def screenshot(self, path=None):
        data = base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return decode_png(data)

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})

#!/usr/bin/env python3
"""Loads the libraries' check page in headless Chromium and asserts what it drew and reported.

    page_check.py SITE SDL_VERSION SDL_TTF_VERSION

SITE is the folder with index.html, the program and its data; it is served on 127.0.0.1 by the
standard library's HTTP server. Chromium is driven through the DevTools protocol over the pipe that
--remote-debugging-pipe opens (JSON messages, each ended by a NUL byte), so that no port is shared
with anything else on the machine. The program's console line must name the SDL2 and SDL2_ttf
versions given (the Linux build's), the decoded test picture must be red on the left and blue on
the right, and the canvas must show the picture scaled and white text on black where the program
drew them. Ends with one line "check-libs: N passed, N failed" and exits non-zero on any failure.
"""

import functools
import http.server
import importlib.machinery
import importlib.util
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time

CANVAS_W, CANVAS_H = 160, 48
PICTURE_SCALE = 4
TEXT_X, TEXT_Y = 72, 8
LOAD_SECONDS = 90


def _load_serve_web():
    """tools/serve-web, the server make web-serve runs: the page's files sent compressed as it sends them."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "serve-web")
    loader = importlib.machinery.SourceFileLoader("serve_web", path)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("serve_web", loader))
    loader.exec_module(module)
    return module


serve_web = _load_serve_web()


class Quiet(serve_web.Handler):
    def log_message(self, format, *args):
        pass


class DevTools:
    """The browser's end of --remote-debugging-pipe: commands on fd 3, answers and events on fd 4."""

    def __init__(self, command_fd, answer_fd):
        self.command_fd, self.answer_fd = command_fd, answer_fd
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.answer_fd], [], [], left)[0]:
                raise TimeoutError("Chromium did not answer in time")
            chunk = os.read(self.answer_fd, 65536)
            if not chunk:
                raise EOFError("Chromium closed its DevTools pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, page=None, timeout=30, **params):
        """Sends a command to the browser, or to the page attached as PAGE, and returns its result."""
        self.next_id += 1
        request = {"id": self.next_id, "method": method, "params": params}
        if page:
            request["sessionId"] = page
        os.write(self.command_fd, json.dumps(request).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            message = self._message(deadline)
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def evaluate(self, page, expression):
        result = self.call("Runtime.evaluate", page, expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")


def start_chromium(profile, log):
    command_r, command_w = os.pipe()
    answer_r, answer_w = os.pipe()

    def at_3_and_4():
        os.dup2(command_r, 3)
        os.dup2(answer_w, 4)

    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
             "--remote-debugging-pipe"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to start as root
    browser = subprocess.Popen([shutil.which("chromium") or "/usr/bin/chromium", *flags, "about:blank"],
                               stdin=subprocess.DEVNULL, stdout=log, stderr=log, preexec_fn=at_3_and_4,
                               close_fds=False)
    os.close(command_r)
    os.close(answer_w)
    return browser, DevTools(command_w, answer_r)


def console_lines(events):
    lines = []
    for event in events:
        if event.get("method") == "Runtime.consoleAPICalled":
            lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in event["params"]["args"]))
    return lines


def exceptions(events):
    return [e["params"]["exceptionDetails"].get("exception", {}).get("description", e["params"]["exceptionDetails"])
            for e in events if e.get("method") == "Runtime.exceptionThrown"]


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    site, sdl_version, ttf_version = sys.argv[1:]
    results = []

    def check(name, ok, detail=""):
        results.append(ok)
        print(f"{'ok' if ok else 'FAILED'}: {name}" + (f" ({detail})" if detail and not ok else ""))

    work = tempfile.mkdtemp(prefix="nugaroll-web-check.")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    log = open(os.path.join(work, "chromium.log"), "w+b")
    # Chromium starts before the server's thread: a child is forked while this process has one thread.
    browser, tools = start_chromium(os.path.join(work, "profile"), log)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        target = tools.call("Target.createTarget", url="about:blank")["targetId"]
        page = tools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        tools.call("Runtime.enable", page)
        tools.call("Page.enable", page)
        tools.call("Page.navigate", page, url=f"http://127.0.0.1:{server.server_address[1]}/index.html")

        deadline = time.monotonic() + LOAD_SECONDS
        title = ""
        while time.monotonic() < deadline:
            title = tools.evaluate(page, "document.title")
            lines = console_lines(tools.events)
            if ((title.startswith("libs-check: ") and title != "libs-check: loading") or any(line.startswith("libs-check: failed") for line in lines)
                    or exceptions(tools.events)):
                break
            time.sleep(0.2)
        lines = console_lines(tools.events)
        report = next((line for line in lines if line.startswith("libs-check: ")), "")
        check("the program drew and said so in the title", title == "libs-check: drawn", f"title {title!r}, "
              f"console {lines}")
        check("no exception in the page", not exceptions(tools.events), str(exceptions(tools.events)))

        found = re.fullmatch(r"libs-check: SDL (\S+) SDL_ttf (\S+) jpeg (\d+)x(\d+) "
                             r"left (\d+),(\d+),(\d+) right (\d+),(\d+),(\d+) text (\d+)x(\d+)", report)
        check("the program reported what it found", found is not None, repr(report))
        if found:
            sdl, ttf = found.group(1, 2)
            width, height, lr, lg, lb, rr, rg, rb, text_w, text_h = map(int, found.groups()[2:])
            check("SDL2 and SDL2_ttf of the Linux build's versions", (sdl, ttf) == (sdl_version, ttf_version),
                  f"{sdl}, {ttf}")
            check("libjpeg decoded the picture at its size", (width, height) == (16, 8), f"{width}x{height}")
            check("red on the left, blue on the right", lr > 240 and lb < 16 and rb > 240 and rr < 16,
                  f"{lr},{lg},{lb} and {rr},{rg},{rb}")
            check("the text has a size", text_w > 40 and text_h >= 20, f"{text_w}x{text_h}")

        pixels = tools.evaluate(page, "(() => { const c = document.getElementById('canvas');"
                                " return [c.width, c.height, Array.from(c.getContext('2d')"
                                ".getImageData(0, 0, c.width, c.height).data)]; })()")
        canvas_w, canvas_h, data = pixels
        check("the canvas has the window's size", (canvas_w, canvas_h) == (CANVAS_W, CANVAS_H),
              f"{canvas_w}x{canvas_h}")
        if (canvas_w, canvas_h) == (CANVAS_W, CANVAS_H):
            def at(x, y):
                i = (y * canvas_w + x) * 4
                return tuple(data[i:i + 4])
            left, right = at(2 * PICTURE_SCALE + 1, 4 * PICTURE_SCALE + 1), at(13 * PICTURE_SCALE + 1, 4 * PICTURE_SCALE + 1)
            check("the canvas shows the picture scaled", left[0] > 240 and left[2] < 16 and right[2] > 240
                  and right[0] < 16 and left[3] == right[3] == 255, f"{left}, {right}")
            box = [at(x, y) for y in range(TEXT_Y, CANVAS_H) for x in range(TEXT_X, CANVAS_W)]
            white = sum(1 for p in box if min(p[:3]) > 200)
            black = sum(1 for p in box if max(p[:3]) < 16)
            check("the canvas shows white text on black", white > 60 and black > len(box) // 2, f"{white} white, "
                  f"{black} black of {len(box)}")
            check("black where nothing was drawn", at(30, 40) == (0, 0, 0, 255), str(at(30, 40)))
        try:
            tools.call("Browser.close", timeout=10)
        except (EOFError, TimeoutError):
            pass
    except (EOFError, TimeoutError, RuntimeError) as error:
        check("Chromium loaded the page", False, str(error))
    finally:
        try:
            browser.wait(timeout=10)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        server.shutdown()
        if not all(results):
            log.seek(0)
            sys.stderr.write(log.read().decode(errors="replace")[-4000:])
        log.close()
        shutil.rmtree(work, ignore_errors=True)

    passed = sum(results)
    print(f"check-libs: {passed} passed, {len(results) - passed} failed")
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

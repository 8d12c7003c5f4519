#!/usr/bin/env python3
"""The browser edition's first load and its text face, asserted in headless Chromium.

    load_check.py SITE

SITE is the folder make web leaves, served on 127.0.0.1 by tools/serve-web (each file as its
compressed copy where the browser accepts one). The page is driven through the DevTools protocol
(chromium.py's client). What the page fetches before its first frame, counted in bytes received
from the DevTools Network events, must be at most 1.5 MiB, and the text face must not be among
it: the page fetches it from the first frame on. The first text waits for the face: with its
fetch held back (DevTools Fetch), Enter on the title brings no menu until the face arrives; with
the face missing the page says that it has none. Ends with one line "load-check: N passed, N
failed" and exits non-zero on any failure.
"""

import base64
import os
import sys
import time

sys.dont_write_bytecode = True  # the source tree is left as it was found
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Checks, console_lines, exceptions, served_to_chromium  # noqa: E402

W, H = 600, 420
PATIENCE = 60
MOST_BEFORE_FIRST_FRAME = 1.5 * 1024 * 1024
FACE = "ipagp.ttf"


class Page:
    """One tab of the page; the DevTools events of this tab are told apart from the others'."""

    def __init__(self, tools, url, held=None, before=None, cache=True):
        self.tools = tools
        self.target = tools.call("Target.createTarget", url="about:blank")["targetId"]
        self.page = tools.call("Target.attachToTarget", targetId=self.target, flatten=True)["sessionId"]
        for domain in ("Runtime", "Page", "Network"):
            tools.call(f"{domain}.enable", self.page)
        if not cache:
            tools.call("Network.setCacheDisabled", self.page, cacheDisabled=True)
        if before:
            tools.call("Page.addScriptToEvaluateOnNewDocument", self.page, source=before)
        if held:
            tools.call("Fetch.enable", self.page, patterns=[{"urlPattern": "*" + held}])
        tools.call("Emulation.setDeviceMetricsOverride", self.page, width=1280, height=900, deviceScaleFactor=1,
                   mobile=False)
        tools.call("Emulation.setFocusEmulationEnabled", self.page, enabled=True)
        tools.call("Page.navigate", self.page, url=url)

    def events(self, method):
        return [e["params"] for e in self.tools.events if e.get("sessionId") == self.page and e.get("method") == method]

    def evaluate(self, expression):
        return self.tools.evaluate(self.page, expression)

    def wait(self, what, seconds=PATIENCE):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            got = what()
            if got:
                return got
            time.sleep(0.1)
        return None

    def frame(self):
        got = self.evaluate(
            "(() => { const c = document.getElementById('canvas');"
            " if (c.width !== %d || c.height !== %d) return null;"
            " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; let s = '';"
            " for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);"
            " return btoa(s); })()" % (W, H))
        return base64.b64decode(got) if got else None

    def settled(self):
        """The frame once two looks 0.3 s apart agree, the canvas laid out at its scale."""
        last = [None]

        def steady():
            time.sleep(0.3)
            now = self.frame()
            laid_out = self.evaluate("document.getElementById('canvas').getBoundingClientRect().width >= %d" % W)
            same = now is not None and now == last[0] and laid_out
            last[0] = now
            return now if same else None
        return self.wait(steady)

    def first_frame(self):
        return self.wait(lambda: self.evaluate("window.Module && Module.firstFrameAt !== undefined"))

    def click(self, x, y):
        rect = self.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                             " return [r.left, r.top, r.width / %d]; })()" % W)
        px, py = rect[0] + (x + 0.5) * rect[2], rect[1] + (y + 0.5) * rect[2]
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.tools.call("Input.dispatchMouseEvent", self.page, type=kind, x=px, y=py, button="left",
                            clickCount=0 if kind == "mouseMoved" else 1)

    def enter(self):
        for kind in ("keyDown", "keyUp"):
            self.tools.call("Input.dispatchKeyEvent", self.page, type=kind, key="Enter", code="Enter",
                            windowsVirtualKeyCode=13, nativeVirtualKeyCode=13, **({"text": "\r"} if kind == "keyDown"
                                                                                    else {}))

    def box(self):
        return self.evaluate("(() => { const b = document.getElementById('box'); return b.open ?"
                             " [document.getElementById('box-caption').textContent,"
                             " document.getElementById('box-text').textContent] : null; })()")

    def paused(self):
        return self.events("Fetch.requestPaused")


def before_first_frame(page):
    """The bytes received for every request the page started before its first frame (by the page's
    own clock, Resource Timing), and what they were: (total, "name size encoding, ...")."""
    started = page.evaluate(
        "[[location.href, 0]].concat(performance.getEntriesByType('resource').map(e => [e.name, e.startTime]))"
        ".concat([['first frame', Module.firstFrameAt]])")
    first_frame_at = started.pop()[1]
    before = {url for url, at in started if at < first_frame_at}
    urls = {e["requestId"]: e["request"]["url"] for e in page.events("Network.requestWillBeSent")}
    encodings = {e["requestId"]: {k.lower(): v for k, v in e["response"]["headers"].items()}
                 .get("content-encoding", "") for e in page.events("Network.responseReceived")}
    received = {}
    for finished in page.events("Network.loadingFinished"):
        url = urls.get(finished["requestId"], "")
        if url.split("#")[0] in before:
            received[url] = (finished["encodedDataLength"], encodings.get(finished["requestId"], ""))
    shown = ", ".join(f"{u.rsplit('/', 1)[-1]} {s} {e or 'identity'}" for u, (s, e) in sorted(received.items()))
    return sum(size for size, _ in received.values()), shown, before, received


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    site = sys.argv[1]
    checks = Checks()
    check = checks.check
    with served_to_chromium(site, checks, "Chromium played the page", errors=(IndexError, TypeError)) as (tools, base):
        # The first load: every request the page started before its first frame (by the page's own
        # clock, Resource Timing), counted in the bytes the browser received for it.
        page = Page(tools, base + "index.html?lang=ja")
        check("the page drew its first frame", page.first_frame(), str(console_lines(tools.events)[-5:]))
        check("the face came after it", page.wait(lambda: page.evaluate(
            "performance.getEntriesByType('resource').some(e => e.name.endsWith('/%s') && e.responseEnd > 0)"
            % FACE)))
        total, shown, before, received = before_first_frame(page)
        check("the program and its data were fetched before the first frame",
              any(u.endswith("/nugaroll.wasm") for u in received) and any(u.endswith("/nugaroll.data") for u in
                                                                             received), shown)
        check("the face was not", not any(u.endswith("/" + FACE) for u in before), str(sorted(before)))
        check(f"at most 1.5 MiB came before the first frame ({total} bytes)", 0 < total <= MOST_BEFORE_FIRST_FRAME,
              shown)
        print(f"load-check: before the first frame: {shown}; {total} bytes in all")

        # The first text waits for the face: held back, the click on the title brings nothing yet.
        page = Page(tools, base + "index.html?lang=ja", held=FACE)
        check("[held] the page drew its first frame", page.first_frame())
        check("[held] the face was asked for", page.wait(page.paused))
        title = page.settled()
        page.enter()
        time.sleep(1.5)
        check("[held] no menu without the face", page.frame() == title and page.box() is None)
        request = page.paused()[0]
        page.tools.call("Fetch.continueRequest", page.page, requestId=request["requestId"])
        moved = lambda: (lambda f: f if f and f != title else None)(page.frame())
        menu = page.wait(moved, 10)
        check("[held] the menu once the face is there", menu and page.box() is None, str(page.box()))

        # Without the face, the page says so.
        page = Page(tools, base + "index.html?lang=ja", held=FACE)
        page.first_frame()
        page.wait(page.paused)
        page.settled()
        page.enter()
        request = page.paused()[0]
        page.tools.call("Fetch.fulfillRequest", page.page, requestId=request["requestId"], responseCode=404,
                        body="")
        shown = page.wait(page.box, 10)
        check("[missing] the page's box says that there is no Japanese face",
              shown and shown[0] == "NUGAROLL GIRL" and "fonts-ipafont-gothic" in shown[1],
              f"{shown}; console {console_lines(tools.events)[-3:]}")
        check("no exception in the pages", not exceptions(tools.events), str(exceptions(tools.events)))
    return checks.summary("load-check")


if __name__ == "__main__":
    sys.exit(main())

"""The browser edition's figures for bench/run: the page of a web build (make web) served on
127.0.0.1 by tools/serve-web, each file as its compressed copy, and driven in Debian's Chromium,
headless, through the DevTools protocol (tests/web/chromium.py), with the cache off.

- Time from navigation to the first frame: the page's own clock at the first frame
  (Module.firstFrameAt, performance.now() from the navigation's start), the median of LOADS loads.
- Bytes before the first frame: every request the page started before that frame (Resource
  Timing), in the bytes the browser received for it (DevTools Network events).
- Idle CPU of the page over 10 s on the title and on the main screen: the renderer's main-thread
  task time (Performance.getMetrics, TaskDuration) and the renderer process's CPU time
  (SystemInfo.getProcessInfo), with the timers set and animation frames asked for in those 10 s,
  counted by a script put into the page before it loads.
- The pace of a line of 400 steps (eight rows of fifty double-byte characters, in a script dropped
  onto the page): the time from the line's first step on the canvas to its last, against
  (steps - 1) x (6 ms + a step), a step being the median time from the timer's callback to the
  step's picture on the canvas.
"""

import functools
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # the source tree is left as it was found
sys.path.insert(0, os.path.join(REPO, "tests", "web"))
from drop_check import drop  # noqa: E402
from load_check import Page, before_first_frame  # noqa: E402
from chromium import Quiet, start_chromium  # noqa: E402

LOADS = 5
IDLE_SECONDS = 10.0
PAUSE_MS = 6

# Counts the timers set and the animation frames asked for; keeps each timer's time set, its
# delay and when its callback ran, and the time of each picture put on the canvas.
COUNTERS = """
window.nugarollBench = { timers: 0, frames: 0, set: [], pictures: [] };
(function () {
  const bench = window.nugarollBench, setTimer = window.setTimeout, askFrame = window.requestAnimationFrame;
  window.setTimeout = function (callback, ms, ...rest) {
    bench.timers++;
    const timer = [performance.now(), ms || 0, null];
    bench.set.push(timer);
    const wrapped = typeof callback === 'function'
      ? function (...args) { timer[2] = performance.now(); return callback.apply(this, args); } : callback;
    return setTimer.call(window, wrapped, ms, ...rest);
  };
  const setRepeating = window.setInterval;
  window.setInterval = function (...args) { bench.timers++; return setRepeating.apply(window, args); };
  window.requestAnimationFrame = function (callback) { bench.frames++; return askFrame.call(window, callback); };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    bench.pictures.push(performance.now());
    return result;
  };
})();
"""


def long_line_script():
    row = "あ" * 50
    return ("ch001「" + "kg0".join([row] * 8) + "」\r\nend\r\n").encode("cp932")


def available(site):
    return os.path.isfile(os.path.join(site, "index.html")) and (shutil.which("chromium") or
                                                                os.path.exists("/usr/bin/chromium"))


def renderer_cpu(tools):
    """The CPU seconds of every renderer process so far (the bench's page is the only one)."""
    info = tools.call("SystemInfo.getProcessInfo")
    return sum(p["cpuTime"] for p in info["processInfo"] if p["type"] == "renderer")


def idle(page, tools):
    """The page's main-thread share, the renderers' share, timers and frames over IDLE_SECONDS."""
    metric = lambda: {m["name"]: m["value"] for m in tools.call("Performance.getMetrics", page.page)["metrics"]}
    counts = lambda: page.evaluate("[nugarollBench.timers, nugarollBench.frames]")
    task0, cpu0, (timers0, frames0), t0 = metric()["TaskDuration"], renderer_cpu(tools), counts(), time.monotonic()
    time.sleep(IDLE_SECONDS)
    task1, cpu1, (timers1, frames1), t1 = metric()["TaskDuration"], renderer_cpu(tools), counts(), time.monotonic()
    wall = t1 - t0
    return 100 * (task1 - task0) / wall, 100 * (cpu1 - cpu0) / wall, timers1 - timers0, frames1 - frames0


def settled(page, seconds=30):
    """Once no picture has been put on the canvas for a second."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if page.evaluate("performance.now() - (nugarollBench.pictures.slice(-1)[0] || 0) > 1000"):
            return True
        time.sleep(0.2)
    return False


def rows(site):
    """The browser's rows for bench/run's table: (figure, measured, floor, ratio, goal, met)."""
    out = []
    work = tempfile.mkdtemp(prefix="nugaroll-bench-web.")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    log = open(os.path.join(work, "chromium.log"), "w+b")
    browser, tools = start_chromium(os.path.join(work, "profile"), log)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html?lang=ja"
    try:
        firsts, sizes = [], []
        for _ in range(LOADS):
            page = Page(tools, url, before=COUNTERS, cache=False)
            if not page.first_frame():
                raise RuntimeError("the page drew no first frame")
            firsts.append(page.evaluate("Module.firstFrameAt"))
            page.wait(lambda: page.evaluate("performance.getEntriesByType('resource')"
                                            ".some(e => e.name.endsWith('/ipagp.ttf') && e.responseEnd > 0)"))
            total, shown, _, _ = before_first_frame(page)
            sizes.append(total)
            tools.call("Target.closeTarget", targetId=page.target)
        first = statistics.median(firsts)
        out.append((f"Browser: navigation to the first frame, median of {LOADS} (Chromium, headless, 127.0.0.1)",
                    f"{first:.0f} ms", "-", "-", "-", True))
        out.append((f"  bytes before the first frame ({shown})", f"{statistics.median(sizes) / 1024:.0f} KiB", "-",
                    "-", "<= 1536 KiB", statistics.median(sizes) <= 1.5 * 1024 * 1024))

        page = Page(tools, url, before=COUNTERS, cache=False)
        tools.call("Performance.enable", page.page)
        page.first_frame()
        settled(page)
        title = idle(page, tools)
        page.click(300, 200)
        time.sleep(0.5)
        settled(page)
        main_screen = idle(page, tools)
        for name, (task, cpu, timers, frames) in (("title", title), ("main screen", main_screen)):
            out.append((f"Browser: idle CPU over 10 s, {name}: the page's main thread "
                        f"({timers} timers, {frames} animation frames)", f"{task:.4f} %", "0 %", "-", "< 0.1 %",
                        task < 0.1))
            out.append(("  the renderer process (SystemInfo.getProcessInfo)", f"{cpu:.4f} %", "0 %", "-", "-", True))

        script = os.path.join(work, "talk1.txt")
        with open(script, "wb") as f:
            f.write(long_line_script())
        pictures_from = page.evaluate("nugarollBench.pictures.length")
        set_from = page.evaluate("nugarollBench.set.length")
        drop(page, script)
        time.sleep(1)
        settled(page, 60)
        time.sleep(1)
        timers = page.evaluate(f"nugarollBench.set.slice({set_from})")
        painted = page.evaluate(f"nugarollBench.pictures.slice({pictures_from})")
        # The line's steps: the last run of the page's timers of at most a pause (the loop's for a
        # step, 1 to 6 ms, and any of 0 ms between), each set at most 50 ms after the one before; the
        # check and the script's start come before it.
        run = [timers[-1]]
        for timer in reversed(timers[:-1]):
            if not 0 <= timer[1] <= PAUSE_MS or run[-1][0] - timer[0] > 50 or timer[2] is None:
                break
            run.append(timer)
        run.reverse()
        # The work: from each timer's callback to the next timer set, when the page has its turn
        # again; a step's own work is all of it from one step's timer to the next's. The floor is a
        # pause and that work for each step; what the line takes beyond it is the timers' lateness.
        works, work = [], 0.0
        for timer, after in zip(run, run[1:]):
            work += after[0] - timer[2]
            if after[1] > 0:
                works.append(work)
                work = 0.0
        step = statistics.median(works) if works else 0.0
        whole = run[-1][0] - run[0][0]
        floor = sum(PAUSE_MS + w for w in works)
        steps = sum(1 for timer in run if timer[1] > 0)
        shown_steps = sum(1 for at in painted if run[0][0] <= at <= run[-1][0])
        out.append((f"Browser: the pace of a line of {steps} steps ({shown_steps} painted) against each step's "
                    f"6 ms + its own work (median {step:.2f} ms), wall (Chromium, headless)", f"{whole:.0f} ms",
                    f"{floor:.0f} ms", f"{whole / floor:.3f}", ">= 1, <= 1.05", 1 <= whole / floor <= 1.05))
        try:
            tools.call("Browser.close", timeout=10)
        except (EOFError, TimeoutError):
            pass
    finally:
        try:
            browser.wait(timeout=10)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        server.shutdown()
        log.close()
        shutil.rmtree(work, ignore_errors=True)
    return out


if __name__ == "__main__":
    for row in rows(sys.argv[1]):
        print(" | ".join(str(c) for c in row))

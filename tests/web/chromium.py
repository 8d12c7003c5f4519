"""Headless Chromium driven through the DevTools protocol, with a folder served to it on 127.0.0.1.

The checks of the browser edition (page_check.py, game_check.py, load_check.py, drop_check.py) and
the bench (bench/browser.py) share it. Chromium runs with a
fresh profile and speaks over the pipe that --remote-debugging-pipe opens (JSON messages, each
ended by a NUL byte), so that no port is shared with anything else on the machine; the folder is
served on a free port by tools/serve-web, as make web-serve serves it (compressed copies sent
where the browser takes them).

    checks = Checks()
    with served_to_chromium(site, checks, "Chromium loaded the page") as (tools, base):
        page = open_page(tools)
        ...
    return checks.summary("check-libs")
"""

import contextlib
import functools
import http.server
import importlib.machinery
import importlib.util
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time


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


def open_page(tools):
    """A new tab on about:blank, attached, its console and page events on: its session's id."""
    target = tools.call("Target.createTarget", url="about:blank")["targetId"]
    page = tools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
    tools.call("Runtime.enable", page)
    tools.call("Page.enable", page)
    return page


def console_lines(events):
    lines = []
    for event in events:
        if event.get("method") == "Runtime.consoleAPICalled":
            lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in event["params"]["args"]))
    return lines


def exceptions(events):
    return [e["params"]["exceptionDetails"].get("exception", {}).get("description", e["params"]["exceptionDetails"])
            for e in events if e.get("method") == "Runtime.exceptionThrown"]


class Checks:
    """Each check printed as it is made ("ok: NAME" or "FAILED: NAME (DETAIL)"), then a summary."""

    def __init__(self):
        self.results = []

    def check(self, name, ok, detail=""):
        self.results.append(bool(ok))
        print(f"{'ok' if ok else 'FAILED'}: {name}" + (f" ({detail})" if detail and not ok else ""))
        return ok

    def passed(self):
        return bool(self.results) and all(self.results)

    def summary(self, label):
        """Prints "LABEL: N passed, N failed" and gives the exit status."""
        passed = sum(self.results)
        print(f"{label}: {passed} passed, {len(self.results) - passed} failed")
        return 0 if self.passed() else 1


@contextlib.contextmanager
def served_to_chromium(site, checks, failure, errors=()):
    """Serves SITE to a headless Chromium of its own and gives (DevTools, the site's address).

    A DevTools error (Chromium gone, no answer in time, a command refused), or one of ERRORS, is
    the check FAILURE, failed. Chromium is closed and the server stopped after; when any check failed, the end of
    Chromium's log and the pages' last console lines are written to stderr."""
    work = tempfile.mkdtemp(prefix="nugaroll-web.")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    log = open(os.path.join(work, "chromium.log"), "w+b")
    # Chromium starts before the server's thread: a child is forked while this process has one thread.
    browser, tools = start_chromium(os.path.join(work, "profile"), log)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        yield tools, f"http://127.0.0.1:{server.server_address[1]}/"
        try:
            tools.call("Browser.close", timeout=10)
        except (EOFError, TimeoutError):
            pass
    except (EOFError, TimeoutError, RuntimeError, *errors) as error:
        checks.check(failure, False, repr(error))
    finally:
        try:
            browser.wait(timeout=10)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        server.shutdown()
        if not checks.passed():
            log.seek(0)
            sys.stderr.write(log.read().decode(errors="replace")[-4000:])
            sys.stderr.write("\n".join(console_lines(tools.events)[-30:]) + "\n")
        log.close()
        shutil.rmtree(work, ignore_errors=True)

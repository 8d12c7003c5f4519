#!/usr/bin/env python3
"""Files dropped onto the browser edition's page, tried as the game tries an author's override.

    drop_check.py SITE

SITE is the folder make web leaves, served on 127.0.0.1 (tools/serve-web). Real files in a
temporary folder are dropped onto the page through the DevTools protocol (Input.dispatchDragEvent),
as a person drags them from a file manager. A Shift-JIS script of a built-in name is played from
its first line: the words revealed are said by a stand-in for the browser's voice, put into the page
before it loads, and are the script's, CP932's own characters among them. A script with an error,
a name the game does not load, a picture the game refuses and a file that is neither each show
their message in the page's box. Nothing but the page's own files is fetched. Ends with one line
"drop-check: N passed, N failed" and exits non-zero on any failure.
"""

import os
import struct
import sys
import tempfile

sys.dont_write_bytecode = True  # the source tree is left as it was found
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from load_check import Page  # noqa: E402
from chromium import Checks, console_lines, exceptions, served_to_chromium  # noqa: E402

# The browser's voice, standing in: what the page says is kept in order.
VOICE = """
window.nugarollSaid = [];
Object.defineProperty(window, 'speechSynthesis', { configurable: true, value: {
  speak(said) { window.nugarollSaid.push(said.text); }, cancel() {}, pause() {}, resume() {},
  getVoices() { return []; }, speaking: false, pending: false, paused: false } });
if (typeof SpeechSynthesisUtterance === 'undefined')
  window.SpeechSynthesisUtterance = function (text) { this.text = text; };
"""

LINE = "髙橋さん①のヌガロール"
SCRIPT = f"ch001「{LINE}」\r\nend\r\n".encode("cp932")
# What a dropped file holds, and what the page's box must then say: the check's finding, --try's
# words, the game's own refusal of a picture (in the edition's words), the page's.
MISTAKES = [
    ("talk2.txt", "ch001「こんにちは」flag99+1.\r\nend\r\n".encode("cp932"), "talk2.txt:1: error: "),
    ("nosuch.txt", SCRIPT, "the game loads no script named 'nosuch' (it loads call1"),
    ("ch003.bmp", b"BM not a picture at all", "ビットマップイメージが不正です"),
    ("notes.md", b"# notes\n", "'notes.md' is neither a script (.txt) nor a picture (.bmp)"),
]


def bitmap(width, height):
    """A 24-bit BMP of one colour."""
    row = (b"\x40\x80\xc0" * width).ljust((width * 3 + 3) // 4 * 4, b"\0")
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def drop(page, path):
    rect = page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                         " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    data = {"items": [], "files": [path], "dragOperationsMask": 1}
    for kind in ("dragEnter", "dragOver", "drop"):
        page.tools.call("Input.dispatchDragEvent", page.page, type=kind, x=rect[0], y=rect[1], data=data)


def close_box(page):
    page.evaluate("document.getElementById('box').close()")
    return page.wait(lambda: page.box() is None, 10)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    site = sys.argv[1]
    checks = Checks()
    check = checks.check
    work = tempfile.TemporaryDirectory(prefix="nugaroll-web-drop.")
    files = work.name
    with served_to_chromium(site, checks, "Chromium played the page", errors=(TypeError,)) as (tools, origin):
        page = Page(tools, origin + "index.html?lang=ja&speak", before=VOICE)
        check("the page drew its first frame", page.first_frame(), str(console_lines(tools.events)[-5:]))
        title = page.wait(page.frame)
        with open(os.path.join(files, "talk1.txt"), "wb") as f:
            f.write(SCRIPT)
        drop(page, os.path.join(files, "talk1.txt"))
        said = page.wait(lambda: page.evaluate(f"window.nugarollSaid.some(t => t.includes({LINE!r}))"))
        check("a dropped script is played from its line", said, str(page.evaluate("window.nugarollSaid")))
        shown = page.frame()
        check("its line is on the screen, not the title", shown and shown != title and page.box() is None,
              str(page.box()))
        check("the page did not open the file in the game's place",
              page.evaluate("location.pathname") == "/index.html")

        # A picture the game shows tries the script again, with it.
        with open(os.path.join(files, "ch001.bmp"), "wb") as f:
            f.write(bitmap(32, 32))
        before = page.evaluate("window.nugarollSaid.length")
        drop(page, os.path.join(files, "ch001.bmp"))
        again = page.wait(lambda: page.evaluate(
            f"window.nugarollSaid.slice({before}).some(t => t.includes({LINE!r}))"), 20)
        check("a dropped picture tries the script again", again and page.box() is None, str(page.box()))


        for name, data, message in MISTAKES:
            with open(os.path.join(files, name), "wb") as f:
                f.write(data)
            drop(page, os.path.join(files, name))
            box = page.wait(page.box, 20)
            check(f"[{name}] the box says: {message}", box and box[0] == "NUGAROLL GIRL" and message in box[1],
                  str(box))
            check(f"[{name}] the box closes", close_box(page))

        fetched = {e["request"]["url"] for e in page.events("Network.requestWillBeSent")}
        check("nothing fetched but the page's own files", fetched and all(u.startswith(origin) for u in fetched),
              str(sorted(fetched)))
        check("no exception in the page", not exceptions(tools.events), str(exceptions(tools.events)))
    work.cleanup()
    return checks.summary("drop-check")


if __name__ == "__main__":
    sys.exit(main())

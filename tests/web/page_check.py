#!/usr/bin/env python3
"""Loads the libraries' check page in headless Chromium and asserts what it drew and reported.

    page_check.py SITE SDL_VERSION SDL_TTF_VERSION

SITE is the folder with index.html, the program and its data; it is served on 127.0.0.1 by the
standard library's HTTP server, to Chromium driven through the DevTools protocol (chromium.py). The
program's console line must name the SDL2 and SDL2_ttf
versions given (the Linux build's), the decoded test picture must be red on the left and blue on
the right, and the canvas must show the picture scaled and white text on black where the program
drew them. Ends with one line "check-libs: N passed, N failed" and exits non-zero on any failure.
"""

import os
import re
import sys
import time

# The shared module is imported from the source tree, which the check leaves as it found it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Checks, console_lines, exceptions, open_page, served_to_chromium  # noqa: E402

CANVAS_W, CANVAS_H = 160, 48
PICTURE_SCALE = 4
TEXT_X, TEXT_Y = 72, 8
LOAD_SECONDS = 90


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    site, sdl_version, ttf_version = sys.argv[1:]
    checks = Checks()
    check = checks.check
    with served_to_chromium(site, checks, "Chromium loaded the page") as (tools, base):
        page = open_page(tools)
        tools.call("Page.navigate", page, url=f"{base}index.html")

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

    return checks.summary("check-libs")


if __name__ == "__main__":
    sys.exit(main())

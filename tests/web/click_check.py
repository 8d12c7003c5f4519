#!/usr/bin/env python3
"""The first click on the title, asserted in headless Chromium over many loads of the page.

    click_check.py SITE [LOADS]

SITE is the folder make web leaves, served on 127.0.0.1 as tools/serve-web serves it. The page is
loaded LOADS times (20 unless told), each in a fresh tab with the browser's cache off, so the text
face comes over the network after the first frame every time. On each, one click on the title, and
nothing more, must bring the menu. The clicks come at moments spread over the first half second
after the first frame, while the face may still be on its way, and once the title is steady. Ends
with one line "click-check: N passed, N failed" and exits non-zero on any failure.
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # the source tree is left as it was found
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Checks, exceptions, served_to_chromium  # noqa: E402
from load_check import Page  # noqa: E402

LOADS = 20
MENU_WITHIN = 10
# Seconds after the first frame at which the clicks come, in turn; None: once the title is steady.
CLICK_AFTER = (0.0, 0.05, 0.1, 0.2, 0.35, 0.5, None)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    site = sys.argv[1]
    loads = int(sys.argv[2]) if len(sys.argv) == 3 else LOADS
    checks = Checks()
    lost = 0
    with served_to_chromium(site, checks, "Chromium played the page") as (tools, base):
        title = None
        for load in range(1, loads + 1):
            page = Page(tools, base + "index.html?lang=ja", cache=False)
            after = CLICK_AFTER[(load - 1) % len(CLICK_AFTER)]
            if title is None or after is None:
                # The title, drawn the same on every load, as it stands before any click.
                steady = page.settled()
                if not steady or steady != (title or steady):
                    checks.check(f"load {load}: the page drew its title", False)
                    break
                title = steady
            else:
                if not page.first_frame():
                    checks.check(f"load {load}: the page drew its first frame", False)
                    break
                time.sleep(after)
            page.click(300, 200)
            # The menu: a frame other than the title's, the same in two looks.
            seen = [None]

            def menu_up():
                now = page.frame()
                same = now is not None and now != title and now == seen[0]
                seen[0] = now
                return same
            if not page.wait(menu_up, MENU_WITHIN):
                lost += 1
                print(f"load {load}: the click {after if after is not None else 'on the steady title'}"
                      f"{' s after the first frame' if after is not None else ''} brought no menu")
            tools.call("Target.closeTarget", targetId=page.target)
        checks.check(f"one click on the title brought the menu in each of {loads} loads ({lost} lost)", lost == 0)
        checks.check("no exception in the pages", not exceptions(tools.events), str(exceptions(tools.events)))
    return checks.summary("click-check")


if __name__ == "__main__":
    sys.exit(main())

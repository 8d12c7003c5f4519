#!/usr/bin/env python3
"""Plays the browser edition in headless Chromium and asserts what the page shows.

    game_check.py SITE TITLE_PPM

SITE is the folder make web leaves (index.html, nugaroll.js, .wasm, .data), served on 127.0.0.1;
TITLE_PPM is the Linux game's title, as its window showed it in an X server (a binary PPM). The
page is driven through the DevTools protocol (chromium.py): its title must be the Linux
one pixel for pixel; a click brings the menu, a digit a call; goodbye, the ending, and the farewell
box as the page's dialog with the game's title as its caption, closed by Enter, after which the page
says that the game has ended. ?lang=en plays the English edition. On a phone held upright (touch,
360 px wide) the frame fills the width, a tap is a click and a finger's move scrolls nothing. A
stand-in pad (navigator.getGamepads, replaced before the page loads) plugged in plays with A and
the d-pad, Y and Start; F11 and the page's button show it full screen. A stand-in speechSynthesis
records what the game says: the same words, languages and cancels as the Linux game's, Tab and the
arrows through the menu, V on and off, ?speak; and the edition each browser's languages get, with
?lang= over them. Ends with one line "test-web: N passed, N failed" and exits non-zero on any
failure.
"""

import base64
import collections
import os
import sys
import time

# The shared module is imported from the source tree, which the check leaves as it found it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Checks, console_lines, exceptions, open_page, served_to_chromium  # noqa: E402

W, H = 600, 420
PATIENCE = 60


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b"P6" and fields[3] == b"255", "a binary PPM of 8-bit samples"
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


DESKTOP = dict(width=1280, height=900, deviceScaleFactor=1, mobile=False)
# A phone held upright: 360 page pixels wide, three device pixels to each.
PHONE = dict(width=360, height=740, deviceScaleFactor=3, mobile=True)


class Page:
    """A tab on URL with the screen METRICS (touch on for a mobile one), each of the scripts BEFORE
    run in the page before its own, and the browser's languages ACCEPT (as Accept-Language)."""

    def __init__(self, tools, url, metrics=DESKTOP, before=(), accept=None):
        self.tools = tools
        self.page = open_page(tools)
        tools.call("Emulation.setDeviceMetricsOverride", self.page, **metrics)
        if metrics["mobile"]:
            tools.call("Emulation.setTouchEmulationEnabled", self.page, enabled=True, maxTouchPoints=5)
        for script in before:
            tools.call("Page.addScriptToEvaluateOnNewDocument", self.page, source=script)
        if accept:
            agent = tools.call("Browser.getVersion")["userAgent"]
            tools.call("Emulation.setUserAgentOverride", self.page, userAgent=agent, acceptLanguage=accept)
        # The page has the keyboard's focus, as the one a player looks at.
        tools.call("Emulation.setFocusEmulationEnabled", self.page, enabled=True)
        tools.call("Page.navigate", self.page, url=url)

    def evaluate(self, expression):
        return self.tools.evaluate(self.page, expression)

    def close(self):
        """The tab closed, its game with it, once its checks are done."""
        self.tools.call("Page.close", self.page)

    def frame(self):
        """The canvas's pixels as RGB bytes, or None while it has not the frame's size."""
        got = self.evaluate(
            "(() => { const c = document.getElementById('canvas');"
            " if (c.width !== %d || c.height !== %d) return null;"
            " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; let s = '';"
            " for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);"
            " return btoa(s); })()" % (W, H))
        return base64.b64decode(got) if got else None

    def wait(self, what, seconds=PATIENCE):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            got = what()
            if got:
                return got
            time.sleep(0.1)
        return None

    def settled(self, unlike=None, seconds=PATIENCE):
        """The frame once two looks 0.3 s apart agree, and differ from each of `unlike`."""
        last = [None]

        def steady():
            now = self.frame()
            same = now is not None and now == last[0] and all(now != u for u in (unlike or []))
            last[0] = now
            return now if same else None
        return self.wait(lambda: (time.sleep(0.2), steady())[1], seconds)

    def on_page(self, x, y):
        """Where the frame's pixel (X, Y) is on the page."""
        rect = self.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                             " return [r.left, r.top, r.width / %d]; })()" % W)
        return rect[0] + (x + 0.5) * rect[2], rect[1] + (y + 0.5) * rect[2]

    def tap(self, x, y):
        px, py = self.on_page(x, y)
        self.tools.call("Input.dispatchTouchEvent", self.page, type="touchStart", touchPoints=[{"x": px, "y": py}])
        self.tools.call("Input.dispatchTouchEvent", self.page, type="touchEnd", touchPoints=[])

    def click(self, x, y):
        px, py = self.on_page(x, y)
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.tools.call("Input.dispatchMouseEvent", self.page, type=kind, x=px, y=py, button="left",
                            clickCount=0 if kind == "mouseMoved" else 1)

    def key(self, key, code, keycode, text=None, shift=False):
        down = dict(type="keyDown" if text else "rawKeyDown", key=key, code=code, windowsVirtualKeyCode=keycode,
                    nativeVirtualKeyCode=keycode, modifiers=8 if shift else 0)
        if text:
            down.update(text=text, unmodifiedText=text)
        # Shift is a key of its own, held down around the other, as a player's is.
        shift_key = dict(key="Shift", code="ShiftLeft", windowsVirtualKeyCode=16, nativeVirtualKeyCode=16)
        if shift:
            self.tools.call("Input.dispatchKeyEvent", self.page, type="rawKeyDown", modifiers=8, **shift_key)
        self.tools.call("Input.dispatchKeyEvent", self.page, **down)
        self.tools.call("Input.dispatchKeyEvent", self.page, type="keyUp", key=key, code=code,
                        windowsVirtualKeyCode=keycode, nativeVirtualKeyCode=keycode, modifiers=8 if shift else 0)
        if shift:
            self.tools.call("Input.dispatchKeyEvent", self.page, type="keyUp", **shift_key)

    def named(self, name, shift=False):
        """One of the keys in KEYS, as a player presses it."""
        self.key(*KEYS[name], shift=shift)

    def said(self):
        """What the stand-in voice was given: ["speak", text, language] or ["cancel"], in order."""
        return self.evaluate("window.voiceRecord")

    def say_after(self, action, seconds=10):
        """What was said after ACTION, once it has said something and paused 0.5 s; [] if nothing."""
        before = len(self.said())
        action()
        end, got = time.monotonic() + seconds, []
        while time.monotonic() < end:
            now = self.said()[before:]
            if any(e[0] == "speak" for e in now) and now == got:
                return now
            got = now
            time.sleep(0.5)
        return got

    def digit(self, n):
        self.key(str(n), f"Digit{n}", 48 + n, str(n))

    def enter(self):
        self.key("Enter", "Enter", 13, "\r")

    def box(self):
        return self.evaluate("(() => { const b = document.getElementById('box'); return b.open ?"
                             " [document.getElementById('box-caption').textContent,"
                             " document.getElementById('box-text').textContent] : null; })()")


# A pad of the standard mapping, as the browser's Gamepad API gives one: navigator.getGamepads()
# answers none until standInPad.plug() connects it and says so (gamepadconnected);
# standInPad.press(b, down) sets its button b (A is 0, the d-pad's Down 13), as a new reading.
STAND_IN_PAD = """(() => {
  const pads = [];
  const pad = { id: 'Stand-in pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                timestamp: performance.now(), axes: [0, 0, 0, 0],
                buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => pads.slice() });
  window.standInPad = {
    plug() { pads[0] = pad; const e = new Event('gamepadconnected'); e.gamepad = pad; dispatchEvent(e); },
    press(b, down) {
      pad.buttons[b] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp = performance.now();
    }
  };
})();"""


# The browser's voice, speechSynthesis, replaced by one that keeps what it is given in
# window.voiceRecord: ["speak", text, language] for each utterance and ["cancel"] for each cancel.
STAND_IN_VOICE = """(() => {
  window.voiceRecord = [];
  const voice = {
    speaking: false, pending: false, paused: false,
    speak(u) { voiceRecord.push(['speak', u.text, u.lang]); }, cancel() { voiceRecord.push(['cancel']); },
    pause() {}, resume() {}, getVoices: () => [], addEventListener() {}, removeEventListener() {}
  };
  Object.defineProperty(window, 'speechSynthesis', { configurable: true, get: () => voice });
  window.SpeechSynthesisUtterance = class { constructor(text) { this.text = text; this.lang = ''; } };
})();"""

# Keys: (key, code, key code[, the text it types]).
KEYS = {"Enter": ("Enter", "Enter", 13, "\r"), "Tab": ("Tab", "Tab", 9), "Down": ("ArrowDown", "ArrowDown", 40),
        "Up": ("ArrowUp", "ArrowUp", 38), "V": ("v", "KeyV", 86, "v"), "F11": ("F11", "F11", 122),
        "1": ("1", "Digit1", 49, "1")}

# What the game says, as the Linux game says it to speech-dispatcher (tests/e2e/speech_test.cpp).
TITLE_WORDS = {"ja": "ヌガロールガール。クリック、エンター、スペース で はじめます。エフワン で ヘルプ。",
               "en": "NUGAROLL GIRL. Click, Enter or Space to start. F1 for help."}
SPEECH_ON = {"ja": "よみあげ オン", "en": "speech on"}
SPEECH_OFF = {"ja": "よみあげ オフ", "en": "speech off"}
CALL_MENU = "1 よぶ"
STAGE_1_MENU = "1 はなす, 2 よぶ, 3 さわる, 4 さよなら"

# The edition a browser gets: its languages (Accept-Language, so navigator.languages), the
# address's query, and the edition.
LANGUAGES = [("en-US,en", "", "en"), ("ja-JP,ja", "", "ja"), ("en-US,en", "?lang=ja&speak", "ja"),
             ("ja-JP,ja", "?lang=en&speak", "en")]


# The editions the page plays: ?lang=, the farewell box's words, and the name of each in the checks.
Edition = collections.namedtuple("Edition", "lang name farewell")
EDITIONS = [Edition("ja", "Japanese", "また遊びに来てくださいね"),
            Edition("en", "English", "Come back and play again soon!")]


def play(page, edition, checks, linux_title):
    """The title, the menu, a call, goodbye and its choice, the ending and the farewell box, closed:
    the menu shown and the farewell box's caption and words, or None where the page drew nothing."""
    check, lang = checks.check, edition.lang
    title = page.settled()
    if not check(f"[{lang}] the page drew its first frame", title, str(console_lines(page.tools.events)[-5:])):
        return None
    if lang == "ja":
        differing = sum(1 for i in range(0, len(title), 3) if title[i:i + 3] != linux_title[i:i + 3])
        check("the title is the Linux game's, pixel for pixel", differing == 0, f"{differing} of {W * H} pixels differ")
    page.click(300, 200)
    menu = page.settled(unlike=[title])
    check(f"[{lang}] a click on the title brings the menu", menu)
    page.digit(1)
    call = page.settled(unlike=[menu])
    check(f"[{lang}] a digit starts a call", call)
    # Through the call back to a menu: each advance, until the screen rests on one.
    rest = call
    for _ in range(20):
        page.enter()
        moved = page.settled(unlike=[rest], seconds=4)
        if not moved:
            break
        rest = moved
    page.digit(4)
    goodbye = page.settled(unlike=[rest])
    check(f"[{lang}] goodbye says its line", goodbye)
    # A key through its choice: the first, to leave; then each advance until the ending rests.
    page.enter()
    choice = page.settled(unlike=[goodbye])
    check(f"[{lang}] Enter brings the choice", choice)
    page.digit(1)
    leaving = page.settled(unlike=[choice])
    check(f"[{lang}] a digit takes a choice", leaving)
    ending = leaving
    for _ in range(10):
        page.enter()
        moved = page.settled(unlike=[ending], seconds=4)
        if not moved:
            break
        ending = moved
    check(f"[{lang}] the ending is shown", ending and ending != leaving)
    page.click(100, 100)
    shown = page.wait(page.box)
    check(f"[{lang}] the farewell box is the page's dialog, captioned with the game's title",
          shown and shown[0] == "NUGAROLL GIRL", str(shown))
    check(f"[{lang}] the game waits for the box", page.evaluate("!document.body.classList.contains('ended')"))
    button = page.evaluate("(() => { const r = document.querySelector('#box button')"
                           ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
        page.tools.call("Input.dispatchMouseEvent", page.page, type=kind, x=button[0], y=button[1], button="left",
                        clickCount=0 if kind == "mouseMoved" else 1)
    check(f"[{lang}] its OK button closes the box", page.wait(lambda: page.box() is None, 10))
    check(f"[{lang}] the page says that the game has ended, with a way to play again",
          page.wait(lambda: page.evaluate(
              "document.body.classList.contains('ended') && document.getElementById('again').textContent"), 10))
    return menu, shown


def on_a_phone(page, checks):
    """Held upright the frame fills the phone's width, whole; a tap is a click; the page under it
    neither scrolls nor zooms."""
    check = checks.check
    title = page.settled()
    if not check("[phone] the page drew its first frame", title):
        return
    left, top, width, height, page_w, page_h = page.evaluate(
        "(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height, innerWidth, innerHeight]; })()")
    check("[phone] upright, the whole frame fits the screen's width", abs(width - page_w) < 0.5 and left > -0.5
          and abs(height - width * H / W) < 0.5 and top > -0.5 and top + height < page_h + 0.5,
          f"{width}x{height} at {left},{top} on {page_w}x{page_h}")
    page.tap(300, 200)
    check("[phone] a tap on the title brings the menu", page.settled(unlike=[title]))
    check("[phone] no panning or zooming by touch, on the page or the game", page.evaluate(
        "['html', 'body', '#canvas'].every(s => getComputedStyle(document.querySelector(s)).touchAction === 'none')"))
    # A finger moved, on the game and on the black around it, moves nothing of the page.
    page.evaluate("window.movesLeft = 0; addEventListener('touchmove', e => { if (!e.defaultPrevented)"
                  " ++window.movesLeft; })")
    for x, y in ((300, 200), (300, -20)):
        px, py = page.on_page(x, y)
        for kind, points in (("touchStart", [{"x": px, "y": py}]), ("touchMove", [{"x": px, "y": py - 40}]),
                             ("touchEnd", [])):
            page.tools.call("Input.dispatchTouchEvent", page.page, type=kind, touchPoints=points)
    check("[phone] a finger's move scrolls nothing", page.evaluate("window.movesLeft") == 0)


def with_a_pad(page, checks):
    """A pad plugged in on the title: A starts, the d-pad moves the highlight, A takes the slot; Y
    turns speech on and Start switches fullscreen, as on the desktop. Then F11 and the page's button
    for the page's fullscreen."""
    check = checks.check
    title = page.settled()
    if not check("[pad] the page drew its first frame", title):
        return

    def press(button):
        """Down and up, each for longer than a look at the pads takes, as a player's thumb."""
        page.evaluate(f"standInPad.press({button}, true)")
        time.sleep(0.15)
        page.evaluate(f"standInPad.press({button}, false)")
        time.sleep(0.15)
    page.evaluate("standInPad.plug()")
    time.sleep(0.3)
    press(0)
    menu = page.settled(unlike=[title])
    if not check("[pad] A on the title brings the menu", menu):
        return
    press(13)
    lit = page.settled(unlike=[menu])
    if not check("[pad] the d-pad's Down lights the first slot", lit):
        return
    press(0)
    check("[pad] A takes the slot lit: a call", page.settled(unlike=[lit, menu]))
    said = page.say_after(lambda: press(3))
    # Speech back on says what is on the screen: her line.
    check("[pad] Y turns speech on", speaks(said)[:1] == [SPEECH_ON["ja"]] and len(speaks(said)) > 1, str(said))

    def fullscreen(wanted):
        """Whether what is full screen comes to be WANTED: "page", or None for nothing."""
        return page.wait(lambda: page.evaluate(
            "document.fullscreenElement === document.documentElement ? 'page' :"
            " document.fullscreenElement ? document.fullscreenElement.id || 'another' : 'none'")
            == (wanted or "none"), 5)
    # A browser lets a page go full screen only just after the player's own input, which a stand-in
    # pad's press is not: the player has clicked on the black beside the game.
    for kind in ("mousePressed", "mouseReleased"):
        page.tools.call("Input.dispatchMouseEvent", page.page, type=kind, x=4, y=450, button="left", clickCount=1)
    press(9)
    check("[pad] Start shows the page full screen", fullscreen("page"))
    press(9)
    check("[pad] Start again leaves it", fullscreen(None))
    page.named("F11")
    check("[keys] F11 shows the page full screen", fullscreen("page"))
    check("[keys] the frame keeps its size there, the page scales it", page.frame())
    page.named("F11")
    check("[keys] F11 again leaves it", fullscreen(None))
    button = page.evaluate("(() => { const r = document.getElementById('fullscreen').getBoundingClientRect();"
                           " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
        page.tools.call("Input.dispatchMouseEvent", page.page, type=kind, x=button[0], y=button[1], button="left",
                        clickCount=0 if kind == "mouseMoved" else 1)
    check("[fullscreen] the page's button shows it full screen, and gives the keys back to the game",
          fullscreen("page") and page.evaluate("document.activeElement.id") == "canvas")
    page.named("F11")
    check("[fullscreen] F11 then leaves it, as the page is", fullscreen(None))


def in_order(record, wanted):
    """Whether each of WANTED is in RECORD, after the one before it."""
    at = 0
    for entry in wanted:
        while at < len(record) and record[at] != entry:
            at += 1
        if at == len(record):
            return False
        at += 1
    return True


def speaks(record):
    return [e[1] for e in record if e[0] == "speak"]


def through_the_keys(page, checks):
    """Speaking in Japanese: the title, Enter, a call and the menu of stage 1 said as on Linux, each
    input cancelling first; the arrows and Tab through the menu, each slot said, and Enter on
    goodbye; the arrows and Tab through its choice (goodbye so soon asks), Enter taking the answer
    highlighted; V turns speech off."""
    check = checks.check
    page.say_after(lambda: page.named("Enter"))
    page.say_after(lambda: page.named("1"))
    for _ in range(10):
        if STAGE_1_MENU in speaks(page.said()):
            break
        page.say_after(lambda: page.named("Enter"), seconds=4)
    record = page.said()
    check("[speech] the title, the menu, her line and the next menu said in order, as on Linux, each input"
          " cancelling what was said", in_order(record, [
              ["speak", TITLE_WORDS["ja"], "ja"], ["cancel"], ["speak", CALL_MENU, "ja"], ["cancel"],
              ["cancel"], ["speak", STAGE_1_MENU, "ja"]]) and all(e[2] == "ja" for e in record if e[0] == "speak"),
          str(record))
    if STAGE_1_MENU not in speaks(record):
        return

    def through(moves):
        """Each (key, with Shift, the slot's words said) pressed: whether each said just that."""
        said = [page.say_after(lambda: page.named(key, shift), seconds=4) for key, shift, _ in moves]
        return said == [[["cancel"], ["speak", words, "ja"]] for _, _, words in moves], str(said)
    menu = [("Tab", False, "1 はなす"), ("Down", False, "2 よぶ"), ("Down", False, "3 さわる"), ("Up", False, "2 よぶ"),
            ("Tab", True, "1 はなす"), ("Tab", True, "4 さよなら"), ("Tab", False, "1 はなす"), ("Up", False, "4 さよなら")]
    check("[keys] Tab, Shift+Tab and the arrows move the highlight through the menu, each slot said", *through(menu))
    # Goodbye before she has been spoken to: she asks whether the player is really going.
    goodbye = page.say_after(lambda: page.named("Enter"))
    check("[keys] Enter takes the slot highlighted: goodbye", goodbye[:1] == [["cancel"]] and speaks(goodbye)
          and not set(speaks(goodbye)) & {words for _, _, words in menu}, str(goodbye))
    asked = speaks(page.say_after(lambda: page.named("Enter")))
    answers = asked[-1].split(", ") if asked else []
    if not check("[keys] Enter brings her question's answers, said", len(answers) == 2
                 and [a[:2] for a in answers] == ["1 ", "2 "], str(asked)):
        return
    # The answers come with the highlight on the first, as the player moved it before.
    check("[keys] the arrows and Tab move the highlight through the answers, each said", *through(
        [("Down", False, answers[1]), ("Up", False, answers[0]), ("Tab", False, answers[1]),
         ("Tab", True, answers[0])]))
    taken = page.say_after(lambda: page.named("Enter"))
    check("[keys] Enter takes the answer highlighted: she says goodbye", taken[:1] == [["cancel"]] and speaks(taken)
          and not set(speaks(taken)) & set(answers), str(taken))
    off = page.say_after(lambda: page.named("V"))
    # The switch changes nothing shown, so it cuts nothing short.
    check("[speech] V turns speech off, saying so", off == [["speak", SPEECH_OFF["ja"], "ja"]], str(off))
    quiet = len(page.said())
    page.named("Enter")
    time.sleep(1.5)
    check("[speech] nothing said while it is off", not speaks(page.said()[quiet:]), str(page.said()[quiet:]))


def editions_and_speech(tools, base, checks):
    """The edition from the browser's languages or ?lang=, told by what the game says in it; speech
    off until V or ?speak; then the keys and the speech of a Japanese play, and V in English."""
    check = checks.check
    for accept, query, lang in LANGUAGES:
        page = Page(tools, f"{base}index.html{query}", before=[STAND_IN_VOICE], accept=accept)
        name = f"[{accept.split(',')[0]}{query}]"
        if "speak" in query:
            said = page.say_after(lambda: None, seconds=PATIENCE)
            check(f"{name} the {lang} edition, its title said in its language",
                  said[:1] == [["speak", TITLE_WORDS[lang], lang]], str(said))
        else:
            if not check(f"{name} the page drew its first frame", page.settled()):
                continue
            check(f"{name} speech is off until V", page.said() == [], str(page.said()))
            said = page.say_after(lambda: page.named("V"))
            check(f"{name} the {lang} edition: V turns speech on in its words",
                  speaks(said) == [SPEECH_ON[lang], TITLE_WORDS[lang]] and said[-1][2] == lang, str(said))
        check(f"{name} the page is in the {lang} edition's language",
              page.evaluate("document.documentElement.lang") == lang)
        if query == "?lang=ja&speak":
            through_the_keys(page, checks)
        elif query == "?lang=en&speak":
            said = [page.say_after(lambda: page.named("V")) for _ in range(2)]
            check("[en speech] V off, then on, in English", said == [
                [["speak", SPEECH_OFF["en"], "en"]], [["speak", SPEECH_ON["en"], "en"], ["speak", TITLE_WORDS["en"], "en"]]],
                  str(said))
        page.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    site, title_ppm = sys.argv[1:]
    checks = Checks()
    check = checks.check
    width, height, linux_title = read_ppm(title_ppm)
    with served_to_chromium(site, checks, "Chromium played the page") as (tools, base):
        check("the Linux title has the frame's size", (width, height) == (W, H), f"{width}x{height}")
        played = {}
        for edition in EDITIONS:
            page = Page(tools, f"{base}index.html?lang={edition.lang}")
            played[edition.lang] = play(page, edition, checks, linux_title)
            page.close()
        page = Page(tools, f"{base}index.html?lang=ja", PHONE)
        on_a_phone(page, checks)
        page.close()
        page = Page(tools, f"{base}index.html?lang=ja", before=[STAND_IN_PAD, STAND_IN_VOICE])
        with_a_pad(page, checks)
        page.close()
        editions_and_speech(tools, base, checks)
        menus = [played[e.lang][0] for e in EDITIONS if played[e.lang]]
        check("[en] the English edition shows another menu", len(menus) == len(EDITIONS) and menus[0] != menus[1])
        for edition in EDITIONS:
            shown = played[edition.lang] and played[edition.lang][1]
            check(f"the farewell in {edition.name}", shown and shown[1] == edition.farewell, str(shown))
        check("no exception in the pages", not exceptions(tools.events), str(exceptions(tools.events)))
    return checks.summary("test-web")


if __name__ == "__main__":
    sys.exit(main())

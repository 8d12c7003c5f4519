// The main loop in the browser: the page drives it. Between steps the program gives the page back
// its turn until input comes or the next step is due: a promise that the page's own input events,
// or one timer set for the step's deadline, settle. Nothing runs while the game is idle: no busy
// loop, no animation frame.
#include "platform/loop.h"

#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/web/face.h"

namespace {

// The page's own code, in JavaScript, kept as written.
// clang-format off
// The page's input (keys, the pointer, touch, the window's focus and size) wakes the loop once the
// page's other handlers, SDL's among them, have queued it.
EM_JS(void, watch_page_input, (), {
    if (Module.nugarollInput) return;
    Module.nugarollInput = {pending : false, wake : null};
    const input = Module.nugarollInput;
    const woken = function() {
        input.pending = true;
        // Whichever wait is on when the page's own handlers are done.
        setTimeout(function() {
            if (input.wake) input.wake();
        }, 0);
    };
    for (const type of ["keydown", "keyup", "keypress", "mousedown", "mouseup", "mousemove", "mouseout", "wheel",
                        "touchstart", "touchmove", "touchend", "touchcancel", "focus", "blur", "resize",
                        "visibilitychange", "gamepadconnected", "gamepaddisconnected"])
        window.addEventListener(type, woken, {capture : true, passive : true});
});

// Files dropped onto the page: each read and put into the page's files under the working folder,
// a script (.txt) in text/ and a picture (.bmp) in files/, where the game reads an author's own,
// anything else in dropped/; then the loop is woken. They live in the page's memory for this run
// only: nothing is written anywhere, nothing is fetched. The page no longer opens a file dropped
// on it in the game's place.
EM_JS(void, watch_page_drops, (), {
    if (Module.nugarollDrops) return;
    Module.nugarollDrops = [];
    const input = Module.nugarollInput;
    const files = function(e) {
        return e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, "Files") >= 0;
    };
    document.addEventListener("dragover", function(e) {
        if (!files(e)) return;
        e.preventDefault();
        e.dataTransfer.dropEffect = "copy";
    });
    document.addEventListener("drop", function(e) {
        if (!files(e)) return;
        e.preventDefault();
        const dropped = Array.from(e.dataTransfer.files);
        (async function() {
            const root = FS.cwd() === "/" ? "" : FS.cwd();
            for (const file of dropped) {
                const name = file.name.split("/").join("_");
                const lower = name.toLowerCase();
                const folder = lower.endsWith(".txt") ? "text" : lower.endsWith(".bmp") ? "files" : "dropped";
                const data = new Uint8Array(await file.arrayBuffer());
                FS.mkdirTree(root + "/" + folder);
                FS.writeFile(root + "/" + folder + "/" + name, data);
                Module.nugarollDrops.push(folder + "/" + name);
            }
        })().catch(function(error) {
            console.error("nugaroll: a dropped file could not be read: " + error.message);
        }).then(function() {
            input.pending = true;
            if (input.wake) input.wake();
        });
    });
});

// The next file dropped, as its path under the working folder (to be freed), or null.
EM_JS(char*, take_page_drop, (), {
    const path = Module.nugarollDrops.shift();
    if (path === undefined) return 0;
    const size = lengthBytesUTF8(path) + 1;
    const at = _malloc(size);
    stringToUTF8(path, at, size);
    return at;
});

// Whether input came (1) or the time was up (0); `ms` below 0 waits for input alone. A pad tells
// the page nothing as its buttons and sticks move (the Gamepad API has no event for that): while one
// is connected the wait looks at the pads every 16 ms, and a pad changed since the game last read
// them is input (the toolkit's door reads them as it takes what came). With none, nothing runs.
EM_ASYNC_JS(int, wait_for_page, (int ms), {
    const input = Module.nugarollInput;
    const pads = function() {
        let stamp = "";
        for (const pad of (navigator.getGamepads ? navigator.getGamepads() : []) || [])
            if (pad && pad.connected) stamp += pad.index + "@" + pad.timestamp + " ";
        return stamp;
    };
    if (input.pads === undefined) input.pads = pads();
    const moved = function() {
        const now = pads();
        if (now === input.pads) return false;
        input.pads = now;
        return true;
    };
    if (input.pending || moved()) {
        input.pending = false;
        return 1;
    }
    return await new Promise(function(resolve) {
        let timer = null, look = null;
        const done = function(got) {
            if (timer !== null) clearTimeout(timer);
            if (look !== null) clearTimeout(look);
            input.wake = null;
            input.pending = false;
            resolve(got);
        };
        input.wake = function() { done(1); };
        if (ms >= 0) timer = setTimeout(function() { done(0); }, ms);
        const looking = function() {
            look = null;
            if (moved()) done(1);
            else if (input.pads !== "") look = setTimeout(looking, 16);
        };
        if (input.pads !== "") look = setTimeout(looking, 16);
    });
});

// The first frame is up: the page's clock at that moment is kept (Module.firstFrameAt, and a mark
// on its performance timeline), and the page is told.
EM_JS(void, tell_page_first_frame, (), {
    if (Module.firstFrameAt !== undefined) return;
    Module.firstFrameAt = performance.now();
    if (performance.mark) performance.mark("nugaroll-first-frame");
    if (Module.onFirstFrame) Module.onFirstFrame();
});

// The page learns that the game has ended (it offers to play again).
EM_JS(void, tell_page_ended, (), {
    if (Module.onGameEnded) Module.onGameEnded();
});

// clang-format on

}  // namespace

namespace platform {

void run_loop(const Loop& loop) {
    using Clock = std::chrono::steady_clock;
    watch_page_input();
    watch_page_drops();
    // The loop starts once the first frame is up; the text face follows it.
    tell_page_first_frame();
    begin_loading_face();
    while (!loop.over()) {
        const Deadline next = loop.step();
        if (loop.over()) break;
        int ms = -1;
        if (next) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
            ms = left > 0 ? static_cast<int>(left) : 0;
        }
        // What came is taken from SDL's queue by the toolkit's door, waiting a moment at most; a
        // deadline reached is the step's to see. The door keeps the last millisecond of its wait
        // for the clock and reads the system's queue and the pads only in the rest: the moment is
        // long enough to have some.
        if (wait_for_page(ms)) loop.wait(Clock::now() + std::chrono::milliseconds(4));
        while (char* dropped = take_page_drop()) {
            const std::string path = dropped;
            std::free(dropped);
            if (loop.dropped && !loop.over()) loop.dropped(path);
        }
    }
    tell_page_ended();
}

}  // namespace platform

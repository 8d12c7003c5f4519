// The main loop in the browser: the page drives it. Between steps the program gives the page back
// its turn until input comes or the next step is due: a promise that the page's own input events,
// or one timer set for the step's deadline, settle. Nothing runs while the game is idle: no busy
// loop, no animation frame.
#include "platform/loop.h"

#include <emscripten.h>

#include <chrono>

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

// Whether input came (1) or the time was up (0); `ms` below 0 waits for input alone.
EM_ASYNC_JS(int, wait_for_page, (int ms), {
    const input = Module.nugarollInput;
    if (input.pending) {
        input.pending = false;
        return 1;
    }
    return await new Promise(function(resolve) {
        let timer = null;
        input.wake = function() {
            if (timer !== null) clearTimeout(timer);
            input.wake = null;
            input.pending = false;
            resolve(1);
        };
        if (ms >= 0)
            timer = setTimeout(function() {
                input.wake = null;
                resolve(0);
            }, ms);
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
        // deadline reached is the step's to see.
        if (wait_for_page(ms)) loop.wait(Clock::now() + std::chrono::milliseconds(2));
    }
    tell_page_ended();
}

}  // namespace platform

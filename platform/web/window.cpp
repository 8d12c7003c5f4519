// The window in the browser: the page's canvas, which has no frame, no decorations and no
// connection to wait on; its size is the frame's, and the page scales it.
#include "platform/window.h"

#include <emscripten.h>

namespace {

// The page's own code, in JavaScript, kept as written.
// clang-format off
// The page's <dialog id="box">: the caption and the text put in, shown modal (the page under it
// takes no input), and waited for until it is closed, by its button, Enter or Escape. The keys
// pressed in it are its own: they do not reach the game.
EM_ASYNC_JS(void, show_page_box, (const char* caption, const char* text), {
    const box = document.getElementById("box");
    if (!box || typeof box.showModal != "function") return;
    document.getElementById("box-caption").textContent = UTF8ToString(caption);
    document.getElementById("box-text").textContent = UTF8ToString(text);
    if (!box.nugarollKeys) {
        box.nugarollKeys = true;
        for (const type of ["keydown", "keyup", "keypress"])
            box.addEventListener(type, function(e) { e.stopPropagation(); });
    }
    await new Promise(function(resolve) {
        box.addEventListener("close", function() { resolve(); }, {once : true});
        box.showModal();
        const button = box.querySelector("button");
        if (button) button.focus();
    });
});

// The page's fullscreen (index.html's Module.nugarollFullscreen): whether it shows (1) or not
// (0), -1 where the page has none; and asked for, or left.
EM_JS(int, page_fullscreen, (), {
    return Module.nugarollFullscreen ? (Module.nugarollFullscreen.shown() ? 1 : 0) : -1;
});

EM_JS(void, set_page_fullscreen, (int on), {
    if (Module.nugarollFullscreen) Module.nugarollFullscreen.set(!!on);
});

// clang-format on

}  // namespace

namespace platform {

void drop_events_sent_to_closed_windows() {}

void leave_out_compose_sequences() {}

void make_dialog(SDL_Window*, SDL_Window*) {}

void ask_fixed_size_frame(SDL_Window*) {}

std::optional<Size> actual_size(SDL_Window*) { return std::nullopt; }

int connection_fd(SDL_Window*) { return -1; }

std::optional<FrameExtents> frame_extents(SDL_Window*) { return std::nullopt; }

std::optional<double> desktop_text_dpi() { return std::nullopt; }

// The page goes full screen, not the canvas: the frame stays the window's size and the page shows
// it at the largest whole scale that fits the screen. Where the browser left fullscreen by itself
// (its own Esc) the page says so.
std::optional<bool> system_fullscreen(SDL_Window*) {
    const int shown = page_fullscreen();
    if (shown < 0) return std::nullopt;
    return shown == 1;
}

bool set_system_fullscreen(SDL_Window*, bool on) {
    if (page_fullscreen() < 0) return false;
    set_page_fullscreen(on ? 1 : 0);
    return true;
}

// The page's dialog is the game's box, errors and messages alike; the page under it is its owner.
bool show_system_box(SystemBox, const std::string& caption, const std::string& text, SDL_Window*) {
    show_page_box(caption.c_str(), text.c_str());
    return true;
}

}  // namespace platform

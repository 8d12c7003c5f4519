// The one door: the system's events become the toolkit's own here, and nowhere else.
#include "gui/event.h"

#include <SDL.h>
#include <poll.h>

#include <cerrno>
#include <ctime>
#include <thread>

#include "gui/watch.h"

namespace gui {

namespace {

// The modifiers of the last key pressed or released: the text of a key follows its key-down, and
// text that comes alone (from an input method) was typed with what was held then.
std::uint16_t g_key_mods = 0;

void set_mods(Event& out, std::uint16_t mods) {
    out.ctrl = (mods & KMOD_CTRL) != 0;
    out.alt = (mods & KMOD_ALT) != 0;
}

// A key-down, with the text it types when that is next in the queue.
Event key_down(const SDL_KeyboardEvent& key) {
    Event out;
    out.type = Event::Type::key;
    out.window = key.windowID;
    out.key = SDL_GetKeyName(key.keysym.sym);
    out.repeat = key.repeat != 0;
    g_key_mods = key.keysym.mod;
    set_mods(out, g_key_mods);
    if (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) {
        out.text = "\r";
        return out;
    }
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT &&
        next.text.windowID == key.windowID) {
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        out.text = next.text.text;
    }
    return out;
}

Event pointer(Event::Type type, std::uint32_t window, int x, int y, int button = 0) {
    Event out;
    out.type = type;
    out.window = window;
    out.x = x;
    out.y = y;
    out.button = button;
    return out;
}

Event window_event(const SDL_WindowEvent& window) {
    Event out;
    out.window = window.windowID;
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE: out.type = Event::Type::close; break;
    case SDL_WINDOWEVENT_LEAVE: out.type = Event::Type::pointer_leave; break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_SIZE_CHANGED:  // the system gives the window a new surface
    case SDL_WINDOWEVENT_RESTORED: out.type = Event::Type::exposed; break;
    default: break;
    }
    return out;
}

Event translate(const SDL_Event& e) {
    if (FileWatch::is_save(e)) {
        Event out{Event::Type::file_saved};
        out.source = e.user.data1;
        return out;
    }
    switch (e.type) {
    case SDL_QUIT: return Event{Event::Type::quit};
    case SDL_WINDOWEVENT: return window_event(e.window);
    case SDL_KEYDOWN: return key_down(e.key);
    case SDL_KEYUP: g_key_mods = e.key.keysym.mod; return Event{Event::Type::none, e.key.windowID};
    case SDL_TEXTINPUT: {
        // Text that comes without its key: the name is the text itself.
        Event out{Event::Type::key, e.text.windowID, e.text.text, e.text.text};
        set_mods(out, g_key_mods);
        return out;
    }
    case SDL_MOUSEMOTION: return pointer(Event::Type::pointer_move, e.motion.windowID, e.motion.x, e.motion.y);
    case SDL_MOUSEBUTTONDOWN:
        return pointer(Event::Type::pointer_down, e.button.windowID, e.button.x, e.button.y, e.button.button);
    case SDL_MOUSEBUTTONUP:
        return pointer(Event::Type::pointer_up, e.button.windowID, e.button.x, e.button.y, e.button.button);
    case SDL_CONTROLLERBUTTONDOWN: {
        Event out{Event::Type::controller_button};
        const char* name =
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
        out.button_name = name ? name : "";
        return out;
    }
    default: return Event{};
    }
}

}  // namespace

bool wait_event(Event& event, int timeout_ms) {
    SDL_Event e;
    const int got = timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout_ms);
    if (!got) return false;
    event = translate(e);
    return true;
}

bool wait_event_until(Event& event, std::chrono::steady_clock::time_point deadline, int display_fd) {
    using Clock = std::chrono::steady_clock;
    if (display_fd >= 0) {
        for (;;) {
            pump_events();
            if (take_event(event)) return true;
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            const timespec wait{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
            pollfd display{display_fd, POLLIN, 0};
            const int ready = ::ppoll(&display, 1, &wait, nullptr);
            if (ready == 0) return false;
            if (ready < 0 && errno != EINTR) break;
        }
    }
    // The system's wait counts whole milliseconds, and where it must poll it may run one over: it
    // is given all but the last, which is slept on the clock.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count() - 1;
    if (left > 0 && wait_event(event, static_cast<int>(left))) return true;
    std::this_thread::sleep_until(deadline);
    return false;
}

bool poll_event(Event& event) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    event = translate(e);
    return true;
}

bool take_event(Event& event, bool program_events) {
    SDL_Event e;
    const std::uint32_t last = program_events ? SDL_LASTEVENT : SDL_USEREVENT - 1;
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, last) != 1) return false;
    event = translate(e);
    return true;
}

void pump_events() { SDL_PumpEvents(); }

}  // namespace gui

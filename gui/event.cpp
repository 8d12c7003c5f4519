// The one door: the system's events become the toolkit's own here, and nowhere else.
#include "gui/event.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <vector>

#include "gui/news.h"
#include "gui/watch.h"
#include "platform/signals.h"
#include "platform/wait.h"

namespace gui {

namespace {

// The modifiers of the last key pressed or released: the text of a key follows its key-down, and
// text that comes alone (from an input method) was typed with what was held then.
std::uint16_t g_key_mods = 0;

void set_mods(Event& out, std::uint16_t mods) {
    out.ctrl = (mods & KMOD_CTRL) != 0;
    out.alt = (mods & KMOD_ALT) != 0;
    out.shift = (mods & KMOD_SHIFT) != 0;
}

// A controller open, and a reading end of its own on the device it is (-1 where there is none
// the program may open, as for SDL's virtual pads): the wait wakes when that has input.
struct OpenPad {
    SDL_GameController* pad = nullptr;
    int device = -1;
};

// The controllers open, by the system's id of each; whether their subsystem has been started.
std::map<SDL_JoystickID, OpenPad> g_controllers;
bool g_controllers_started = false;

// SDL left to read the controllers itself would wake every millisecond while one is open, however
// idle the game. The door reads them instead: at every reading of the system's queue, at once when
// a pad's device has input, and otherwise as often as a player can press, less often the longer
// the pads say nothing (a pad with no device to wait on is heard only then). With none open, the
// wait looks for one plugged in as often as SDL's own does.
constexpr int pad_read_ms = 16;
constexpr int pad_rest_ms = 96;
constexpr int plug_look_ms = 3000;

void close_pad(const OpenPad& open) {
    if (open.device >= 0) platform::close_device(open.device);
    SDL_GameControllerClose(open.pad);
}

// Empties the pads' own reading ends of what they have told; SDL reads the same input from its own.
void drain_devices() {
    for (const auto& [id, open] : g_controllers)
        if (open.device >= 0) platform::drain_device(open.device);
}

void read_controllers() {
    if (g_controllers_started) SDL_GameControllerUpdate();
}

const char* button_name(std::uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "A";
    case SDL_CONTROLLER_BUTTON_B: return "B";
    case SDL_CONTROLLER_BUTTON_X: return "X";
    case SDL_CONTROLLER_BUTTON_Y: return "Y";
    case SDL_CONTROLLER_BUTTON_BACK: return "Back";
    case SDL_CONTROLLER_BUTTON_GUIDE: return "Guide";
    case SDL_CONTROLLER_BUTTON_START: return "Start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "Left stick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "Right stick";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "Left shoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "Right shoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "Up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "Down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "Left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "Right";
    default: return "";
    }
}

const char* axis_name(std::uint8_t axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return "Left X";
    case SDL_CONTROLLER_AXIS_LEFTY: return "Left Y";
    case SDL_CONTROLLER_AXIS_RIGHTX: return "Right X";
    case SDL_CONTROLLER_AXIS_RIGHTY: return "Right Y";
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "Left trigger";
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "Right trigger";
    default: return "";
    }
}

// A controller plugged in is opened here, so that its buttons come as events; one that cannot be
// opened (gone again already) is nothing the toolkit handles.
Event controller_added(int device) {
    SDL_GameController* pad = SDL_GameControllerOpen(device);
    if (!pad) return Event{};
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(pad);
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    if (g_controllers.count(id) != 0) {
        // Told of twice: opened once.
        SDL_GameControllerClose(pad);
        return Event{};
    }
    OpenPad open{pad};
    if (const char* path = SDL_JoystickPath(joystick); path && path[0] == '/')
        open.device = platform::open_device(path);
    g_controllers[id] = open;
    return Event{Event::Type::controller_added};
}

Event controller_removed(SDL_JoystickID id) {
    const auto open = g_controllers.find(id);
    if (open == g_controllers.end()) return Event{};
    close_pad(open->second);
    g_controllers.erase(open);
    return Event{Event::Type::controller_gone};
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
    if (is_news(e)) return Event{Event::Type::news};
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
    case SDL_MOUSEWHEEL: {
        Event out{Event::Type::wheel, e.wheel.windowID};
        out.value = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        return out;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
        Event out{Event::Type::controller_button};
        out.button_name = button_name(e.cbutton.button);
        return out;
    }
    case SDL_CONTROLLERAXISMOTION: {
        Event out{Event::Type::controller_axis};
        out.button_name = axis_name(e.caxis.axis);
        out.value = e.caxis.value;
        return out;
    }
    case SDL_CONTROLLERDEVICEADDED: return controller_added(e.cdevice.which);
    case SDL_CONTROLLERDEVICEREMOVED: return controller_removed(e.cdevice.which);
    default: return Event{};
    }
}

}  // namespace

bool wait_event(Event& event, int timeout_ms, int display_fd) {
    using Clock = std::chrono::steady_clock;
    // A stop signal must end any wait for input.
    platform::take_stop_signals();
    SDL_Event e;
    if (!g_controllers_started) {
        const int got = timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout_ms);
        if (!got) return false;
        event = translate(e);
        return true;
    }
    const auto deadline =
        timeout_ms < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeout_ms);
    if (!g_controllers.empty() && display_fd >= 0) {
        // A pad open: the wait is on the display and the pads' devices, and the display is read
        // only when it has something to say. Between, the pads are read at times (a pad with no
        // device has no other way to be heard), and the program's own events, queued from other
        // threads, are met then too.
        pump_events();
        auto rest = std::chrono::milliseconds(pad_read_ms);
        std::vector<platform::Waited> waited;
        while (!g_controllers.empty()) {
            if (take_event(event)) return true;
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) return false;
            waited.assign(1, platform::Waited{display_fd});
            for (const auto& [id, open] : g_controllers) waited.push_back({open.device});
            const auto piece = std::min<Clock::duration>(left, rest);
            const platform::Woke woke = platform::wait_for_input(
                waited.data(), waited.size(), std::chrono::duration_cast<std::chrono::nanoseconds>(piece));
            if (woke == platform::Woke::failed) break;
            // A device that has gone (the pad pulled out) is waited on no more: SDL tells of the
            // pad's going as it reads it.
            std::size_t at = 1;
            for (auto& [id, open] : g_controllers) {
                if (open.device >= 0 && waited[at].gone) {
                    platform::close_device(open.device);
                    open.device = -1;
                }
                ++at;
            }
            if (waited[0].readable) {
                pump_events();
                continue;
            }
            drain_devices();
            read_controllers();
            // Quiet, the pads are read less often, up to a few times a second; the first press
            // brings them back to every 60th of a second.
            const bool told = SDL_HasEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
            rest = told ? std::chrono::milliseconds(pad_read_ms)
                        : std::min(rest * 2, std::chrono::milliseconds(pad_rest_ms));
        }
    }
    // SDL's own wait, in pieces, with the controllers read between them.
    for (;;) {
        read_controllers();
        int piece = g_controllers.empty() ? plug_look_ms : pad_read_ms;
        if (timeout_ms >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            piece = static_cast<int>(std::clamp<decltype(left)>(left, 0, piece));
        }
        if (SDL_WaitEventTimeout(&e, piece)) {
            event = translate(e);
            return true;
        }
        if (timeout_ms >= 0 && Clock::now() >= deadline) return false;
    }
}

bool wait_event_until(Event& event, std::chrono::steady_clock::time_point deadline, int display_fd) {
    using Clock = std::chrono::steady_clock;
    platform::take_stop_signals();
    if (display_fd >= 0) {
        for (;;) {
            pump_events();
            if (take_event(event)) return true;
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            platform::Waited display{display_fd};
            const platform::Woke woke = platform::wait_for_input(&display, 1, left);
            if (woke == platform::Woke::time_up) return false;
            if (woke == platform::Woke::failed) break;
        }
    }
    // What is queued already is taken whatever time is left: a wait begun with under a millisecond
    // to go would otherwise leave it to the next wake, which on a page waits for the next input.
    pump_events();
    if (take_event(event)) return true;
    // The system's wait counts whole milliseconds, and where it must poll it may run one over: it
    // is given all but the last, which is slept on the clock.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count() - 1;
    if (left > 0 && wait_event(event, static_cast<int>(left))) return true;
    platform::sleep_until(deadline);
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

void pump_events() {
    read_controllers();
    SDL_PumpEvents();
}

bool start_controllers() {
    if (!g_controllers_started) {
        SDL_SetHintWithPriority(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0", SDL_HINT_OVERRIDE);
        g_controllers_started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    return g_controllers_started;
}

int controllers_open() { return static_cast<int>(g_controllers.size()); }

void stop_controllers() {
    for (const auto& [id, open] : g_controllers) close_pad(open);
    g_controllers.clear();
    if (g_controllers_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_controllers_started = false;
}

}  // namespace gui

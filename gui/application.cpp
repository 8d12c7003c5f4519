// The application: its title, the event loop, and the error box at every dispatch.
#include "gui/application.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <malloc.h>

#include <thread>
#include <utility>

#include "gui/error.h"
#include "gui/window.h"
#include "gui/x11.h"

namespace gui {

Application& Application::instance() {
    static Application application;
    return application;
}

void Application::initialize() {
    if (m_initialized) return;
    // Pictures (a megabyte for a full-window one) get memory of their own from the system and give
    // it back when freed. By default the C library would start keeping blocks that size in its
    // heap after the first was freed, where a freed picture still takes up memory beside the next.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Both hints must be set before the first window surface is taken: without the first, the
    // surface goes through a software OpenGL context (a slow start and a large footprint).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click on an inactive window both activates it and acts, as the game expects.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Before SDL_Init: SDL passes X errors on to the handler it finds there, and puts that one back
    // before it closes its connections at SDL_Quit, when a late error is still reported.
    drop_events_sent_to_closed_windows();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw Error(SDL_GetError());
    if (!TTF_WasInit() && TTF_Init() != 0) throw Error(TTF_GetError());
    m_initialized = true;
}

void Application::shutdown() {
    if (!m_initialized) return;
    SDL_Quit();
    m_initialized = false;
}

void Application::set_title(std::string title) { m_title = std::move(title); }

void Application::set_main_window(Window* window) { m_main = window; }

void Application::run() {
    if (m_main && !m_terminated) {
        guard([this] { m_main->show(); });
        if (m_main) m_main->repaint();
    }
    // The loop blocks in SDL_WaitEvent: nothing runs while nothing happens. After each event,
    // whatever else is pending is handled before one repaint.
    SDL_Event event;
    while (!m_terminated) {
        if (!SDL_WaitEvent(&event)) continue;
        dispatch(event);
        while (!m_terminated && SDL_PollEvent(&event)) dispatch(event);
        if (!m_terminated && m_main && m_main->dirty()) guard([this] { m_main->update(); });
    }
}

void Application::processmessages() {
    // The system's queue is read once; what is pending is then taken without asking it again.
    // SDL_PollEvent reads it at every call, a round of reads on the X connection each time, and
    // a reveal comes here after every step.
    SDL_PumpEvents();
    SDL_Event event;
    while (!m_terminated && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        dispatch(event);
    if (m_main && m_main->shown() && m_main->dirty()) guard([this] { m_main->update(); });
}

void Application::sleep(int ms) {
    if (sleeper) {
        sleeper(ms);
        return;
    }
    if (ms <= 0) return;
    // A reveal pauses after every step. Each pause ends ms after the end of the one before, so
    // that neither the step's own work nor the system's oversleeping adds up over a line; after a
    // longer gap (or when a step ran late by more than a pause) the pace starts again from now.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    const std::chrono::milliseconds length(ms);
    if (m_pause_end + length < now) m_pause_end = now;
    m_pause_end += length;
    std::this_thread::sleep_until(m_pause_end);
}

void Application::guard(const std::function<void()>& handler) {
    // The message is copied out and shown after the catch block has ended, so the box's own
    // event loop does not run inside exception handling.
    std::string message;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        message = e.what();
    }
    show_error(message);
}

bool Application::dispatch(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        if (m_main) guard([this] { m_main->close(); });
        terminate();
        return true;
    }
    if (!m_main) return false;
    std::uint32_t id = 0;
    switch (event.type) {
    case SDL_WINDOWEVENT: id = event.window.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = event.key.windowID; break;
    case SDL_TEXTINPUT: id = event.text.windowID; break;
    case SDL_MOUSEMOTION: id = event.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = event.button.windowID; break;
    default: return false;
    }
    if (id == 0 || id != m_main->sdl_id()) return false;
    guard([&] { m_main->handle_event(event); });
    return true;
}

void Application::show_error(const std::string& message) { present_box(BoxKind::error, error_box_text(message)); }

void Application::message_box(const std::string& text) { present_box(BoxKind::message, text); }

void Application::set_box_font(std::vector<std::string> families, int pixel_height) {
    m_box_families = std::move(families);
    m_box_height = pixel_height;
}

std::string error_box_text(const std::string& message) {
    if (message.empty()) return message;
    // The last character, stepping over double-byte characters from the start; a double-byte
    // one always sorts above ".".
    bool last_double = false;
    unsigned char last = 0;
    for (std::size_t i = 0; i < message.size();) {
        const auto c = static_cast<unsigned char>(message[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        last_double = lead && i + 1 < message.size();
        last = c;
        i += last_double ? 2 : 1;
    }
    if (!last_double && last <= '.') return message;
    return message + ".";
}

}  // namespace gui

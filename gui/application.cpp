// The application: its title, the event loop, and the error box at every dispatch.
#include "gui/application.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

#include "base/text.h"
#include "gui/bitmap.h"
#include "gui/error.h"
#include "gui/event.h"
#include "gui/news.h"
#include "gui/text.h"
#include "gui/watch.h"
#include "gui/window.h"
#include "platform/loop.h"
#include "platform/memory.h"
#include "platform/signals.h"
#include "platform/window.h"

namespace gui {

namespace {

// Why a driver cannot open a display, found before SDL tries it: empty if it may. Without
// XDG_RUNTIME_DIR the Wayland library would print a complaint of its own as it gives up.
std::string unreachable(const std::string& driver) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (driver == "x11" && (!display || !*display)) return "DISPLAY is not set";
    if (driver == "wayland" && !(wayland && wayland[0] == '/') && (!runtime || !*runtime))
        return "XDG_RUNTIME_DIR is not set";
    return {};
}

// The video driver: those named in SDL_VIDEODRIVER, in their order, or else the desktop's own,
// X11 then Wayland (or Windows' own, on Windows). SDL left to itself would go on to drivers that show nothing
// (offscreen, dummy), and the game would wait for ever for input no one can give; those are used only when asked for by
// name. Throws a FatalError naming each driver tried and why it failed.
void open_video() {
    std::vector<std::string> drivers;
    if (const char* asked = std::getenv("SDL_VIDEODRIVER"); asked && *asked) {
        for (std::string_view rest = asked; !rest.empty();) {
            const std::size_t comma = std::min(rest.find(','), rest.size());
            if (comma > 0) drivers.emplace_back(rest.substr(0, comma));
            rest.remove_prefix(std::min(comma + 1, rest.size()));
        }
    } else {
        for (const std::string desktop : {"x11", "wayland", "windows"})
            for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
                if (desktop == SDL_GetVideoDriver(i)) drivers.push_back(desktop);
    }
    std::string why;
    for (const std::string& driver : drivers) {
        std::string reason = unreachable(driver);
        if (reason.empty()) {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
            reason = SDL_GetError();
            if (driver == "x11")
                reason = "cannot connect to the X server at DISPLAY=" + std::string(std::getenv("DISPLAY"));
            if (driver == "wayland") reason = "cannot connect to a Wayland compositor";
        }
        why += (why.empty() ? "" : "; ") + driver + ": " + reason;
    }
    if (drivers.empty()) why = "SDL offers neither x11 nor wayland";
    throw FatalError(base::Message{base::MessageId::no_display, {why}});
}

}  // namespace

Application& Application::instance() {
    static Application application;
    return application;
}

void Application::initialize() {
    if (m_initialized) return;
    // Before SDL and its threads: SIGINT and SIGTERM end the game wherever it is (platform/signals.h).
    // The thread that takes them starts once the first frame is up.
    platform::watch_stop_signals();
    // Pictures (a megabyte for a full-window one) get memory of their own from the system and give
    // it back when freed. By default the C library would start keeping blocks that size in its
    // heap after the first was freed, where a freed picture still takes up memory beside the next.
    platform::set_own_memory_from(own_memory_from);
    // Both hints must be set before the first window surface is taken: without the first, the
    // surface goes through a software OpenGL context (a slow start and a large footprint).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click on an inactive window both activates it and acts, as the game expects.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The loop gives the page its turn between steps itself (platform/loop.h). SDL in a browser
    // would also yield after every frame it puts up, with a timer the browser holds to 4 ms at
    // least: 4 ms more in each step of a reveal.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    // Before SDL_Init: SDL passes X errors on to the handler it finds there, and puts that one back
    // before it closes its connections at SDL_Quit, when a late error is still reported.
    platform::drop_events_sent_to_closed_windows();
    platform::leave_out_compose_sequences();
    if (SDL_Init(0) != 0) throw FatalError(SDL_GetError());
    open_video();
    platform::set_event_queue_up(true);
    // SDL2_ttf is started with the first face opened (Font::ttf): the title draws no text.
    m_initialized = true;
}

void Application::shutdown() {
    if (!m_initialized) return;
    platform::take_stop_signals();
    stop_controllers();
    platform::set_event_queue_up(false);
    SDL_Quit();
    m_initialized = false;
}

void Application::set_title(std::string title) { m_title = std::move(title); }

void Application::set_main_window(Window* window) { m_main = window; }

void Application::closed(const Window& window) {
    if (&window == m_main) terminate();
}

void Application::run() {
    if (m_main && !m_terminated) {
        guard([this] { m_main->show(); });
        if (m_main) guard([this] { m_main->repaint(); });
    }
    platform::take_stop_signals();
    // The pads are looked for once the first frame is up, which they would hold back.
    start_controllers();
    // Most of the code that brought the window up (the libraries' own start, the display's and the
    // keyboard's set-up, the dynamic linker's tables) is not run again; the pages of it the system
    // brought in, a few megabytes, are let go, and the loop takes back only the ones it runs.
    platform::give_back_file_pages();
    if (on_first_frame) guard(on_first_frame);
    platform::run_loop({[this] { return step(); },
                        [this](platform::Deadline next) {
                            Event event;
                            if (next ? wait_event_until(event, *next, display_fd())
                                     : wait_event(event, -1, display_fd()))
                                m_woken = event;
                        },
                        [this] { return m_terminated; },
                        [this](const std::string& game_path) {
                            if (file_dropped && !m_terminated) guard([&] { file_dropped(game_path); });
                        }});
}

// After an event, whatever else is pending is handled before one repaint; the timer runs when the
// wait ended on its time.
std::optional<std::chrono::steady_clock::time_point> Application::step() {
    if (m_woken) {
        const Event woken = *m_woken;
        m_woken.reset();
        dispatch(woken);
        Event event;
        while (!m_terminated && poll_event(event)) dispatch(event);
    } else if (m_tick && std::chrono::steady_clock::now() >= m_tick_due) {
        fire_timer();
    }
    repaint_main();
    if (!m_tick) return std::nullopt;
    return m_tick_due;
}

// The loop of settle(): every pending event, and the timer, waited for in the system's wait with
// the timer's time as its deadline, or given to the sleeper. After each event, whatever else is
// pending is handled before one repaint.
void Application::settle() {
    Event event;
    while (!m_terminated) {
        pump_events();
        bool got = take_event(event);
        if (!got && !m_tick) break;
        if (!got && sleeper) {
            sleeper(m_tick_ms);
            fire_timer();
            repaint_main();
            continue;
        }
        if (!got) got = wait_event_until(event, m_tick_due, display_fd());
        if (got) {
            dispatch(event);
            while (!m_terminated && poll_event(event)) dispatch(event);
        } else if (m_tick && std::chrono::steady_clock::now() >= m_tick_due) {
            fire_timer();
        }
        repaint_main();
    }
}

int Application::display_fd() const {
    return m_main && m_main->shown() ? platform::connection_fd(m_main->sdl_window()) : -1;
}

void Application::set_timer(int ms, std::function<void()> tick) {
    m_tick = std::move(tick);
    m_tick_ms = ms;
    m_tick_due = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

void Application::fire_timer() {
    const std::function<void()> tick = std::move(m_tick);
    m_tick = nullptr;
    guard(tick);
}

void Application::repaint_main() {
    if (!m_terminated && m_main && m_main->dirty()) guard([this] { m_main->update(); });
}

void Application::processmessages() {
    // The system's queue is read once; what is pending is then taken without asking it again.
    pump_events();
    Event event;
    // The news of a saved file (an event of the program's own) waits for the main loop.
    while (!m_terminated && take_event(event, false)) dispatch(event);
    if (m_main && m_main->shown() && m_main->dirty()) guard([this] { m_main->update(); });
}

void Application::guard(const std::function<void()>& handler) {
    // The message is copied out and shown after the catch block has ended, so the box's own
    // event loop does not run inside exception handling.
    std::string message;
    bool fatal = false;
    try {
        handler();
        return;
    } catch (const FatalError& e) {
        message = words(e.message());
        fatal = true;
    } catch (const base::Error& e) {
        message = words(e.message());
    } catch (const std::exception& e) {
        message = e.what();
    }
    if (fatal)
        fail(message);
    else
        show_error(message);
}

std::string Application::words(const base::Message& message) const {
    return m_words ? m_words(message) : base::japanese(message);
}

void Application::fail(const std::string& message) {
    if (m_failed) return;
    m_failed = true;
    platform::take_stop_signals();
    print_error(message);
    // SDL's own box, which needs no face of ours (on X11 it draws with the server's fonts), and
    // only while our window is up: with no window at all it would look for a display of its own.
    // On X11 it is given no parent, as SDL would place it off the screen beside one; alone it is
    // centred on the screen.
    // A stop signal that has come ends the program now; one that comes while the box is up ends it
    // too, since SDL's box loop knows nothing of it (see watch_stop_signals).
    if (m_main && m_main->shown() && !platform::stop_signalled()) {
        const char* driver = SDL_GetCurrentVideoDriver();
        SDL_Window* parent = driver && std::string_view(driver) == "x11" ? nullptr : m_main->sdl_window();
        if (!platform::show_system_box(platform::SystemBox::error, to_utf8(m_title), to_utf8(message),
                                       m_main->sdl_window()))
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, to_utf8(m_title).c_str(), to_utf8(message).c_str(), parent);
    }
    terminate();
}

bool Application::dispatch(const Event& event) {
    if (event.type == Event::Type::news) {
        guard(deliver_news);
        return true;
    }
    if (event.type == Event::Type::file_saved) {
        guard([&] { FileWatch::deliver(event.source); });
        return true;
    }
    if (event.type == Event::Type::quit) {
        if (m_main) guard([this] { m_main->request_close(); });
        terminate();
        return true;
    }
    if (!m_main || event.type == Event::Type::none) return false;
    // A game controller speaks to the main window; everything else names its window.
    const bool pad = event.type == Event::Type::controller_button || event.type == Event::Type::controller_axis;
    const bool to_main = pad || event.window == m_main->sdl_id();
    if (event.window == 0 && !pad) return false;
    if (!to_main) return false;
    guard([&] { m_main->handle_event(event); });
    return true;
}

void Application::show_error(const std::string& message, bool keep_last_line) {
    present_box(BoxKind::error, error_box_text(message), keep_last_line);
}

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
        last_double = base::is_lead(c) && i + 1 < message.size();
        last = c;
        i += last_double ? 2 : 1;
    }
    if (!last_double && last <= '.') return message;
    return message + ".";
}

}  // namespace gui

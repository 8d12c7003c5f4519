// The application: its title, the event loop, the boxes, and the error box at every dispatch.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/message.h"
#include "gui/event.h"

namespace gui {

class Window;

enum class BoxKind { message, error };

class Application {
public:
    static Application& instance();

    // Initialises SDL's video and fonts; call once before the first window. Throws a FatalError
    // when no display can be opened, saying why.
    void initialize();
    // Lets go of the system's video once the last window is gone, before the program ends.
    void shutdown();
    const std::string& title() const { return m_title; }
    void set_title(std::string title);

    void set_main_window(Window* window);
    Window* main_window() const { return m_main; }
    // Told by a window as it closes: the program ends with its main window.
    void closed(const Window& window);

    // Shows the main window and runs the loop until terminate(), as the platform drives it
    // (platform/loop.h): it blocks while nothing happens, and wakes for the timer when one is set.
    void run();
    // One turn of the loop: handles what has come (the event the wait ended on, then whatever else
    // is pending), or runs the timer if it is due, then repaints what changed. Never waits. When it
    // is next due: the timer's time, or nothing until input comes.
    std::optional<std::chrono::steady_clock::time_point> step();
    // Dispatches every pending event and repaints what changed; never blocks, runs no timer.
    void processmessages();
    // The main loop until nothing is left for it to do: every pending event dispatched and the
    // timer run out, its waits given to the sleeper when one is set. For tests and benchmarks.
    void settle();

    // The main loop's one timer: `tick` runs (as a dispatch of its own) once `ms` milliseconds
    // have passed from now, unless the timer is set again or cancelled first. The loop waits for
    // events until then, and handles those that come meanwhile.
    void set_timer(int ms, std::function<void()> tick);
    void cancel_timer() { m_tick = nullptr; }
    bool timer_set() const { return m_tick != nullptr; }

    // Asks the loop to end once the running handler has returned.
    void terminate() { m_terminated = true; }
    bool terminated() const { return m_terminated; }
    // Withdraws a request to end, and the failure that made it, so that a test can run the loop again.
    void cancel_terminate() { m_terminated = m_failed = false; }

    // Runs a handler; an exception that escapes it is shown in the error box, and the program
    // goes on. Every dispatch goes through here. A FatalError instead ends the program (fail).
    // A message is put into the words the game gives (set_words), else the game's own Japanese.
    void guard(const std::function<void()>& handler);
    void set_words(std::function<std::string(const base::Message&)> words) { m_words = std::move(words); }
    std::string words(const base::Message& message) const;

    // Reports an error the program cannot go on after, once: on the terminal, and in the system's
    // plain box over the main window if it is shown (a box that needs no face of ours). Then the
    // loop ends, no other box is shown, and the program's exit code is 1.
    void fail(const std::string& message);
    bool failed() const { return m_failed; }

    // The error box: the message plus "." unless it is empty or its last character sorts at or
    // below "."; caption the title, stop icon, OK. Modal. With `keep_last_line`, a message of more
    // than one line that is too long for the screen is cut before its last line, which still shows
    // (a line that says what was left out).
    void show_error(const std::string& message, bool keep_last_line = false);
    // The plain box: caption the title, no icon, OK. Modal.
    void message_box(const std::string& text);
    // Both boxes are dialogs of the main window, centred on it and kept on the screen, and give
    // it the keyboard back when they close; a text too long for the screen is wrapped, cut with
    // "…" if it must be, and then written whole to the terminal.

    // Run once the first frame is up (in run), for what would hold it back.
    std::function<void()> on_first_frame;
    // Told of each file dropped onto the main window, where the platform takes drops (platform/loop.h).
    std::function<void(const std::string& game_path)> file_dropped;

    // Told of every box as it opens, whoever presents it.
    std::function<void(BoxKind, const std::string& text)> box_opened;

    // Seams for tests: a presenter that records boxes instead of drawing them, and the wait for
    // the timer in settle(), told the timer's length instead of waiting it.
    std::function<void(BoxKind, const std::string& caption, const std::string& text)> box_presenter;
    std::function<void(int ms)> sleeper;

    // The face of the boxes: the first of `families` that is installed, at `pixel_height` (see
    // Font::open); any Japanese face, 13 pixels high, until set.
    void set_box_font(std::vector<std::string> families, int pixel_height);

private:
    Application() = default;
    void present_box(BoxKind kind, const std::string& text, bool keep_last_line = false);
    void refresh_main();
    // The connection to the display the main window is on, for the wait; -1 while it is not shown.
    int display_fd() const;
    void fire_timer();
    void repaint_main();
    bool dispatch(const Event& event);

    std::string m_title;
    Window* m_main = nullptr;
    bool m_terminated = false;
    bool m_initialized = false;
    bool m_failed = false;
    std::function<std::string(const base::Message&)> m_words;
    std::vector<std::string> m_box_families;
    int m_box_height = 13;
    std::function<void()> m_tick;
    int m_tick_ms = 0;
    std::chrono::steady_clock::time_point m_tick_due;
    std::optional<Event> m_woken;  // the event the loop's wait ended on, for the next step
};

// The text the error box shows for a message.
std::string error_box_text(const std::string& message);

}  // namespace gui

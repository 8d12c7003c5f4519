// The toolkit's own events: the one door through which the system's events come in. Past it
// nothing sees an SDL_Event: a key comes with the character it types and its name, the pointer
// with its place and button, a window with its close request, a game controller with the names of
// its buttons and sticks.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace gui {

// Every member has its initializer, so that an event is written with only the members it needs
// (`Event{Event::Type::quit}`) and the compiler counts none as missing.
struct Event {
    enum class Type {
        none,               // nothing the toolkit handles
        key,                // a key pressed (or repeated while held), or text typed
        pointer_move,       // the pointer moved over a window, to x, y
        pointer_down,       // `button` pressed at x, y
        pointer_up,         // `button` released at x, y
        pointer_leave,      // the pointer left the window
        wheel,              // the mouse wheel turned `value` notches: above 0 away from the player (up)
        close,              // the window's close button: a request to close it
        exposed,            // the window's contents were lost (shown, uncovered, resized): paint it all
        quit,               // the program is asked to end (the session ends, a signal)
        controller_button,  // a game controller's `button_name` pressed
        controller_axis,    // a game controller's stick or trigger `button_name` moved to `value`
        controller_added,   // a game controller plugged in (or there at the start), opened
        controller_gone,    // a game controller unplugged, closed
        file_saved,         // a file watched was saved: the news of the FileWatch `source`
        news,               // a task handed to the main loop from another thread (post_news)
    };
    Type type = Type::none;
    std::uint32_t window = 0;  // the system window it is for; 0 for the whole program

    // A key: the character it types in UTF-8 ("\r" for Enter; empty for a key that types
    // nothing), its name ("Return", "F11", "1", "Keypad 1"), and the modifiers held with it.
    std::string text{};
    std::string key{};
    bool ctrl = false, alt = false, shift = false;
    bool repeat = false;  // held down: the system repeats it

    // The pointer, in the pixels of the system window; button 1 is the left one.
    int x = 0, y = 0;
    int button = 0;

    // A game controller's button or stick by the toolkit's name for it, the same on every pad: the
    // buttons "A", "B", "X", "Y" (by their place: A the lowest of the four), "Back", "Guide",
    // "Start", "Left stick", "Right stick", "Left shoulder", "Right shoulder", the d-pad's "Up",
    // "Down", "Left", "Right"; the axes "Left X", "Left Y", "Right X", "Right Y" (-32768 to 32767,
    // down and right positive), "Left trigger", "Right trigger" (0 to 32767).
    std::string button_name{};
    int value = 0;

    // What sent an event of the program's own.
    void* source = nullptr;
};

// Waits for the next event, at most `timeout_ms` milliseconds (below 0: until one comes); whether
// one came. The system's events that the toolkit does not handle come as Type::none. Given the
// connection to the display (`display_fd`, else -1), a wait with a game controller open is on that
// connection, and the pad is read as often as a player can press (60 times a second); the
// program's own events are met then too.
bool wait_event(Event& event, int timeout_ms = -1, int display_fd = -1);
// Waits for the next event until `deadline`; whether one came. Given the connection to the display
// (`display_fd`, else -1), the system's queue is read once, then the wait is on that connection,
// to the microsecond, and the queue is read again only when the display has something to tell;
// events the program queues itself (a stop signal, a file saved) are met by the next wait. Else
// SDL's own wait, to the millisecond, and the clock for the rest.
bool wait_event_until(Event& event, std::chrono::steady_clock::time_point deadline, int display_fd);
// The next pending event without waiting; whether there was one.
bool poll_event(Event& event);
// The next event already queued, without asking the system for more (see pump_events); with
// `program_events` false, the program's own events (a file saved) stay queued for the main loop.
bool take_event(Event& event, bool program_events = true);
// Reads the system's queue once, for take_event.
void pump_events();

// Starts the game controllers: those plugged in come as controller_added, and so do those plugged
// in later; the door opens each as it comes and closes it as it goes. Not at start-up: looking for
// pads holds the first frame back some milliseconds. Whether the system has controllers at all.
bool start_controllers();
// How many controllers are open. A pad plugged in is seen when the system's queue is next read:
// at once while the game plays, and within 3 s when it sits idle, since the wait wakes that often
// to look for pads once they are started. The door reads the pads itself (SDL would wake every
// millisecond while one is open to read them): at every reading of the system's queue, and in
// the wait 60 times a second.
int controllers_open();
// Closes every controller open, before the system's video and input are let go.
void stop_controllers();

}  // namespace gui

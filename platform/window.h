// What the game asks of the desktop for its windows beside what SDL does: the frame and the
// hints the window manager reads, the size it really granted, and the desktop's text scale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct SDL_Window;

namespace platform {

// An event sent to a window that has just been closed is dropped instead of ending the program
// (see the X11 code). Every other error of the display goes on to the handler installed before.
void drop_events_sent_to_closed_windows();

// Before the display is opened: the game's windows read no table of the keyboard's compose
// sequences (dead keys and the Compose key, which put letters together for typing; the game takes
// keys by name, and as text only Return, Space and the digits), unless the player names one.
// Reading the system's table was two thirds of the work of starting and a third of a megabyte kept.
void leave_out_compose_sequences();

// Before `box` is first shown: tells the window manager that it is a dialog of `owner` (transient
// for it and modal, of the dialog type, with neither maximise nor minimise) and gives it the
// owner's icon. Where there is no such window manager it does nothing.
void make_dialog(SDL_Window* box, SDL_Window* owner);

// Asks the window manager for the frame of a window of fixed size, with a title, a window menu,
// minimise and close, but no maximise and no resizing. Where there is none it does nothing.
void ask_fixed_size_frame(SDL_Window* window);

struct Size {
    int w = 0, h = 0;
};

// The size the window has on the display server. SDL takes a window to have the size it asked
// for even where nobody grants it (fullscreen with no window manager leaves the window as it
// was). Nothing where the system cannot tell.
std::optional<Size> actual_size(SDL_Window* window);

// The handle of the connection to the display server the window is on, for waiting on it; -1
// where there is none.
int connection_fd(SDL_Window* window);

// The frame a window manager puts around a window, in pixels on each side.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// For a window not yet shown: the frame the window manager will put around it, as it answers
// _NET_REQUEST_FRAME_EXTENTS, waiting a moment for the answer. Nothing where no window manager
// answers.
std::optional<FrameExtents> frame_extents(SDL_Window* window);

enum class SystemBox { message, error };

// Where the system has a message box of its own, as the game's boxes are on Windows: shows `text`
// under `caption` (both UTF-8) with one OK button, the stop icon for an error and no icon for a
// message, owned by `owner` (disabled while it shows), and returns once it is closed: true. False
// where the game draws its boxes itself (X11, Wayland): nothing is shown then.
bool show_system_box(SystemBox kind, const std::string& caption, const std::string& text, SDL_Window* owner);

// Where the system shows a window full screen itself, not through SDL (a page in a browser goes
// full screen as the page, and the page scales the frame): whether it does now. Nothing where
// SDL's fullscreen is the window's.
std::optional<bool> system_fullscreen(SDL_Window* window);

// There: asks the system to show the window full screen (`on`) or not, and returns true. False
// elsewhere, with nothing asked.
bool set_system_fullscreen(SDL_Window* window, bool on);

// The text resolution the desktop asks for (X11's resource Xft.dpi), as the resource database of
// the display the environment names holds it; nothing where it says none.
std::optional<double> desktop_text_dpi();

// Xft.dpi from the text of the X resource database ("Xft.dpi:\t192" on a line of its own).
std::optional<double> xft_dpi_from_resources(std::string_view resources);

}  // namespace platform

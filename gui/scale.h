// The scale a window is drawn at: what the desktop asks for, and the factor that fits the screen.
#pragma once

#include <optional>
#include <string_view>

#include "gui/control.h"
#include "platform/window.h"

namespace gui {

// The largest scale factor the toolkit draws at.
constexpr int max_scale = 4;

// What the desktop says of its scale: GDK_SCALE, QT_SCALE_FACTOR, and the X resource Xft.dpi.
// A value that is missing or not a positive number is left out.
struct DesktopScale {
    std::optional<double> gdk_scale;
    std::optional<double> qt_scale_factor;
    std::optional<double> xft_dpi;
};

// Reads the environment and, under X11, the resources of the display.
DesktopScale read_desktop_scale();

using platform::xft_dpi_from_resources;

// The integer factor for a window of base_w × base_h: the one asked for, else the desktop's
// (GDK_SCALE, else QT_SCALE_FACTOR, else Xft.dpi / 96, each rounded down), else 1; at most
// max_scale, and stepped down until the window fits the usable area (never below 1).
int choose_scale(std::optional<int> requested, const DesktopScale& desktop, Rect usable, int base_w, int base_h);

// choose_scale with the desktop's setting and the usable area of the first display (SDL's video
// must be up).
int screen_scale(std::optional<int> requested, int base_w, int base_h);

}  // namespace gui

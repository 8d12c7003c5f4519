// The scale a window is drawn at: what the desktop asks for, and the factor that fits the screen.
#include "gui/scale.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/number.h"
#include "platform/window.h"

namespace gui {

namespace {

std::optional<double> environment_number(const char* name) {
    const char* value = std::getenv(name);
    return value ? base::positive_number(value) : std::nullopt;
}

}  // namespace

DesktopScale read_desktop_scale() {
    DesktopScale desktop;
    desktop.gdk_scale = environment_number("GDK_SCALE");
    desktop.qt_scale_factor = environment_number("QT_SCALE_FACTOR");
    // Only asked for when the environment says nothing: it takes a connection of its own.
    if (!desktop.gdk_scale && !desktop.qt_scale_factor) desktop.xft_dpi = platform::desktop_text_dpi();
    return desktop;
}

// With 640 × 480 asked for at 3 and a usable area of 1920 × 1080, the height of 1440 does not fit,
// so the result is 2 (1280 × 960).
int choose_scale(std::optional<int> requested, const DesktopScale& desktop, Rect usable, int base_w, int base_h) {
    double wanted = 1;
    if (requested)
        wanted = *requested;
    else if (desktop.gdk_scale)
        wanted = *desktop.gdk_scale;
    else if (desktop.qt_scale_factor)
        wanted = *desktop.qt_scale_factor;
    else if (desktop.xft_dpi)
        wanted = *desktop.xft_dpi / 96;
    // Clamped while still a double, since converting one too large for int is undefined. 144 dpi
    // gives 1.5 and so 1; a request of 0 or less also becomes 1.
    int scale = static_cast<int>(std::clamp(std::floor(wanted), 1.0, double{max_scale}));
    // An unknown screen (no usable area) takes the factor as it is.
    if (usable.w > 0 && usable.h > 0)
        while (scale > 1 && (base_w * scale > usable.w || base_h * scale > usable.h)) --scale;
    return scale;
}

int screen_scale(std::optional<int> requested, int base_w, int base_h) {
    SDL_Rect usable{};
    // A failed query leaves an empty area, which choose_scale takes as an unknown screen.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
    return choose_scale(requested, read_desktop_scale(), {usable.x, usable.y, usable.w, usable.h}, base_w, base_h);
}

}  // namespace gui

// The scale a window is drawn at: what the desktop asks for, and the factor that fits the screen.
#include "gui/scale.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace gui {

namespace {

// The copy gives strtod the terminating null that a string_view does not promise. The whole text
// must be one number, blanks at the end aside: "192 " gives 192, while "2x", "inf", "0" and "-1"
// give nothing.
std::optional<double> positive_number(std::string_view text) {
    const std::string s(text);
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (s.empty() || end == s.c_str() || *end != '\0' || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

std::optional<double> environment_number(const char* name) {
    const char* value = std::getenv(name);
    return value ? positive_number(value) : std::nullopt;
}

}  // namespace

// The first line that starts with the key decides: if its value is unusable the result is empty,
// and later lines are not tried. The key must stand at the very start of the line, in this letter
// case.
std::optional<double> xft_dpi_from_resources(std::string_view resources) {
    constexpr std::string_view key = "Xft.dpi:";
    for (std::size_t at = 0; at < resources.size();) {
        std::size_t end = resources.find('\n', at);
        if (end == std::string_view::npos) end = resources.size();
        const std::string_view line = resources.substr(at, end - at);
        if (line.substr(0, key.size()) == key) {
            std::string_view value = line.substr(key.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            return positive_number(value);
        }
        at = end + 1;
    }
    return std::nullopt;
}

DesktopScale read_desktop_scale() {
    DesktopScale desktop;
    desktop.gdk_scale = environment_number("GDK_SCALE");
    desktop.qt_scale_factor = environment_number("QT_SCALE_FACTOR");
    // Only asked for when the environment says nothing: it takes a connection of its own.
    if (!desktop.gdk_scale && !desktop.qt_scale_factor && std::getenv("DISPLAY")) {
        if (Display* display = XOpenDisplay(nullptr)) {
            // The text belongs to the display, so it is parsed before the connection closes.
            if (const char* resources = XResourceManagerString(display))
                desktop.xft_dpi = xft_dpi_from_resources(resources);
            XCloseDisplay(display);
        }
    }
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

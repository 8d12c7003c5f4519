// The base of every control: its rectangle, visibility and enabled state; each change repaints.
#include "gui/control.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "gui/bitmap.h"
#include "gui/window.h"

namespace gui {

Rect Rect::intersect(const Rect& o) const {
    const int left = std::max(x, o.x), top = std::max(y, o.y);
    const int right = std::min(x + w, o.x + o.w), bottom = std::min(y + h, o.y + o.h);
    // Edges are half-open, so rectangles that only touch share nothing: spans 0 to 10 and 10 to 20
    // give left 10, right 10, and the result is the zero rectangle.
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

Rect Rect::unite(const Rect& o) const {
    // An empty rectangle adds nothing, not even its position; otherwise a default one would
    // stretch the result to 0, 0.
    if (empty()) return o;
    if (o.empty()) return *this;
    const int left = std::min(x, o.x), top = std::min(y, o.y);
    const int right = std::max(x + w, o.x + o.w), bottom = std::max(y + h, o.y + o.h);
    return {left, top, right - left, bottom - top};
}

void fill(SDL_Surface* target, const Rect& area, const Color& color) {
    const Uint32 value = SDL_MapRGB(target->format, color.r, color.g, color.b);
    SDL_Rect clip;
    SDL_GetClipRect(target, &clip);
    const Rect part = area.intersect({clip.x, clip.y, clip.w, clip.h});
    if (part.empty()) return;
    if (target->format->BytesPerPixel != 4) {
        SDL_Rect r{part.x, part.y, part.w, part.h};
        SDL_FillRect(target, &r, value);
        return;
    }
    // The pitch counts bytes, so rows are stepped through a byte pointer; part.x counts pixels and
    // is added only after the cast.
    auto* row = static_cast<std::uint8_t*>(target->pixels) + std::ptrdiff_t{part.y} * target->pitch;
    for (int y = 0; y < part.h; ++y, row += target->pitch)
        std::fill_n(reinterpret_cast<std::uint32_t*>(row) + part.x, part.w, value);
}

Control::Control(std::string name, Rect bounds) : m_name(std::move(name)), m_bounds(bounds) {}

Control::~Control() {
    // The derived part is already destroyed here, so remove() must not call paint(), which is pure
    // in this class.
    if (m_window) m_window->remove(*this);
}

void Control::set_bounds(Rect bounds) {
    if (bounds == m_bounds) return;
    // Both the place it leaves and the place it takes.
    invalidate();
    m_bounds = bounds;
    invalidate();
}

void Control::move_to(int x, int y) { set_bounds({x, y, m_bounds.w, m_bounds.h}); }

void Control::set_visible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    // invalidate() does not look at m_visible, so hiding marks the rectangle too and what lay
    // beneath gets repainted.
    invalidate();
}

void Control::set_enabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    invalidate();
}

void Control::invalidate() const {
    if (m_window) m_window->invalidate(m_bounds);
}

void Control::invalidate(const Rect& part) const {
    // `part` is in the same coordinates as m_bounds, not relative to the control's corner.
    if (m_window) m_window->invalidate(part.intersect(m_bounds));
}

int Control::scale() const { return m_window ? m_window->scale() : 1; }

Rect Control::scaled_bounds() const {
    const int n = scale();
    // Position and size both scale: at 2, {10, 5, 30, 20} becomes {20, 10, 60, 40}, so adjoining
    // controls still adjoin.
    return {m_bounds.x * n, m_bounds.y * n, m_bounds.w * n, m_bounds.h * n};
}

}  // namespace gui

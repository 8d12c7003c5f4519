// The base of every control: its rectangle, visibility and enabled state; each change repaints.
#include "gui/control.h"

#include <algorithm>
#include <utility>

#include "gui/window.h"

namespace gui {

Rect Rect::intersect(const Rect& o) const
{
    const int left = std::max(x, o.x), top = std::max(y, o.y);
    const int right = std::min(x + w, o.x + o.w), bottom = std::min(y + h, o.y + o.h);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

Rect Rect::unite(const Rect& o) const
{
    if (empty())
        return o;
    if (o.empty())
        return *this;
    const int left = std::min(x, o.x), top = std::min(y, o.y);
    const int right = std::max(x + w, o.x + o.w), bottom = std::max(y + h, o.y + o.h);
    return {left, top, right - left, bottom - top};
}

Control::Control(std::string name, Rect bounds) : m_name(std::move(name)), m_bounds(bounds) {}

Control::~Control()
{
    if (m_window)
        m_window->remove(*this);
}

void Control::set_bounds(Rect bounds)
{
    if (bounds == m_bounds)
        return;
    // Both the place it leaves and the place it takes.
    invalidate();
    m_bounds = bounds;
    invalidate();
}

void Control::move_to(int x, int y) { set_bounds({x, y, m_bounds.w, m_bounds.h}); }

void Control::set_visible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    invalidate();
}

void Control::set_enabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    invalidate();
}

void Control::invalidate() const
{
    if (m_window)
        m_window->invalidate(m_bounds);
}

}  // namespace gui

// The base of every control: its rectangle, visibility and enabled state; each change repaints.
#include "gui/control.h"

#include <utility>

#include "gui/window.h"

namespace gui {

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
        m_window->invalidate();
}

}  // namespace gui

// The base of every control: a named rectangle that can be shown, enabled, clicked and painted.
#pragma once

#include <functional>
#include <string>

struct SDL_Surface;

namespace gui {

class Window;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
    // The common part of two rectangles (empty when they do not meet), and the smallest
    // rectangle holding both.
    Rect intersect(const Rect& o) const;
    Rect unite(const Rect& o) const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color;

// Fills `area`, cut to the target's clip rectangle, with one colour. SDL_FillRect writes past the
// cache, which makes the blits that read the pixels straight back several times slower; this fill
// keeps them in the cache.
void fill(SDL_Surface* target, const Rect& area, const Color& color);

class Control {
public:
    Control(std::string name, Rect bounds);
    // Leaves its window, whichever of the two goes first.
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return m_name; }
    Rect bounds() const { return m_bounds; }
    void set_bounds(Rect bounds);
    void move_to(int x, int y);
    bool visible() const { return m_visible; }
    void set_visible(bool visible);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled);

    // Handlers receive the control that raised the event; positions are the control's own.
    std::function<void(Control&)> on_click;
    std::function<void(Control&, int x, int y)> on_mouse_move;
    std::function<void(Control&)> on_mouse_leave;

    // Draws the control into the frame the window composes; the window clips to bounds().
    virtual void paint(SDL_Surface* target) const = 0;
    // Whether paint() sets every pixel of `area` without reading what lies beneath, so that the
    // controls below need not be painted there.
    virtual bool covers(const Rect& area) const {
        (void)area;
        return false;
    }
    // Whether paint() draws nothing at all (a transparent label without text, a picture control
    // without a picture): moving such a control in the stack changes no pixel.
    virtual bool blank() const { return false; }

protected:
    // Marks the control's rectangle of the window, or a part of it, for a repaint.
    void invalidate() const;
    void invalidate(const Rect& part) const;
    // The factor the window draws at (1 outside a window): paint() draws its rectangle scaled by it.
    int scale() const;
    // The rectangle in the pixels of the frame being painted.
    Rect scaled_bounds() const;

private:
    friend class Window;
    std::string m_name;
    Rect m_bounds;
    bool m_visible = true;
    bool m_enabled = true;
    Window* m_window = nullptr;
};

}  // namespace gui

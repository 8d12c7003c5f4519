// The one top-level window: fixed size, centred, double-buffered, and an ordered list of controls.
#include "gui/window.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "gui/application.h"
#include "gui/error.h"
#include "gui/scale.h"
#include "gui/text.h"
#include "platform/window.h"

namespace gui {

namespace {

SDL_Surface* new_buffer(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!surface) throw Error(SDL_GetError());
    return surface;
}

// Each handler is a dispatch of its own: one that fails shows its error and the next still runs.
template <typename... Args>
void fire(const std::function<void(Args...)>& handler, Args... args) {
    if (handler) Application::instance().guard([&] { handler(args...); });
}

}  // namespace

Window::Window(std::string caption, int client_width, int client_height)
    : m_caption(std::move(caption)), m_width(client_width), m_height(client_height), m_shown_w(client_width),
      m_shown_h(client_height) {}

Window::~Window() {
    for (Control* control : m_controls) control->m_window = nullptr;
    if (m_sdl) SDL_DestroyWindow(m_sdl);
    if (Application::instance().main_window() == this) Application::instance().set_main_window(nullptr);
}

void Window::add(Control& control) {
    if (control.m_window) control.m_window->remove(control);
    control.m_window = this;
    m_controls.push_back(&control);
    invalidate(control.bounds());
}

void Window::remove(Control& control) {
    std::erase(m_controls, &control);
    if (m_hovered == &control) m_hovered = nullptr;
    if (m_pressed == &control) m_pressed = nullptr;
    control.m_window = nullptr;
    invalidate(control.bounds());
}

void Window::bring_to_front(Control& control) {
    auto it = std::find(m_controls.begin(), m_controls.end(), &control);
    if (it == m_controls.end()) return;
    std::rotate(it, it + 1, m_controls.end());
    if (control.visible() && !control.blank()) invalidate(control.bounds());
}

void Window::send_to_back(Control& control) {
    auto it = std::find(m_controls.begin(), m_controls.end(), &control);
    if (it == m_controls.end()) return;
    std::rotate(m_controls.begin(), it, it + 1);
    if (control.visible() && !control.blank()) invalidate(control.bounds());
}

// Hit-testing: the topmost shown and enabled control whose rectangle holds the point takes the
// pointer, whatever it paints, so a transparent label over the whole window takes every click;
// a hidden or disabled control is passed over as if it were not there.
Control* Window::hit_test(int x, int y) const {
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        Control* control = *it;
        if (control->visible() && control->enabled() && control->bounds().contains(x, y)) return control;
    }
    return nullptr;
}

void Window::set_icon(const Bitmap& icon) {
    m_icon = icon;
    if (m_sdl && !m_icon.empty()) SDL_SetWindowIcon(m_sdl, m_icon.surface());
}

void Window::show() {
    if (m_sdl) {
        SDL_ShowWindow(m_sdl);
        return;
    }
    // Fixed size: neither resizable nor maximisable; centred the first time it appears.
    m_sdl = SDL_CreateWindow(to_utf8(m_caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             m_width * m_window_scale, m_height * m_window_scale, SDL_WINDOW_HIDDEN);
    if (!m_sdl) throw Error(SDL_GetError());
    if (!m_icon.empty()) SDL_SetWindowIcon(m_sdl, m_icon.surface());
    // The window manager reads the frame asked for as the window first appears.
    platform::ask_fixed_size_frame(m_sdl);
    SDL_ShowWindow(m_sdl);
    if (m_fullscreen && !platform::set_system_fullscreen(m_sdl, true))
        SDL_SetWindowFullscreen(m_sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    m_actual_known = false;
    invalidate();
}

void Window::set_scale(int scale) {
    m_window_scale = std::clamp(scale, 1, max_scale);
    if (m_fullscreen) return;
    // Until the window is laid out again on its new size.
    m_scale = m_window_scale;
    m_shown_w = m_width * m_scale;
    m_shown_h = m_height * m_scale;
    m_origin_x = m_origin_y = 0;
    if (m_sdl) SDL_SetWindowSize(m_sdl, m_width * m_scale, m_height * m_scale);
    m_actual_known = false;
    invalidate();
}

bool Window::fullscreen() const {
    if (m_sdl)
        if (const auto shown = platform::system_fullscreen(m_sdl)) return *shown;
    return m_fullscreen;
}

void Window::set_fullscreen(bool fullscreen) {
    if (fullscreen == this->fullscreen()) return;
    // The system's own fullscreen keeps the window's size: the system scales the frame.
    if (m_sdl && platform::set_system_fullscreen(m_sdl, fullscreen)) return;
    if (m_sdl && SDL_SetWindowFullscreen(m_sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        throw Error(SDL_GetError());
    m_fullscreen = fullscreen;
    // The surface takes its new size with the window; until then the frame is laid out on the old
    // one. Not every system gives the window its own size back by itself.
    if (!m_fullscreen && m_sdl) SDL_SetWindowSize(m_sdl, m_width * m_window_scale, m_height * m_window_scale);
    m_actual_known = false;
    invalidate();
}

// The frame takes the largest integer factor that fits the window, up to the scale set (in
// fullscreen up to max_scale), centred; the rest is black. A window that the system or the player
// made smaller than the frame at 1 shows it whole, made smaller to the largest size that fits.
void Window::lay_out(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    const int scale = std::clamp(std::min(w / m_width, h / m_height), 1, m_fullscreen ? max_scale : m_window_scale);
    int shown_w = m_width * scale, shown_h = m_height * scale;
    if (shown_w > w || shown_h > h) {
        if (std::int64_t{w} * m_height <= std::int64_t{h} * m_width) {
            shown_w = w;
            shown_h = static_cast<int>(std::max<std::int64_t>(std::int64_t{m_height} * w / m_width, 1));
        } else {
            shown_h = h;
            shown_w = static_cast<int>(std::max<std::int64_t>(std::int64_t{m_width} * h / m_height, 1));
        }
    }
    const int x = (w - shown_w) / 2, y = (h - shown_h) / 2;
    if (scale == m_scale && x == m_origin_x && y == m_origin_y && shown_w == m_shown_w && shown_h == m_shown_h) return;
    m_scale = scale;
    m_origin_x = x;
    m_origin_y = y;
    m_shown_w = shown_w;
    m_shown_h = shown_h;
    invalidate();
}

// A point of the window in client coordinates: at scale N each client pixel is N pixels wide; in
// a frame made smaller, less than one.
int Window::client_x(int x) const {
    return x >= m_origin_x ? static_cast<int>(std::int64_t{x - m_origin_x} * m_width / m_shown_w) : -1;
}

int Window::client_y(int y) const {
    return y >= m_origin_y ? static_cast<int>(std::int64_t{y - m_origin_y} * m_height / m_shown_h) : -1;
}

Rect Window::room(const SDL_Surface* screen) {
    if (!m_actual_known) {
        m_actual.reset();
        if (const auto size = platform::actual_size(m_sdl)) m_actual = Rect{0, 0, size->w, size->h};
        m_actual_known = true;
    }
    const Rect surface{0, 0, screen->w, screen->h};
    return m_actual ? surface.intersect(*m_actual) : surface;
}

void Window::close() {
    if (m_sdl) {
        // The last frame outlives the window's surface, for pixel() and for the next show().
        // Without the memory for it, it is lost: the next show() paints everything anyway.
        if (!m_buffer && m_canvas) m_buffer.reset(SDL_ConvertSurfaceFormat(m_canvas, SDL_PIXELFORMAT_XRGB8888, 0));
        m_canvas = m_buffer.get();
        m_view.reset();
        SDL_DestroyWindow(m_sdl);
        m_sdl = nullptr;
    }
    m_hovered = nullptr;
    m_pressed = nullptr;
    Application::instance().closed(*this);
}

std::uint32_t Window::sdl_id() const { return m_sdl ? SDL_GetWindowID(m_sdl) : 0; }

void Window::invalidate() {
    m_full_dirty = true;
    m_dirty_areas.clear();
}

// Marked rectangles that overlap are merged, so no pixel is composed or presented twice; a window
// marked in many places at once is repainted whole.
void Window::invalidate(Rect area) {
    constexpr std::size_t max_areas = 8;
    if (m_full_dirty) return;
    area = area.intersect({0, 0, m_width, m_height});
    if (area.empty()) return;
    for (std::size_t i = 0; i < m_dirty_areas.size();) {
        if (m_dirty_areas[i].intersect(area).empty()) {
            ++i;
            continue;
        }
        area = area.unite(m_dirty_areas[i]);
        m_dirty_areas.erase(m_dirty_areas.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
    }
    m_dirty_areas.push_back(area);
    if (m_dirty_areas.size() > max_areas) invalidate();
}

// Frames are composed straight in the window's own surface while the window is shown: the system
// sees that surface only when it is presented, so each frame still reaches the screen whole. Before
// the window is shown, or where its surface has another pixel format, they go to a buffer of ours.
SDL_Surface* Window::canvas() {
    if (m_sdl) {
        SDL_Surface* screen = SDL_GetWindowSurface(m_sdl);
        if (screen) {
            const Rect on_screen = room(screen);
            lay_out(on_screen.w, on_screen.h);
        }
        const int w = m_width * m_scale, h = m_height * m_scale;
        const bool direct = screen && screen->format->format == SDL_PIXELFORMAT_XRGB8888 && !shrunk();
        if (direct && screen->w == w && screen->h == h) {
            m_buffer.reset();
            m_view.reset();
            return screen;
        }
        // In a larger window (fullscreen) the frame is painted straight into its part of the
        // screen's surface.
        if (direct && m_origin_x + w <= screen->w && m_origin_y + h <= screen->h) {
            auto* corner = static_cast<std::uint8_t*>(screen->pixels) + std::ptrdiff_t{m_origin_y} * screen->pitch +
                           std::ptrdiff_t{m_origin_x} * 4;
            if (!m_view || m_view->pixels != corner || m_view->w != w || m_view->h != h ||
                m_view->pitch != screen->pitch) {
                m_view.reset(
                    SDL_CreateRGBSurfaceWithFormatFrom(corner, w, h, 32, screen->pitch, SDL_PIXELFORMAT_XRGB8888));
                if (!m_view) throw Error(SDL_GetError());
            }
            m_buffer.reset();
            return m_view.get();
        }
    }
    m_view.reset();
    if (m_buffer && (m_buffer->w != m_width * m_scale || m_buffer->h != m_height * m_scale)) m_buffer.reset();
    if (!m_buffer) m_buffer.reset(new_buffer(m_width * m_scale, m_height * m_scale));
    return m_buffer.get();
}

void Window::compose(SDL_Surface* buffer, const Rect& area) {
    // Painting starts at the topmost control that covers the whole area: nothing below it shows.
    auto first = m_controls.end();
    while (first != m_controls.begin()) {
        const Control* control = *(first - 1);
        if (control->visible() && control->covers(area)) break;
        --first;
    }
    const bool covered = first != m_controls.begin();
    if (covered) --first;
    const Rect pixels = scaled(area);
    const SDL_Rect whole{pixels.x, pixels.y, pixels.w, pixels.h};
    SDL_SetClipRect(buffer, &whole);
    // The window's own background, the system's button face, under every control.
    if (!covered) fill(buffer, pixels, {240, 240, 240});
    for (auto it = first; it != m_controls.end(); ++it) {
        const Control* control = *it;
        if (!control->visible()) continue;
        const Rect part = control->bounds().intersect(area);
        if (part.empty()) continue;
        const Rect scaled_part = scaled(part);
        const SDL_Rect clip{scaled_part.x, scaled_part.y, scaled_part.w, scaled_part.h};
        SDL_SetClipRect(buffer, &clip);
        control->paint(buffer);
    }
    SDL_SetClipRect(buffer, nullptr);
}

void Window::present(const std::vector<Rect>& areas, bool whole_surface) {
    if (!m_sdl) return;
    SDL_Surface* screen = SDL_GetWindowSurface(m_sdl);
    if (!screen) return;
    // Only rectangles inside the surface reach the system: X11 ends the program over any other.
    const Rect surface{0, 0, screen->w, screen->h};
    std::vector<SDL_Rect> rects;
    rects.reserve(areas.size() + 1);
    const auto add = [&](const Rect& r) {
        const Rect cut = r.intersect(surface);
        if (!cut.empty()) rects.push_back({cut.x, cut.y, cut.w, cut.h});
    };
    if (m_buffer && shrunk()) {
        // The whole frame, made smaller, each time: smoothing mixes neighbouring pixels, so a
        // part of it alone would not meet the rest at its edges.
        SDL_Rect to{m_origin_x, m_origin_y, m_shown_w, m_shown_h};
        if (m_buffer->format->format == screen->format->format)
            SDL_SoftStretchLinear(m_buffer.get(), nullptr, screen, &to);
        else
            SDL_BlitScaled(m_buffer.get(), nullptr, screen, &to);
        add({m_origin_x, m_origin_y, m_shown_w, m_shown_h});
    } else {
        for (const Rect& a : areas) {
            const Rect p = scaled(a);
            SDL_Rect from{p.x, p.y, p.w, p.h}, to{p.x + m_origin_x, p.y + m_origin_y, p.w, p.h};
            add({to.x, to.y, to.w, to.h});
            if (m_buffer) SDL_BlitSurface(m_buffer.get(), &from, screen, &to);
        }
    }
    if (whole_surface) {
        rects.clear();
        add(surface);
    }
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(m_sdl, rects.data(), static_cast<int>(rects.size()));
}

void Window::repaint() {
    const Rect whole{0, 0, m_width, m_height};
    m_canvas = canvas();
    // Around a frame smaller than the window (in fullscreen) the screen is black.
    SDL_Surface* screen = m_sdl ? SDL_GetWindowSurface(m_sdl) : nullptr;
    const bool margin = screen && (screen->w != m_shown_w || screen->h != m_shown_h);
    if (margin) SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    compose(m_canvas, whole);
    m_full_dirty = false;
    m_dirty_areas.clear();
    // Double buffering: the frame is complete before it reaches the screen in one copy.
    present({whole}, margin);
}

void Window::update() {
    if (!m_full_dirty && m_dirty_areas.empty()) return;
    // A surface other than the one the last frame went to holds none of it: paint everything.
    SDL_Surface* target = canvas();
    if (m_full_dirty || target != m_canvas) {
        repaint();
        return;
    }
    const std::vector<Rect> areas = std::move(m_dirty_areas);
    m_dirty_areas.clear();
    for (const Rect& area : areas) compose(target, area);
    present(areas);
}

Color Window::pixel(int x, int y) const {
    // At a larger scale, the top-left pixel of the point's block.
    const SDL_Surface* buffer = m_canvas;
    if (!buffer || x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    x *= m_scale;
    y *= m_scale;
    if (x >= buffer->w || y >= buffer->h) return {};
    const auto* row = static_cast<const std::uint8_t*>(buffer->pixels) + std::ptrdiff_t{y} * buffer->pitch;
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

void Window::set_hovered(Control* control) {
    if (control == m_hovered) return;
    // The control left behind hears of it even if it has been hidden or disabled meanwhile. Its
    // handler may end the window, or take the control off it.
    Control* old = m_hovered;
    m_hovered = control;
    if (old) fire<Control&>(old->on_mouse_leave, *old);
}

void Window::request_close() {
    if (on_close_request)
        on_close_request();
    else
        close();
}

void Window::handle_pointer(const Event& event) {
    const int x = client_x(event.x), y = client_y(event.y);
    Control* target = hit_test(x, y);
    switch (event.type) {
    case Event::Type::pointer_move:
        set_hovered(target);
        if (target) {
            const Rect b = target->bounds();
            fire<Control&, int, int>(target->on_mouse_move, *target, x - b.x, y - b.y);
        }
        break;
    case Event::Type::pointer_down:
        if (event.button == 1) m_pressed = target;
        break;
    case Event::Type::pointer_up:
        if (event.button == 1) {
            // A click is a press and a release over the same control.
            const bool click = target && target == m_pressed;
            m_pressed = nullptr;
            if (click) fire<Control&>(target->on_click, *target);
        }
        break;
    default: break;
    }
}

void Window::handle_key(const Event& event) {
    // F11 and Alt+Enter switch to fullscreen and back (a key held down switches once).
    if (event.key == "F11" || (event.alt && (event.key == "Return" || event.key == "Keypad Enter"))) {
        if (!event.repeat) set_fullscreen(!fullscreen());
        return;
    }
    // Esc leaves fullscreen.
    if (event.key == "Escape" && fullscreen()) {
        set_fullscreen(false);
        return;
    }
    // A key held with Ctrl or Alt is a shortcut, not typing: it types no character.
    if (event.ctrl || event.alt) return;
    if (event.text.empty()) {
        fire<const Event&>(on_key, event);
        return;
    }
    // Text of several characters (from an input method) comes one character at a time.
    for (std::size_t at = 0; at < event.text.size();) {
        std::size_t length = 1;
        while (at + length < event.text.size() && (static_cast<unsigned char>(event.text[at + length]) & 0xC0) == 0x80)
            ++length;
        Event one = event;
        one.text = event.text.substr(at, length);
        if (event.key == event.text) one.key = one.text;  // text that came without its key
        fire<const Event&>(on_key, one);
        at += length;
    }
}

void Window::handle_event(const Event& event) {
    switch (event.type) {
    case Event::Type::pointer_move:
    case Event::Type::pointer_down:
    case Event::Type::pointer_up: handle_pointer(event); break;
    case Event::Type::pointer_leave: set_hovered(nullptr); break;
    case Event::Type::key: handle_key(event); break;
    case Event::Type::wheel:
        if (event.value != 0) fire<const Event&>(on_wheel, event);
        break;
    case Event::Type::controller_button:
    case Event::Type::controller_axis: fire<const Event&>(on_controller, event); break;
    case Event::Type::close:
    case Event::Type::quit: request_close(); break;
    case Event::Type::exposed:
        // The window may have another size than the system last said: a window grown shows only
        // as uncovered.
        m_actual_known = false;
        invalidate();
        break;
    default: break;
    }
}

}  // namespace gui

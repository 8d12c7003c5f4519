// The one top-level window: fixed size, centred, double-buffered, and an ordered list of controls.
#include "gui/window.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "gui/application.h"
#include "gui/error.h"
#include "gui/text.h"
#include "gui/x11.h"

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
    : m_caption(std::move(caption)), m_width(client_width), m_height(client_height) {}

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
    m_sdl = SDL_CreateWindow(to_utf8(m_caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_width,
                             m_height, SDL_WINDOW_HIDDEN);
    if (!m_sdl) throw Error(SDL_GetError());
    if (!m_icon.empty()) SDL_SetWindowIcon(m_sdl, m_icon.surface());
    // The window manager reads the frame asked for as the window first appears.
    ask_fixed_size_frame(m_sdl);
    SDL_ShowWindow(m_sdl);
    invalidate();
}

void Window::close() {
    if (m_sdl) {
        // The last frame outlives the window's surface, for pixel() and for the next show().
        // Without the memory for it, it is lost: the next show() paints everything anyway.
        if (!m_buffer && m_canvas) m_buffer.reset(SDL_ConvertSurfaceFormat(m_canvas, SDL_PIXELFORMAT_XRGB8888, 0));
        m_canvas = m_buffer.get();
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
        if (screen && screen->format->format == SDL_PIXELFORMAT_XRGB8888 && screen->w == m_width &&
            screen->h == m_height) {
            m_buffer.reset();
            return screen;
        }
    }
    if (!m_buffer) m_buffer.reset(new_buffer(m_width, m_height));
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
    const SDL_Rect whole{area.x, area.y, area.w, area.h};
    SDL_SetClipRect(buffer, &whole);
    // The window's own background, the system's button face, under every control.
    if (!covered) fill(buffer, area, {240, 240, 240});
    for (auto it = first; it != m_controls.end(); ++it) {
        const Control* control = *it;
        if (!control->visible()) continue;
        const Rect part = control->bounds().intersect(area);
        if (part.empty()) continue;
        const SDL_Rect clip{part.x, part.y, part.w, part.h};
        SDL_SetClipRect(buffer, &clip);
        control->paint(buffer);
    }
    SDL_SetClipRect(buffer, nullptr);
}

void Window::present(const std::vector<Rect>& areas) {
    if (!m_sdl) return;
    SDL_Surface* screen = SDL_GetWindowSurface(m_sdl);
    if (!screen) return;
    std::vector<SDL_Rect> rects;
    rects.reserve(areas.size());
    for (const Rect& a : areas) {
        SDL_Rect from{a.x, a.y, a.w, a.h}, to = from;
        if (m_buffer) SDL_BlitSurface(m_buffer.get(), &from, screen, &to);
        rects.push_back({a.x, a.y, a.w, a.h});
    }
    SDL_UpdateWindowSurfaceRects(m_sdl, rects.data(), static_cast<int>(rects.size()));
}

void Window::repaint() {
    const Rect whole{0, 0, m_width, m_height};
    m_canvas = canvas();
    compose(m_canvas, whole);
    m_full_dirty = false;
    m_dirty_areas.clear();
    // Double buffering: the frame is complete before it reaches the screen in one copy.
    present({whole});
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
    const SDL_Surface* buffer = m_canvas;
    if (!buffer || x < 0 || y < 0 || x >= buffer->w || y >= buffer->h) return {};
    const auto* row = static_cast<const std::uint8_t*>(buffer->pixels) + std::ptrdiff_t{y} * buffer->pitch;
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

void Window::set_hovered(Control* control) {
    if (control == m_hovered) return;
    // The control left behind hears of it even if it has been hidden or disabled meanwhile; then
    // the one entered. Either handler may end the window, or take the control off it.
    Control* old = m_hovered;
    m_hovered = control;
    if (old) fire<Control&>(old->on_mouse_leave, *old);
    if (control && m_hovered == control) fire<Control&>(control->on_mouse_enter, *control);
}

void Window::handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        const int x = event.motion.x, y = event.motion.y;
        Control* target = hit_test(x, y);
        set_hovered(target);
        if (target) {
            const Rect b = target->bounds();
            fire<Control&, int, int>(target->on_mouse_move, *target, x - b.x, y - b.y);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) m_pressed = hit_test(event.button.x, event.button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            // A click is a press and a release over the same control.
            Control* target = hit_test(event.button.x, event.button.y);
            const bool click = target && target == m_pressed;
            m_pressed = nullptr;
            if (click) fire<Control&>(target->on_click, *target);
        }
        break;
    case SDL_TEXTINPUT:
        // Typed characters arrive as text, so a keypad digit with Num Lock counts as its digit.
        // A key held with Ctrl or Alt is a shortcut, not typing: it types no character.
        if (m_key_mods & (KMOD_CTRL | KMOD_ALT)) break;
        for (const char* p = event.text.text; *p; ++p) {
            if (static_cast<unsigned char>(*p) < 0x80) {
                char key = *p;
                fire<char&>(on_key_press, key);
            }
        }
        break;
    case SDL_KEYUP: m_key_mods = event.key.keysym.mod; break;
    case SDL_KEYDOWN:
        // The text of a key follows its key-down, which tells the modifiers held with it.
        m_key_mods = event.key.keysym.mod;
        if (m_key_mods & (KMOD_CTRL | KMOD_ALT)) break;
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
            char key = 13;
            fire<char&>(on_key_press, key);
        }
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: close(); break;
        case SDL_WINDOWEVENT_LEAVE: set_hovered(nullptr); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:  // the system gives the window a new surface
        case SDL_WINDOWEVENT_RESTORED: invalidate(); break;
        default: break;
        }
        break;
    case SDL_QUIT: close(); break;
    default: break;
    }
}

}  // namespace gui

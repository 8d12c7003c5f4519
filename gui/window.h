// The one top-level window: fixed size, centred, double-buffered, and an ordered list of controls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/bitmap.h"
#include "gui/control.h"
#include "gui/event.h"

struct SDL_Window;
struct SDL_Surface;

namespace gui {

class Window {
public:
    Window(std::string caption, int client_width, int client_height);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Controls are owned by the caller and painted bottom (first added) to top (last added).
    void add(Control& control);
    void bring_to_front(Control& control);
    void send_to_back(Control& control);
    // Takes a control off the window (a control leaving as it is destroyed does this itself).
    void remove(Control& control);
    // The topmost shown and enabled control whose rectangle holds the point, or null.
    Control* hit_test(int x, int y) const;
    const std::vector<Control*>& controls() const { return m_controls; }

    void set_icon(const Bitmap& icon);
    const std::string& caption() const { return m_caption; }
    int client_width() const { return m_width; }
    int client_height() const { return m_height; }

    // The window is drawn at an integer scale: the system window is client_width × scale by
    // client_height × scale pixels, and each control paints its game-coordinate rectangle scaled
    // by the same factor. Positions in events, hit-testing and pixel() stay in client coordinates.
    // Set before show(); 1 to max_scale.
    void set_scale(int scale);
    // The factor of the frame being drawn: the one set, or in fullscreen the largest that fits.
    // The frame is laid out on the size the system window really has, whatever was asked for: a
    // window larger than the frame has it centred on black, one smaller takes the largest factor
    // that fits; where even the frame at 1 does not fit, it is drawn at 1 and shown whole, smoothly
    // made smaller to fit, clicks taken back to client coordinates.
    int scale() const { return m_scale; }
    // Fullscreen on the desktop's own resolution: the frame at the largest integer scale that
    // fits the screen, centred on black. Leaving it gives back the window at its own scale.
    void set_fullscreen(bool fullscreen);
    // Where the system shows the window full screen itself (a browser's page), as it does now.
    bool fullscreen() const;

    // A key pressed without Ctrl or Alt, one character of text at a time: the event tells the
    // character it types ("\r" for Enter, empty for a key that types none) and the key's name.
    std::function<void(const Event& key)> on_key;
    // The mouse wheel turned over the window: the event's `value` notches, above 0 up.
    std::function<void(const Event& wheel)> on_wheel;
    // A game controller's button pressed or stick moved (any pad: they all speak to the main window).
    std::function<void(const Event& pad)> on_controller;
    // The close button, or the program asked to end: the handler decides (the window closes
    // itself when there is none).
    std::function<void()> on_close_request;

    // Creates the system window (hidden until show); frames are then composed in its surface.
    void show();
    bool shown() const { return m_sdl != nullptr; }
    // Closes the window and tells the application, which ends its loop if it was the main window.
    void close();
    // Asks the window to close: its on_close_request, else close().
    void request_close();

    // Marks the whole window, or one rectangle of it, for the next update.
    void invalidate();
    void invalidate(Rect area);
    bool dirty() const { return m_full_dirty || !m_dirty_areas.empty(); }
    // Paints every shown control into the frame being composed and presents it in one step.
    void repaint();
    // Repaints only what was marked: each marked rectangle is composed again from every shown
    // control that overlaps it, bottom to top, so the frame ends exactly as repaint()
    // leaves it; then only those rectangles are presented.
    void update();
    // The colour at a client point of the last frame painted (for tests and screenshots).
    Color pixel(int x, int y) const;

    // Routes one event of this window: pointer, buttons, keys, close, expose.
    void handle_event(const Event& event);
    std::uint32_t sdl_id() const;
    SDL_Window* sdl_window() const { return m_sdl; }

private:
    void set_hovered(Control* control);
    void handle_pointer(const Event& event);
    void handle_key(const Event& event);
    SDL_Surface* canvas();
    void compose(SDL_Surface* buffer, const Rect& area);
    // Presents the areas of the frame; whole_surface presents everything, the margin too.
    void present(const std::vector<Rect>& areas, bool whole_surface = false);
    // A client rectangle in the pixels of the frame (scaled, without the fullscreen margin).
    Rect scaled(const Rect& area) const {
        return {area.x * m_scale, area.y * m_scale, area.w * m_scale, area.h * m_scale};
    }
    // A point of the system window in client coordinates (the scale and the margin taken out).
    int client_x(int x) const;
    int client_y(int y) const;
    // The scale and the place of the frame in a system window of w × h.
    void lay_out(int w, int h);
    // Whether the frame is shown smaller than it is drawn (a window smaller than it at scale 1).
    bool shrunk() const { return m_shown_w != m_width * m_scale || m_shown_h != m_height * m_scale; }
    // The part of the window's surface that is on screen: the surface, cut to the size the
    // system window really has.
    Rect room(const SDL_Surface* screen);

    std::string m_caption;
    int m_width, m_height;
    std::vector<Control*> m_controls;
    SDL_Window* m_sdl = nullptr;
    // Our own buffer, only while frames cannot go straight to the window's surface.
    SurfacePtr m_buffer;
    SDL_Surface* m_canvas = nullptr;  // where the last frame was composed
    // In fullscreen, the frame's part of the window's surface: the controls paint into it as into
    // a window of the frame's size.
    SurfacePtr m_view;
    int m_window_scale = 1;              // the factor set for the window
    int m_scale = 1;                     // the factor of the frame being drawn
    int m_origin_x = 0, m_origin_y = 0;  // the frame's corner in the system window
    int m_shown_w, m_shown_h;            // the frame's size on screen
    // The size of the system window as the system has it, asked again after each change of it.
    std::optional<Rect> m_actual;
    bool m_actual_known = false;
    bool m_fullscreen = false;
    Bitmap m_icon;
    Control* m_hovered = nullptr;
    Control* m_pressed = nullptr;
    bool m_full_dirty = true;
    std::vector<Rect> m_dirty_areas;  // disjoint, inside the window; ignored while m_full_dirty
};

}  // namespace gui

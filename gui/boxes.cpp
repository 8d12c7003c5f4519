// The message box and the error box, drawn by us in a window of their own with the game's face.
#include "gui/boxes.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "gui/application.h"
#include "gui/error.h"
#include "gui/event.h"
#include "gui/news.h"
#include "gui/text.h"
#include "gui/watch.h"
#include "gui/window.h"
#include "platform/signals.h"
#include "platform/window.h"

namespace gui {

namespace {

constexpr int margin = 24;      // left and right of the contents
constexpr int top_margin = 26;  // above and below the text
constexpr int icon_size = 32;
constexpr int icon_gap = 12;     // between the icon and the text
constexpr int band_height = 42;  // the grey band holding the button
constexpr int button_w = 75, button_h = 23;
constexpr int min_width = 180;
constexpr int min_text_w = 32;  // however narrow the screen, a few characters a line
// The caption in the title bar, as window managers draw it: in a bold sans-serif face of 8 to
// 10 points (about 11 to 14 pixels), beside the window's icon and up to three buttons (iconify,
// maximise, close) with the spaces around them. It is measured in the box's face made bold, at
// the larger of those sizes.
constexpr int title_face_height = 15;
constexpr int title_room = 112;
constexpr SDL_Color black{0, 0, 0, 255};
constexpr const char* ellipsis = "\xE2\x80\xA6";

// The stop icon: a red disc with a white cross, sampled 4 × 4 per pixel for smooth edges, of
// icon_size × n pixels.
SDL_Surface* stop_icon(int n) {
    const int size = icon_size * n;
    SDL_Surface* icon(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!icon) return nullptr;
    const double c = size / 2.0, radius = c - n, arm = radius * 0.45, half_stroke = 1.9 * n;
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < size; ++x) {
            int disc = 0, cross = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const double dx = x + (sx + 0.5) / 4 - c, dy = y + (sy + 0.5) / 4 - c;
                    if (dx * dx + dy * dy > radius * radius) continue;
                    ++disc;
                    const bool inside_arms = std::abs(dx) <= arm && std::abs(dy) <= arm;
                    if (inside_arms &&
                        (std::abs(dx - dy) <= half_stroke * M_SQRT2 || std::abs(dx + dy) <= half_stroke * M_SQRT2))
                        ++cross;
                }
            }
            const int alpha = disc * 255 / 16;
            const int white = disc ? cross * 255 / disc : 0;
            const int r = 0xD0 + (255 - 0xD0) * white / 255, g = 0x20 + (255 - 0x20) * white / 255,
                      b = 0x20 + (255 - 0x20) * white / 255;
            row[x] = std::uint32_t(alpha) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
        }
    }
    return icon;
}

std::vector<std::string> box_lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

// The length in bytes of the first `count` characters of a UTF-8 text.
std::size_t utf8_prefix(std::string_view text, int count) {
    std::size_t i = 0;
    for (; i < text.size() && count > 0; --count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

int text_width(TTF_Font* font, const std::string& utf8) {
    int w = 0;
    if (!utf8.empty() && TTF_SizeUTF8(font, utf8.c_str(), &w, nullptr) != 0) w = 0;
    return w;
}

// The width the window manager's title bar needs for `caption` (UTF-8) at scale n.
int caption_need(const Font& font, const std::string& caption, int n) {
    TTF_Font* title = Font::open(font.families(), title_face_height * n)->ttf();
    const int style = TTF_GetFontStyle(title);
    TTF_SetFontStyle(title, style | TTF_STYLE_BOLD);
    const int w = text_width(title, caption);
    TTF_SetFontStyle(title, style);
    return w + title_room * n;
}

}  // namespace

Box::Box(BoxKind kind, const std::string& caption, const std::string& text, const Font& font, int max_width,
         int max_height, int scale, bool keep_last_line)
    : m_font(font), m_scale(scale) {
    const int n = scale;
    TTF_Font* ttf = font.ttf();
    if (kind == BoxKind::error) m_icon.reset(stop_icon(n));
    m_text_x = margin * n + (m_icon ? icon_size * n + icon_gap * n : 0);
    max_width = std::max({max_width, m_text_x + min_text_w * n + margin * n, button_w * n + 2 * margin * n});
    const int max_text_w = max_width - m_text_x - margin * n;
    const int line_skip = std::max(font.line_skip(), 1);
    const auto max_lines =
        static_cast<std::size_t>(std::max((max_height - 2 * top_margin * n - band_height * n) / line_skip, 1));

    auto utf8_of = [](const std::string& line) {
        std::string utf8 = to_utf8(line);
        std::erase(utf8, '\0');
        return utf8;
    };
    std::vector<std::string> lines = box_lines(text);
    // The last line kept is laid out first, leaving at least one line to the rest.
    std::vector<std::string> last;
    if (keep_last_line && lines.size() > 1 && max_lines > 1) {
        if (!wrap(utf8_of(lines.back()), max_text_w, max_lines - 1)) cut_last(max_text_w);
        last = std::move(m_text);
        m_text.clear();
        lines.pop_back();
    }
    bool whole = true;
    for (const std::string& line : lines)
        if (!(whole = wrap(utf8_of(line), max_text_w, max_lines - last.size()))) break;
    if (!whole) cut_last(max_text_w);
    m_text.insert(m_text.end(), last.begin(), last.end());

    int text_w = 0;
    for (const std::string& line : m_text) {
        m_lines.emplace_back(line.empty() ? nullptr : TTF_RenderUTF8_Blended(ttf, line.c_str(), black));
        if (m_lines.back()) text_w = std::max(text_w, m_lines.back()->w);
    }
    m_ok.reset(TTF_RenderUTF8_Blended(ttf, "OK", black));

    const int text_h = static_cast<int>(m_text.size()) * line_skip;
    const int content_h = std::max(text_h, m_icon ? icon_size * n : 0);
    m_text_y = top_margin * n + (content_h - text_h) / 2;
    m_icon_y = top_margin * n + (content_h - icon_size * n) / 2;
    m_width = std::min(
        std::max({m_text_x + text_w + margin * n, min_width * n, caption_need(font, to_utf8(caption), n)}), max_width);
    m_height = content_h + 2 * top_margin * n + band_height * n;
    m_button = {m_width - margin * n / 2 - button_w * n,
                m_height - band_height * n + (band_height * n - button_h * n) / 2, button_w * n, button_h * n};
}

Box::~Box() = default;

// Breaks one line of text into lines no wider than max_text_w, as many characters to each as fit
// (a character wider than the whole line still gets one of its own). False if the box already
// holds max_lines lines and text is left over.
bool Box::wrap(const std::string& utf8, int max_text_w, std::size_t max_lines) {
    std::string_view rest = utf8;
    do {
        if (m_text.size() == max_lines) return false;
        // Only as many characters are measured as there are pixels: none is narrower than one.
        const std::string piece(rest.substr(0, utf8_prefix(rest, max_text_w)));
        int extent = 0, count = 0;
        if (TTF_MeasureUTF8(m_font.ttf(), piece.c_str(), max_text_w, &extent, &count) != 0) count = 1;
        const std::size_t n = utf8_prefix(rest, std::max(count, 1));
        m_text.emplace_back(rest.substr(0, n));
        rest.remove_prefix(n);
    } while (!rest.empty());
    return true;
}

// Ends the last line with "…", taking off as many characters as that needs.
void Box::cut_last(int max_text_w) {
    std::string& last = m_text.back();
    while (!last.empty() && text_width(m_font.ttf(), last + ellipsis) > max_text_w) {
        std::size_t end = last.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(last[end]) & 0xC0) == 0x80) --end;
        last.erase(end);
    }
    last += ellipsis;
    m_cut = true;
}

void Box::draw(SDL_Surface* target, bool pressed) const {
    const int n = m_scale;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 255, 255, 255));
    SDL_Rect band{0, m_height - band_height * n, m_width, band_height * n};
    SDL_FillRect(target, &band, SDL_MapRGB(target->format, 240, 240, 240));
    if (m_icon) {
        SDL_Rect at{margin * n, m_icon_y, icon_size * n, icon_size * n};
        SDL_BlitSurface(m_icon.get(), nullptr, target, &at);
    }
    int y = m_text_y;
    for (const SurfacePtr& line : m_lines) {
        if (line) {
            SDL_Rect at{m_text_x, y, line->w, line->h};
            SDL_BlitSurface(line.get(), nullptr, target, &at);
        }
        y += m_font.line_skip();
    }
    // The default button: a blue frame around a grey face, lighter blue while held down.
    const SDL_Rect button{m_button.x, m_button.y, m_button.w, m_button.h};
    SDL_FillRect(target, &button, SDL_MapRGB(target->format, 0, 120, 215));
    SDL_Rect face{button.x + n, button.y + n, button.w - 2 * n, button.h - 2 * n};
    SDL_FillRect(target, &face,
                 pressed ? SDL_MapRGB(target->format, 204, 228, 247) : SDL_MapRGB(target->format, 225, 225, 225));
    if (m_ok) {
        SDL_Rect at{button.x + (button.w - m_ok->w) / 2, button.y + (button.h - m_ok->h) / 2, m_ok->w, m_ok->h};
        SDL_BlitSurface(m_ok.get(), nullptr, target, &at);
    }
}

namespace {

void present(SDL_Window* window, const Box& box, bool pressed) {
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
        box.draw(surface, pressed);
        SDL_UpdateWindowSurface(window);
    }
}

// The work area of the display the game window is on: the screen without panels and docks, as
// the window manager tells it (_NET_WORKAREA under X11).
SDL_Rect work_area(SDL_Window* owner) {
    const int display = owner ? std::max(SDL_GetWindowDisplayIndex(owner), 0) : 0;
    SDL_Rect area{0, 0, 640, 480};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0) SDL_GetDisplayBounds(display, &area);
    return area;
}

// Until the window manager tells the box's own frame, the game window's is the likeliest; a game
// window in fullscreen has none, and tells nothing.
platform::FrameExtents likely_frame(SDL_Window* owner) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (owner && SDL_GetWindowBordersSize(owner, &top, &left, &bottom, &right) == 0) return {left, right, top, bottom};
    return {};
}

// The part of the work area a box may take inside its frame.
SDL_Rect inside_frame(const SDL_Rect& area, const platform::FrameExtents& frame) {
    return {area.x + frame.left, area.y + frame.top, std::max(area.w - frame.left - frame.right, 1),
            std::max(area.h - frame.top - frame.bottom, 1)};
}

// Centred on the game window (on the screen without one), then moved wholly into the area.
SDL_Point box_position(SDL_Window* owner, const SDL_Rect& area, int w, int h) {
    SDL_Rect around = area;
    if (owner) {
        SDL_GetWindowPosition(owner, &around.x, &around.y);
        SDL_GetWindowSize(owner, &around.w, &around.h);
    }
    const int x = around.x + (around.w - w) / 2, y = around.y + (around.h - h) / 2;
    return {std::max(area.x, std::min(x, area.x + area.w - w)), std::max(area.y, std::min(y, area.y + area.h - h))};
}

}  // namespace

// The game window shows what it is now under a box: what its handler changed before the box
// came up, and whatever a box uncovers. A repaint that fails here is left for after the box, whose
// loop must not open a box of its own.
void Application::refresh_main() {
    if (!m_main || !m_main->shown() || !m_main->dirty()) return;
    try {
        m_main->update();
    } catch (const FatalError& e) {
        fail(e.what());
    } catch (const std::exception&) {
    }
}

namespace {

// The box's own loop, until it is dismissed (OK, Enter, Space, Escape or its close button) or the
// program is to end (quitting, or closing the game window): whether it is the latter.
bool run_box(SDL_Window* window, const Box& box, std::uint32_t main_id, const std::function<void()>& refresh,
             Window* main) {
    const std::uint32_t id = SDL_GetWindowID(window);
    bool pressed = false, done = false, quit = false;
    present(window, box, pressed);
    Event event;
    bool news = false;  // news came: handed on to the main loop once the box is closed
    while (!done && wait_event(event, -1, platform::connection_fd(window))) {
        const bool mine = event.window == id;
        switch (event.type) {
        case Event::Type::news: news = true; break;
        case Event::Type::file_saved:
            // A file saved ends the box as its button would, and is handed on to the main loop.
            FileWatch::requeue(event.source);
            done = true;
            break;
        case Event::Type::quit: done = quit = true; break;
        case Event::Type::close:
            if (mine)
                done = true;
            else if (main_id && event.window == main_id)
                done = quit = true;
            break;
        case Event::Type::exposed:
            if (mine)
                present(window, box, pressed);
            else if (main_id && event.window == main_id)
                main->handle_event(event);  // repainted, on the size it has now
            break;
        case Event::Type::pointer_down:
            if (mine && event.button == 1 && box.on_button(event.x, event.y)) {
                pressed = true;
                present(window, box, pressed);
            }
            break;
        case Event::Type::pointer_up:
            if (mine && event.button == 1 && pressed) {
                pressed = false;
                done = box.on_button(event.x, event.y);
                present(window, box, pressed);
            }
            break;
        case Event::Type::key:
            done = mine && (event.key == "Return" || event.key == "Keypad Enter" || event.key == "Space" ||
                            event.key == "Escape");
            break;
        case Event::Type::controller_button: done = event.button_name == "A"; break;
        default: break;
        }
        if (!quit) refresh();
    }
    if (news) requeue_news();
    return quit;
}

// A box laid out for the work area of the display the game window is on, inside the frame the
// window manager gives it.
struct BoxLayout {
    BoxKind kind;
    const std::string& title;
    const std::string& text;
    bool keep_last_line = false;
    SDL_Window* owner = nullptr;
    int scale = 1;  // a box over the game window is drawn at the window's scale
    SDL_Rect work{}, area{};
    platform::FrameExtents frame{};
    std::shared_ptr<Font> font{};
    std::unique_ptr<Box> box{};

    // The box with its frame fits the work area: it is laid out no larger than what is left inside.
    void lay_out() {
        area = inside_frame(work, frame);
        box = std::make_unique<Box>(kind, title, text, *font, area.w, area.h, scale, keep_last_line);
    }
};

// The box's window, shown, a dialog of the game window and placed on it; null when it cannot be made.
SDL_Window* open_box_window(BoxLayout& b) {
    SDL_Point at = box_position(b.owner, b.area, b.box->width(), b.box->height());
    SDL_Window* window = SDL_CreateWindow(to_utf8(b.title).c_str(), at.x, at.y, b.box->width(), b.box->height(),
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
    if (!window) return nullptr;
    if (b.owner) {
        SDL_SetWindowModalFor(window, b.owner);
        platform::make_dialog(window, b.owner);
    }
    // The window manager tells the frame it will give the box, as a dialog, before it is shown.
    if (const auto told = platform::frame_extents(window); told && *told != b.frame) {
        b.frame = *told;
        try {
            b.lay_out();
        } catch (const std::exception&) {
        }
        SDL_SetWindowSize(window, b.box->width(), b.box->height());
        at = box_position(b.owner, b.area, b.box->width(), b.box->height());
        SDL_SetWindowPosition(window, at.x, at.y);
    }
    if (b.box->cut()) print_error(b.text);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    return window;
}

}  // namespace

// The modal loop: while a box is up the game window takes no input (its input events are
// dropped, never queued) but still repaints when uncovered. Nothing here throws: a box that cannot
// be shown leaves its text on the terminal.
void Application::present_box(BoxKind kind, const std::string& text, bool keep_last_line) {
    if (box_opened) box_opened(kind, text);
    if (box_presenter) {
        box_presenter(kind, m_title, text);
        return;
    }
    if (m_failed) return;
    BoxLayout b{kind, m_title, text, keep_last_line};
    try {
        initialize();
        b.owner = m_main && m_main->shown() ? m_main->sdl_window() : nullptr;
        b.scale = b.owner ? m_main->scale() : 1;
        b.work = work_area(b.owner);
        b.frame = likely_frame(b.owner);
        b.font = Font::open(m_box_families, m_box_height * b.scale);
        b.lay_out();
    } catch (const std::exception& e) {
        // Without a face (or a display) no box can be drawn, nor any text of the game.
        print_error(text);
        fail(e.what());
        return;
    }
    // A quit that came while the handler ran (a stop signal, the game window closed) does not wait
    // behind a box, which would only flash up before the loop below took the quit.
    SDL_PumpEvents();
    if (platform::stop_signalled() || SDL_HasEvent(SDL_QUIT)) {
        if (m_main) m_main->close();
        terminate();
        return;
    }
    refresh_main();
    // Where the system's own box is the game's (Windows, the browser's page), it is shown instead.
    if (platform::show_system_box(kind == BoxKind::error ? platform::SystemBox::error : platform::SystemBox::message,
                                  to_utf8(m_title), to_utf8(text), b.owner)) {
        SDL_PumpEvents();
        if (platform::stop_signalled() || SDL_HasEvent(SDL_QUIT)) {
            if (m_main) m_main->close();
            terminate();
        }
        return;
    }
    SDL_Window* window = open_box_window(b);
    if (!window) {
        print_error(text);
        return;
    }
    const bool quit = run_box(
        window, *b.box, b.owner ? SDL_GetWindowID(b.owner) : 0, [this] { refresh_main(); }, m_main);
    SDL_DestroyWindow(window);
    if (quit) {
        if (m_main) m_main->close();
        terminate();
    } else if (b.owner && m_main && m_main->sdl_window() == b.owner) {
        // Without a window manager the keyboard would stay with the box just closed, that is
        // with no window at all, until the next click.
        SDL_RaiseWindow(b.owner);
        SDL_SetWindowInputFocus(b.owner);
    }
}

}  // namespace gui

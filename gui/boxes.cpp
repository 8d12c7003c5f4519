// The message box and the error box, drawn by us in a window of their own with the game's face.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gui/application.h"
#include "gui/text.h"
#include "gui/window.h"

namespace gui {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

constexpr int margin = 24;      // left and right of the contents
constexpr int top_margin = 26;  // above and below the text
constexpr int icon_size = 32;
constexpr int icon_gap = 12;     // between the icon and the text
constexpr int band_height = 42;  // the grey band holding the button
constexpr int button_w = 75, button_h = 23;

// The stop icon: a red disc with a white cross, sampled 4 × 4 per pixel for smooth edges.
SurfacePtr stop_icon() {
    SurfacePtr icon(SDL_CreateRGBSurfaceWithFormat(0, icon_size, icon_size, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!icon) return nullptr;
    const double c = icon_size / 2.0, radius = c - 1, arm = radius * 0.45, half_stroke = 1.9;
    for (int y = 0; y < icon_size; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < icon_size; ++x) {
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

class Box {
public:
    Box(BoxKind kind, const std::string& text, const Font& font) : m_font(font) {
        if (kind == BoxKind::error) m_icon = stop_icon();
        for (const std::string& line : box_lines(text)) {
            const std::string utf8 = to_utf8(line);
            m_lines.emplace_back(
                utf8.empty() ? nullptr : TTF_RenderUTF8_Blended(font.ttf(), utf8.c_str(), SDL_Color{0, 0, 0, 255}));
        }
        m_ok.reset(TTF_RenderUTF8_Blended(font.ttf(), "OK", SDL_Color{0, 0, 0, 255}));
        int text_w = 0;
        for (const SurfacePtr& line : m_lines) text_w = std::max(text_w, line ? line->w : 0);
        const int text_h = static_cast<int>(m_lines.size()) * font.line_skip();
        m_text_x = margin + (m_icon ? icon_size + icon_gap : 0);
        const int content_h = std::max(text_h, m_icon ? icon_size : 0);
        m_text_y = top_margin + (content_h - text_h) / 2;
        m_icon_y = top_margin + (content_h - icon_size) / 2;
        m_width = std::max({m_text_x + text_w + margin, button_w + 2 * margin, 180});
        m_height = content_h + 2 * top_margin + band_height;
        m_button = {m_width - margin / 2 - button_w, m_height - band_height + (band_height - button_h) / 2, button_w,
                    button_h};
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool on_button(int x, int y) const {
        const SDL_Point p{x, y};
        return SDL_PointInRect(&p, &m_button);
    }

    void draw(SDL_Surface* target, bool pressed) const {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 255, 255, 255));
        SDL_Rect band{0, m_height - band_height, m_width, band_height};
        SDL_FillRect(target, &band, SDL_MapRGB(target->format, 240, 240, 240));
        if (m_icon) {
            SDL_Rect at{margin, m_icon_y, icon_size, icon_size};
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
        SDL_FillRect(target, &m_button, SDL_MapRGB(target->format, 0, 120, 215));
        SDL_Rect face{m_button.x + 1, m_button.y + 1, m_button.w - 2, m_button.h - 2};
        SDL_FillRect(target, &face,
                     pressed ? SDL_MapRGB(target->format, 204, 228, 247) : SDL_MapRGB(target->format, 225, 225, 225));
        if (m_ok) {
            SDL_Rect at{m_button.x + (m_button.w - m_ok->w) / 2, m_button.y + (m_button.h - m_ok->h) / 2, m_ok->w,
                        m_ok->h};
            SDL_BlitSurface(m_ok.get(), nullptr, target, &at);
        }
    }

private:
    const Font& m_font;
    SurfacePtr m_icon;
    SurfacePtr m_ok;
    std::vector<SurfacePtr> m_lines;
    int m_text_x = 0, m_text_y = 0, m_icon_y = 0, m_width = 0, m_height = 0;
    SDL_Rect m_button{};
};

void present(SDL_Window* window, const Box& box, bool pressed) {
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
        box.draw(surface, pressed);
        SDL_UpdateWindowSurface(window);
    }
}

}  // namespace

// The modal loop: while a box is up the game window takes no input (its input events are
// dropped, never queued) but still repaints when uncovered. OK, Enter, Space, Escape or the
// box's close button dismiss it; quitting, or closing the game window, dismisses it and ends
// the program.
void Application::present_box(BoxKind kind, const std::string& text) {
    if (box_presenter) {
        box_presenter(kind, m_title, text);
        return;
    }
    initialize();
    std::shared_ptr<Font> font;
    try {
        const std::vector<std::string> defaults{"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"};
        font = Font::open(m_box_families.empty() ? defaults : m_box_families, m_box_height);
    } catch (const std::exception&) {
        // Without a Japanese face, the system's own box is better than none.
        SDL_ShowSimpleMessageBox(kind == BoxKind::error ? SDL_MESSAGEBOX_ERROR : 0, to_utf8(m_title).c_str(),
                                 to_utf8(text).c_str(), nullptr);
        return;
    }
    const Box box(kind, text, *font);
    SDL_Window* window = SDL_CreateWindow(to_utf8(m_title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          box.width(), box.height(), SDL_WINDOW_SHOWN | SDL_WINDOW_SKIP_TASKBAR);
    if (!window) return;
    if (m_main && m_main->sdl_window()) SDL_SetWindowModalFor(window, m_main->sdl_window());
    SDL_RaiseWindow(window);
    const std::uint32_t id = SDL_GetWindowID(window);
    const std::uint32_t main_id = m_main ? m_main->sdl_id() : 0;

    bool pressed = false, done = false, quit = false;
    present(window, box, pressed);
    SDL_Event event;
    while (!done && SDL_WaitEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT: done = quit = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == id) {
                if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    done = true;
                else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                    present(window, box, pressed);
            } else if (main_id && event.window.windowID == main_id) {
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    done = quit = true;
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED && m_main) {
                    m_main->invalidate();
                    m_main->repaint();
                }
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT &&
                box.on_button(event.button.x, event.button.y)) {
                pressed = true;
                present(window, box, pressed);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT && pressed) {
                pressed = false;
                done = box.on_button(event.button.x, event.button.y);
                present(window, box, pressed);
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.windowID == id) {
                const SDL_Keycode key = event.key.keysym.sym;
                done = key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
            }
            break;
        default: break;
        }
    }
    SDL_DestroyWindow(window);
    if (quit) {
        if (m_main) m_main->close();
        terminate();
    }
}

}  // namespace gui

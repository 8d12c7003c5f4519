// A label: opaque or transparent, multi-line Shift-JIS text with "&" mnemonics, clipped.
#include "gui/label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gui {

namespace {

// CR LF, a lone CR and a lone LF each end a line; a break at the very end opens no new line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size() || lines.empty()) lines.push_back(text.substr(start));
    return lines;
}

struct Shown {
    std::string text;                           // what is drawn, mnemonic marks taken out
    std::size_t underline = std::string::npos;  // byte offset of the underlined character
    std::size_t underline_size = 0;
};

// "&&" is one "&"; "&x" underlines x (the last such mark of a line wins); a lone "&" at the end
// of a line stays as it is. "&", CR and LF are below every trail byte, so a byte scan is safe
// once double-byte characters are stepped over whole.
Shown strip_mnemonics(const std::string& line) {
    Shown shown;
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '&' && i + 1 < line.size()) {
            if (line[i + 1] == '&') {
                shown.text += '&';
                i += 2;
                continue;
            }
            shown.underline = shown.text.size();
            ++i;
            continue;
        }
        const std::size_t size = is_lead_byte(c) && i + 1 < line.size() ? 2 : 1;
        shown.text.append(line, i, size);
        i += size;
    }
    if (shown.underline < shown.text.size())
        shown.underline_size = is_lead_byte(static_cast<unsigned char>(shown.text[shown.underline])) ? 2 : 1;
    else
        shown.underline = std::string::npos;
    return shown;
}

int text_width(TTF_Font* font, const std::string& sjis_text) {
    int w = 0, h = 0;
    if (sjis_text.empty() || TTF_SizeUTF8(font, to_utf8(sjis_text).c_str(), &w, &h) != 0) return 0;
    return w;
}

SurfacePtr render_line(const Font& font, Color color, const std::string& line) {
    const Shown shown = strip_mnemonics(line);
    const std::string utf8 = to_utf8(shown.text);
    if (utf8.empty()) return nullptr;
    SurfacePtr surface(TTF_RenderUTF8_Blended(font.ttf(), utf8.c_str(), SDL_Color{color.r, color.g, color.b, 255}));
    if (!surface || shown.underline == std::string::npos) return surface;
    const int x = text_width(font.ttf(), shown.text.substr(0, shown.underline));
    const int end = text_width(font.ttf(), shown.text.substr(0, shown.underline + shown.underline_size));
    // The mark sits on the first row below the baseline.
    const int y = std::min(TTF_FontAscent(font.ttf()), surface->h - 1);
    SDL_Rect mark{x, y, std::max(end - x, 1), 1};
    SDL_FillRect(surface.get(), &mark, SDL_MapRGBA(surface->format, color.r, color.g, color.b, 255));
    return surface;
}

}  // namespace

// The caption drawn line by line. Each line keeps its rendered surface while its text stays the
// same, so that a caption change (the message text grows by a letter every few milliseconds)
// re-renders only the line that changed, and a repaint with nothing changed is only blits.
struct Label::Cache {
    struct Line {
        std::string text;
        SurfacePtr surface;
        bool rendered = false;
    };
    std::vector<Line> lines;
    bool stale = true;

    void rebuild(const std::string& caption) {
        std::unordered_multimap<std::string, Line> old;
        for (Line& line : lines) {
            if (line.rendered) old.emplace(line.text, std::move(line));
        }
        lines.clear();
        for (std::string& text : split_lines(caption)) {
            if (auto it = old.find(text); it != old.end()) {
                lines.push_back(std::move(it->second));
                old.erase(it);
            } else {
                lines.push_back({std::move(text), nullptr, false});
            }
        }
        stale = false;
    }
};

Label::Label(std::string name, Rect bounds) : Control(std::move(name), bounds), m_cache(std::make_unique<Cache>()) {}

Label::~Label() = default;

void Label::set_caption(std::string caption) {
    if (caption == m_caption) return;
    const Rect changed = changed_area(m_caption, caption);
    m_caption = std::move(caption);
    m_cache->stale = true;
    invalidate(changed);
}

Rect Label::changed_area(const std::string& old_caption, const std::string& new_caption) const {
    const Rect b = bounds();
    // Until its face is open the label has drawn no text, and its size is not known yet.
    if (!m_font || !m_font->ready()) return b;
    const std::vector<std::string> before = split_lines(old_caption), after = split_lines(new_caption);
    // Centred text moves as a whole when the number of lines changes.
    if (m_vertical_centre && before.size() != after.size()) return b;
    const int skip = m_font->line_skip();
    const int top = b.y + (m_vertical_centre ? (b.h - static_cast<int>(after.size()) * skip) / 2 : 0);
    // A drawn line may reach below its line skip.
    const int band = std::max(skip, TTF_FontHeight(m_font->ttf()));
    Rect area;
    for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        const bool same = i < before.size() && i < after.size() && before[i] == after[i];
        if (!same) area = area.unite({b.x, top + static_cast<int>(i) * skip, b.w, band});
    }
    return area;
}

void Label::set_color(Color color) {
    if (color == m_color) return;
    m_color = color;
    invalidate();
}

void Label::set_transparent(bool transparent) {
    if (transparent == m_transparent) return;
    m_transparent = transparent;
    invalidate();
}

void Label::set_font(std::shared_ptr<Font> font, Color font_color) {
    m_font = std::move(font);
    m_font_color = font_color;
    m_cache->lines.clear();
    m_cache->stale = true;
    invalidate();
}

void Label::set_alignment(Align align) {
    m_align = align;
    invalidate();
}

void Label::set_vertical_centre(bool centre) {
    m_vertical_centre = centre;
    invalidate();
}

bool Label::blank() const { return m_transparent && m_caption.empty(); }

bool Label::covers(const Rect& area) const { return !m_transparent && bounds().intersect(area) == area; }

void Label::paint(SDL_Surface* target) const {
    const Rect b = bounds();
    if (!m_transparent) fill(target, b, m_color);
    if (!m_font || m_caption.empty()) return;
    if (m_cache->stale) m_cache->rebuild(m_caption);

    const int skip = m_font->line_skip();
    const int count = static_cast<int>(m_cache->lines.size());
    int y = b.y;
    if (m_vertical_centre) y += (b.h - count * skip) / 2;
    for (Cache::Line& line : m_cache->lines) {
        // Lines wholly outside the rectangle are never rendered.
        if (y < b.y + b.h && y + skip > b.y) {
            if (!line.rendered) {
                line.surface = render_line(*m_font, m_font_color, line.text);
                line.rendered = true;
            }
            if (line.surface) {
                const int x = m_align == Align::left ? b.x : b.x + b.w - line.surface->w;
                SDL_Rect at{x, y, line.surface->w, line.surface->h};
                SDL_BlitSurface(line.surface.get(), nullptr, target, &at);
            }
        }
        y += skip;
    }
}

}  // namespace gui

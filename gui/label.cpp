// A label: opaque or transparent, multi-line Shift-JIS text with "&" mnemonics, clipped.
#include "gui/label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text.h"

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
        const std::size_t size = base::is_lead(c) && i + 1 < line.size() ? 2 : 1;
        shown.text.append(line, i, size);
        i += size;
    }
    if (shown.underline < shown.text.size())
        shown.underline_size = base::is_lead(static_cast<unsigned char>(shown.text[shown.underline])) ? 2 : 1;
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

// The coverage of one glyph as SDL_ttf draws a text of that one character, kept for the glyphs
// met lately: shaping and rendering a character costs more than the rest of a reveal step.
struct Coverage {
    int w = 0, h = 0;
    std::vector<std::uint8_t> alpha;
};

const Coverage& coverage(TTF_Font* font, std::uint32_t c) {
    static std::map<std::pair<TTF_Font*, std::uint32_t>, Coverage> kept;
    constexpr std::size_t most = 1024;
    const auto key = std::make_pair(font, c);
    if (auto it = kept.find(key); it != kept.end()) return it->second;
    if (kept.size() >= most) kept.clear();
    Coverage& one = kept[key];
    SurfacePtr drawn(TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255}));
    if (!drawn) return one;
    one.w = drawn->w;
    one.h = drawn->h;
    one.alpha.resize(static_cast<std::size_t>(one.w) * one.h);
    for (int y = 0; y < one.h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(drawn->pixels) +
                                                                 std::ptrdiff_t{y} * drawn->pitch);
        for (int x = 0; x < one.w; ++x) one.alpha[static_cast<std::size_t>(y) * one.w + x] = row[x] >> 24;
    }
    return one;
}

// A line drawn glyph by glyph, to the same pixels as SDL_ttf draws the whole line: each glyph
// at the pen position that the advances (and the face's kerning) give it, its coverage put into
// the alpha of a surface of the text colour by "or", as SDL_ttf composes glyphs. Text added at
// the end costs the new glyphs only, and glyphs past the right edge are measured, never drawn,
// so a step of the reveal costs the same on a row of any length. Only the part the label shows
// is held: the surface is no wider than the label.
class GrowingLine {
public:
    GrowingLine(const Font& font, Color color, int clip_width)
        : m_font(font.ttf()), m_color(color), m_clip_width(std::max(clip_width, 1)), m_ascent(TTF_FontAscent(m_font)),
          m_maxy(TTF_FontHeight(m_font)) {}

    int clip_width() const { return m_clip_width; }
    SDL_Surface* surface() const { return m_surface.get(); }

    // Takes the line's bytes, which begin with the bytes taken before, and draws what they add.
    // Returns the part of the surface (in its own coordinates) whose pixels changed.
    Rect extend(const std::string& sjis_text) {
        const std::string added = settle(sjis_text);
        Rect changed;
        bool moved = false;
        for (std::size_t i = 0; i < added.size();) {
            const std::uint32_t c = next_code_point(added, i);
            GlyphBox g;
            if (TTF_GlyphMetrics32(m_font, c, &g.minx, &g.maxx, &g.miny, &g.maxy, &g.advance) != 0) continue;
            int x = m_pen;
            if (m_previous && TTF_GetFontKerning(m_font)) x += TTF_GetFontKerningSizeGlyphs32(m_font, m_previous, c);
            m_previous = c;
            m_pen = x + g.advance;
            const int old_minx = m_minx, old_miny = m_miny, old_maxy = m_maxy;
            m_minx = std::min(m_minx, x + g.minx);
            m_maxx = std::max(m_maxx, x + g.maxx);
            m_miny = std::min(m_miny, m_ascent - g.maxy);
            m_maxy = std::max(m_maxy, m_ascent - g.miny);
            moved |= m_minx != old_minx || m_miny != old_miny || m_maxy != old_maxy;
            // A glyph that starts past the right edge is never seen; it only counts for the size.
            if (-m_minx + x + g.minx >= m_clip_width) continue;
            m_drawn.push_back({c, x, g});
            if (!moved) changed = changed.unite(draw(m_drawn.back()));
        }
        if (moved) {
            // The whole text moved within its surface (a glyph reached left of the start, or above
            // or below every other): everything seen is drawn again.
            reset_pixels();
            for (const Glyph& glyph : m_drawn) draw(glyph);
            changed = {0, 0, m_clip_width, height()};
        }
        resize_view();
        return changed;
    }

private:
    struct GlyphBox {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    };
    struct Glyph {
        std::uint32_t c;
        int x;  // pen position
        GlyphBox box;
    };

    int height() const { return m_maxy - m_miny; }
    int width() const { return std::max(m_maxx, m_pen) - m_minx; }

    // The text not converted yet, in UTF-8, up to the last whole character; a lead byte at the
    // end waits for its trail byte. Characters are stepped over as the converter steps over the
    // whole line: a lead byte whose pair is no character stands alone, for U+FFFD.
    std::string settle(const std::string& text) {
        const std::string_view bytes(text);
        std::string utf8;
        std::size_t run = m_settled;  // the start of bytes that convert as they are
        std::size_t i = m_settled;
        while (i < bytes.size()) {
            if (!base::is_lead(static_cast<unsigned char>(bytes[i]))) {
                ++i;
            } else if (i + 1 == bytes.size()) {
                break;
            } else if (to_utf8(bytes.substr(i, 2)).starts_with("\xEF\xBF\xBD")) {
                // Converted with what follows, such a byte could pair with the next one.
                utf8 += to_utf8(bytes.substr(run, i - run)) + "\xEF\xBF\xBD";
                run = ++i;
            } else {
                i += 2;
            }
        }
        m_settled = i;
        return utf8 + to_utf8(bytes.substr(run, i - run));
    }

    static std::uint32_t next_code_point(const std::string& utf8, std::size_t& i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::uint32_t c = size == 1 ? lead : lead & (0x3F >> (size - 1));
        for (int k = 1; k < size && i + k < utf8.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<std::size_t>(size);
        return c;
    }

    void reset_pixels() {
        m_surface.reset();
        m_pixels.assign(static_cast<std::size_t>(m_clip_width) * height(), rgb());
    }

    std::uint32_t rgb() const { return std::uint32_t{m_color.r} << 16 | std::uint32_t{m_color.g} << 8 | m_color.b; }

    // The surface shows the part of the buffer that the whole line's surface would have.
    void resize_view() {
        if (m_pixels.empty()) reset_pixels();
        const int w = std::min(width(), m_clip_width), h = height();
        if (m_surface && m_surface->w == w && m_surface->h == h) return;
        m_surface.reset();
        if (w <= 0) return;
        m_surface.reset(
            SDL_CreateRGBSurfaceWithFormatFrom(m_pixels.data(), w, h, 32, m_clip_width * 4, SDL_PIXELFORMAT_ARGB8888));
    }

    // Puts one glyph's coverage into the alpha of the buffer, where SDL_ttf puts it in the whole
    // line's surface. The glyph is drawn as SDL_ttf draws a text of that one character, whose
    // surface starts at the glyph's left edge when that lies left of the pen, and at the top of
    // the glyph when it rises above the face's ascent.
    Rect draw(const Glyph& glyph) {
        if (m_pixels.empty()) reset_pixels();
        const Coverage& one = coverage(m_font, glyph.c);
        const int dx = -m_minx + glyph.x - std::max(0, -glyph.box.minx);
        const int dy = -m_miny - std::max(0, glyph.box.maxy - m_ascent);
        const Rect area = Rect{dx, dy, one.w, one.h}.intersect({0, 0, m_clip_width, height()});
        for (int y = area.y; y < area.y + area.h; ++y) {
            const std::uint8_t* src = one.alpha.data() + static_cast<std::size_t>(y - dy) * one.w;
            std::uint32_t* dst = m_pixels.data() + static_cast<std::size_t>(y) * m_clip_width;
            for (int x = area.x; x < area.x + area.w; ++x) dst[x] |= std::uint32_t{src[x - dx]} << 24;
        }
        return area;
    }

    TTF_Font* m_font;
    Color m_color;
    int m_clip_width;
    int m_ascent;
    std::size_t m_settled = 0;  // bytes of the line converted and laid out
    std::uint32_t m_previous = 0;
    int m_pen = 0;
    // The extent of the whole line as SDL_ttf measures it: the pen's start is -m_minx from the
    // surface's left edge, the ascent line -m_miny from its top.
    int m_minx = 0, m_maxx = 0, m_miny = 0, m_maxy;
    std::vector<Glyph> m_drawn;  // the glyphs that start inside the label
    std::vector<std::uint32_t> m_pixels;
    SurfacePtr m_surface;
};

}  // namespace

// The caption drawn line by line. Each line keeps its drawing while its text stays the same, so
// that a repaint with nothing changed is only blits; a line of a left-aligned caption without
// mnemonics grows by the glyphs added at its end (the message text grows by a letter every few
// milliseconds); any other changed line is rendered again whole.
struct Label::Cache {
    struct Line {
        std::string text;
        SurfacePtr surface;
        std::unique_ptr<GrowingLine> growing;
        bool rendered = false;
        SDL_Surface* drawn() const { return growing ? growing->surface() : surface.get(); }
    };
    std::vector<Line> lines;
    bool stale = true;
    int scale = 0;               // the scale the lines are drawn at (0: none yet)
    std::shared_ptr<Font> face;  // the face at that scale, when it is not 1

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
                lines.push_back({std::move(text), nullptr, nullptr, false});
            }
        }
        stale = false;
    }
};

namespace {

bool grows(const std::string& text) { return text.find('&') == std::string::npos; }

}  // namespace

Label::Label(std::string name, Rect bounds) : Control(std::move(name), bounds), m_cache(std::make_unique<Cache>()) {}

Label::~Label() = default;

void Label::set_caption(std::string caption) {
    if (caption == m_caption) return;
    const std::optional<Rect> grown = grow(caption);
    const Rect changed = grown ? *grown : changed_area(m_caption, caption);
    if (!grown) m_cache->stale = true;
    m_caption = std::move(caption);
    invalidate(changed);
}

const Font& Label::face() const {
    const int n = scale();
    if (m_cache->scale != n) {
        m_cache->lines.clear();
        m_cache->stale = true;
        m_cache->scale = n;
        m_cache->face = n == 1 ? nullptr : Font::open(m_font->families(), m_font->pixel_height() * n);
    }
    return n == 1 ? *m_font : *m_cache->face;
}

Rect Label::below(int y) const {
    const Rect b = scaled_bounds();
    return {b.x, y, b.w, b.y + b.h - y};
}

int Label::first_line_top(int count) const {
    const Rect b = scaled_bounds();
    return b.y + (m_vertical_centre ? (b.h - count * face().line_skip()) / 2 : 0);
}

Rect Label::to_client(const Rect& pixels) const {
    const int n = scale();
    if (n == 1 || pixels.empty()) return pixels;
    const auto down = [n](int v) { return v >= 0 ? v / n : -((-v + n - 1) / n); };
    const auto up = [&](int v) { return -down(-v); };
    const int x = down(pixels.x), y = down(pixels.y);
    return {x, y, up(pixels.x + pixels.w) - x, up(pixels.y + pixels.h) - y};
}

std::optional<Rect> Label::grow(const std::string& caption) {
    if (!m_font) return std::nullopt;
    const Font& font = face();
    if (!font.ready() || m_cache->stale || m_align != Align::left) return std::nullopt;
    std::vector<std::string> after = split_lines(caption);
    std::vector<Cache::Line>& lines = m_cache->lines;
    if (after.size() != lines.size()) return std::nullopt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (after[i] != lines[i].text && (!after[i].starts_with(lines[i].text) || !grows(after[i])))
            return std::nullopt;
    }
    const Rect b = scaled_bounds();
    const int skip = font.line_skip();
    const int top = first_line_top(static_cast<int>(lines.size()));
    Rect area;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Cache::Line& line = lines[i];
        if (after[i] == line.text) continue;
        line.text = std::move(after[i]);
        const int y = top + static_cast<int>(i) * skip;
        if (line.rendered && line.growing && line.growing->clip_width() == b.w) {
            const Rect r = line.growing->extend(line.text);
            area = area.unite({b.x + r.x, y + r.y, r.w, r.h});
        } else {
            line.rendered = false;
            line.surface.reset();
            line.growing.reset();
            area = area.unite(below(y));
        }
    }
    return to_client(area);
}

Rect Label::changed_area(const std::string& old_caption, const std::string& new_caption) const {
    // Until its face is open the label has drawn no text, and its size is not known yet.
    if (!m_font || !face().ready()) return bounds();
    const std::vector<std::string> before = split_lines(old_caption), after = split_lines(new_caption);
    // Centred text moves as a whole when the number of lines changes.
    if (m_vertical_centre && before.size() != after.size()) return bounds();
    const Rect b = scaled_bounds();
    const int skip = face().line_skip();
    const int top = b.y + (m_vertical_centre ? (b.h - static_cast<int>(after.size()) * skip) / 2 : 0);
    // A drawn line may reach below its line skip, as far down as its glyphs go: everything from
    // the first line that changed down to the bottom.
    for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        const bool same = i < before.size() && i < after.size() && before[i] == after[i];
        if (!same) return to_client(below(top + static_cast<int>(i) * skip));
    }
    return {};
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
    m_cache->scale = 0;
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
    const Rect b = scaled_bounds();
    if (!m_transparent) fill(target, b, m_color);
    if (!m_font || m_caption.empty()) return;
    const Font& font = face();
    if (m_cache->stale) m_cache->rebuild(m_caption);

    const int skip = font.line_skip();
    const int count = static_cast<int>(m_cache->lines.size());
    int y = b.y;
    if (m_vertical_centre) y += (b.h - count * skip) / 2;
    for (Cache::Line& line : m_cache->lines) {
        // Lines wholly outside the rectangle are never rendered.
        if (y < b.y + b.h && y + skip > b.y) {
            if (line.growing && (m_align != Align::left || line.growing->clip_width() != b.w)) line.rendered = false;
            if (!line.rendered) {
                line.surface.reset();
                line.growing.reset();
                if (m_align == Align::left && grows(line.text)) {
                    line.growing = std::make_unique<GrowingLine>(font, m_font_color, b.w);
                    line.growing->extend(line.text);
                } else {
                    line.surface = render_line(font, m_font_color, line.text);
                }
                line.rendered = true;
            }
            if (SDL_Surface* drawn = line.drawn()) {
                const int x = m_align == Align::left ? b.x : b.x + b.w - drawn->w;
                SDL_Rect at{x, y, drawn->w, drawn->h};
                SDL_BlitSurface(drawn, nullptr, target, &at);
            }
        }
        y += skip;
    }
}

}  // namespace gui

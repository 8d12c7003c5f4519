// The message box and the error box as laid out and drawn, apart from the window that shows them:
// the box on screen, the tests and the fuzz targets all go through this one layout.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/bitmap.h"
#include "gui/control.h"

struct SDL_Surface;

namespace gui {

class Font;

class Box {
public:
    // Lays the box out for `text` (Shift-JIS, lines broken by CR, LF or CR LF) in `font`, no larger
    // than max_width × max_height: lines too long for that width are wrapped, and a text that
    // still has more lines than that height holds is cut after the last that fits, ending in "…".
    // Wide enough for `caption` in the title bar above it. At a scale above 1 every measure of
    // the box is that many times larger (the font is given at its scaled height). With
    // `keep_last_line`, a text of more than one line that must be cut is cut before its last line,
    // which is shown after the "…". Throws what the font throws.
    Box(BoxKind kind, const std::string& caption, const std::string& text, const Font& font, int max_width,
        int max_height, int scale = 1, bool keep_last_line = false);
    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The lines of text as shown, in UTF-8, and whether the text was cut short to fit.
    const std::vector<std::string>& lines() const { return m_text; }
    bool cut() const { return m_cut; }
    bool on_button(int x, int y) const { return m_button.contains(x, y); }

    // Draws the whole box at the top-left corner of `target`, its OK button held down or not.
    void draw(SDL_Surface* target, bool pressed) const;

private:
    bool wrap(const std::string& utf8, int max_text_w, std::size_t max_lines);
    void cut_last(int max_text_w);

    const Font& m_font;
    SurfacePtr m_icon;
    SurfacePtr m_ok;
    std::vector<std::string> m_text;
    std::vector<SurfacePtr> m_lines;
    bool m_cut = false;
    int m_scale = 1;
    int m_text_x = 0, m_text_y = 0, m_icon_y = 0, m_width = 0, m_height = 0;
    Rect m_button;
};

}  // namespace gui

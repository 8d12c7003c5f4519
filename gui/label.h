// A label: opaque or transparent, multi-line Shift-JIS text with "&" mnemonics, clipped.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "gui/bitmap.h"
#include "gui/control.h"
#include "gui/text.h"

namespace gui {

class Label : public Control {
public:
    enum class Align { left, right };

    Label(std::string name, Rect bounds);
    ~Label() override;

    const std::string& caption() const { return m_caption; }
    // CR LF (or a lone CR or LF) starts a new line; nothing wraps. "&" underlines the character
    // after it and "&&" draws one "&".
    void set_caption(std::string caption);
    Color color() const { return m_color; }
    void set_color(Color color);
    void set_transparent(bool transparent);
    void set_font(std::shared_ptr<Font> font, Color font_color);
    void set_alignment(Align align);
    void set_vertical_centre(bool centre);

    void paint(SDL_Surface* target) const override;
    bool covers(const Rect& area) const override;
    bool blank() const override;

private:
    struct Cache;
    // The part of the rectangle where a caption change can change pixels: from the first line
    // that differs down.
    Rect changed_area(const std::string& old_caption, const std::string& new_caption) const;
    // Takes a caption whose lines each equal or extend the drawn ones, drawing only what they
    // add; returns the part of the window that changed, or nothing when the caption needs a
    // drawing of its own.
    std::optional<Rect> grow(const std::string& caption);
    // The face the caption is drawn with: the label's own at scale 1, else the same families at
    // that many times the height. A change of scale drops every line drawn.
    const Font& face() const;
    // Positions in the frame's pixels, at the window's scale.
    int first_line_top(int count) const;
    // The part of the rectangle from y down.
    Rect below(int y) const;
    // A rectangle of the frame's pixels as the part of the window it touches.
    Rect to_client(const Rect& pixels) const;
    std::string m_caption;
    Color m_color;
    bool m_transparent = false;
    std::shared_ptr<Font> m_font;
    Color m_font_color{255, 255, 255};
    Align m_align = Align::left;
    bool m_vertical_centre = false;
    mutable std::unique_ptr<Cache> m_cache;  // the rendered caption, rebuilt when it changes
};

}  // namespace gui

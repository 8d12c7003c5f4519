// A picture control: its picture at natural size from the corner, clipped, optionally keyed.
#pragma once

#include "gui/bitmap.h"
#include "gui/control.h"

namespace gui {

class Picture : public Control {
public:
    using Control::Control;

    const Bitmap& picture() const { return m_picture; }
    // A load that throws leaves the previous picture in place, since the new one is assigned
    // only once decoded.
    void set_picture(Bitmap picture);
    // A bitmap resource as the picture, decoded into the memory of the one it replaces where it
    // can be (see Bitmap::from_dib); one that fails leaves the previous picture in place too.
    void load_dib(std::span<const std::uint8_t> bytes);
    // Pixels of exactly the bottom-left pixel's colour (white for a one-bit picture) stay undrawn.
    void set_transparent(bool transparent);
    // The control takes the size of each picture it is given.
    void set_autosize(bool autosize);

    void paint(SDL_Surface* target) const override;
    bool covers(const Rect& area) const override;
    bool blank() const override;

private:
    Bitmap m_picture;
    // The picture's pixels with its key colour made see-through, built on demand; declared after
    // m_picture, whose pixels it borrows.
    mutable Bitmap m_keyed;
    bool m_transparent = false;
    bool m_autosize = false;
};

}  // namespace gui

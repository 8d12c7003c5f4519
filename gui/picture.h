// A picture control: its picture at natural size from the corner, clipped, optionally keyed.
#pragma once

#include <string>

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
    // A picture file (Bitmap::load_file), unless it is the file this control was last given and
    // the file is unchanged since (the same file, size and modification time): then the picture
    // stays as it is, undecoded and not repainted. Errors as Bitmap::load_file.
    void load_file(const std::string& path);
    // Pixels of exactly the bottom-left pixel's colour (white for a one-bit picture) stay undrawn.
    void set_transparent(bool transparent);
    // The control takes the size of each picture it is given.
    void set_autosize(bool autosize);

    void paint(SDL_Surface* target) const override;
    bool covers(const Rect& area) const override;
    bool blank() const override;

private:
    Bitmap m_picture;
    std::string m_file;      // the file m_picture came from, if it did
    std::string m_file_key;  // what identified that file when it was read
    // The picture's pixels with its key colour made see-through, built on demand; declared after
    // m_picture, whose pixels it borrows.
    mutable Bitmap m_keyed;
    // The picture as drawn at a larger scale (each pixel an N × N block, the key colour kept),
    // built on demand for the factor m_enlarged_by.
    mutable Bitmap m_enlarged;
    mutable int m_enlarged_by = 0;
    bool m_transparent = false;
    bool m_autosize = false;
};

}  // namespace gui

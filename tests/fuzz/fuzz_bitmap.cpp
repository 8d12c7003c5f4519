// The bitmap reader on arbitrary bytes: as a bitmap file, and as a resource without a file header.
// Either a picture comes out whose every pixel can be read, or one of the reader's own errors.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "gui/bitmap.h"
#include "gui/error.h"

namespace {

void read_back(const gui::Bitmap& b) {
    if (b.empty() || b.width() < 1 || b.height() < 1) std::abort();
    unsigned sum = 0;
    for (int y = 0; y < b.height(); y += 7)
        for (int x = 0; x < b.width(); x += 7) sum += b.pixel(x, y).r;
    const gui::Color key = b.key_color();
    if (key != b.pixel(0, b.height() - 1)) std::abort();
    (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        read_back(gui::Bitmap::from_bmp_bytes(bytes));
    } catch (const gui::Error&) {
    }
    // The same bytes without the file header, as the built-in pictures are stored.
    try {
        read_back(gui::Bitmap::from_dib(size > 14 ? bytes.subspan(14) : bytes));
    } catch (const gui::Error&) {
    }
    return 0;
}

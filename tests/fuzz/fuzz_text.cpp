// Shift-JIS bytes as the game draws them: converted to UTF-8, then drawn as a label's caption.
// The conversion must give well-formed UTF-8; drawing must not fault.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "gui/label.h"
#include "gui/text.h"

namespace {

bool well_formed_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = gui::to_utf8(text);
    if (!well_formed_utf8(utf8)) std::abort();

    // The message text's label: transparent, white, the game's 13-pixel face.
    static auto font = gui::Font::open({"IPAPGothic"}, 13);
    static gui::Label label("Meswin", {10, 10, 220, 50});
    static std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> target(
        SDL_CreateRGBSurfaceWithFormat(0, 240, 70, 32, SDL_PIXELFORMAT_XRGB8888), SDL_FreeSurface);
    static bool ready = false;
    if (!ready) {
        label.set_transparent(true);
        label.set_font(font, {255, 255, 255});
        ready = true;
    }
    SDL_FillRect(target.get(), nullptr, 0);
    label.set_caption(text);
    // The window clips each control to its rectangle before it paints, as here.
    const SDL_Rect clip{10, 10, 220, 50};
    SDL_SetClipRect(target.get(), &clip);
    label.paint(target.get());
    SDL_SetClipRect(target.get(), nullptr);
    return 0;
}

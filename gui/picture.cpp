// A picture control: its picture at natural size from the corner, clipped, optionally keyed.
#include "gui/picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "gui/error.h"
#include "platform/files.h"

namespace gui {

namespace {

// What the system tells of the file, or empty when it cannot be looked at: any write,
// replacement, rename or change of permissions changes it, so a file that would read differently
// (or not at all) is read again.
std::string file_key(const std::string& path) { return platform::file_identity(path); }

// A copy of a 32-bit picture with each pixel an n × n block, with the original's colour key and
// blend mode: blitted as it is, it draws exactly what the original draws, n times larger.
SDL_Surface* enlarge(SDL_Surface* source, int n) {
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, source->w * n, source->h * n, 32, source->format->format);
    if (!big) throw Error(SDL_GetError());
    for (int y = 0; y < source->h; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(source->pixels) +
                                                                  std::ptrdiff_t{y} * source->pitch);
        auto* first = static_cast<std::uint8_t*>(big->pixels) + std::ptrdiff_t{y} * n * big->pitch;
        auto* to = reinterpret_cast<std::uint32_t*>(first);
        for (int x = 0; x < source->w; ++x) std::fill_n(to + std::ptrdiff_t{x} * n, n, from[x]);
        for (int k = 1; k < n; ++k) std::memcpy(first + std::ptrdiff_t{k} * big->pitch, first, std::size_t(big->w) * 4);
    }
    Uint32 key = 0;
    if (SDL_GetColorKey(source, &key) == 0) SDL_SetColorKey(big, SDL_TRUE, key);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_GetSurfaceBlendMode(source, &mode) == 0) SDL_SetSurfaceBlendMode(big, mode);
    return big;
}

}  // namespace

void Picture::load_file(const std::string& path) {
    const std::string key = file_key(path);
    if (!key.empty() && path == m_file && key == m_file_key && !m_picture.empty()) return;
    set_picture(Bitmap::load_file(path));
    m_file = path;
    m_file_key = key;
}

void Picture::set_picture(Bitmap picture) {
    m_file.clear();
    m_keyed = Bitmap();
    m_enlarged = Bitmap();
    m_picture = std::move(picture);
    if (m_autosize && !m_picture.empty()) set_bounds({bounds().x, bounds().y, m_picture.width(), m_picture.height()});
    invalidate();
}

void Picture::load_dib(std::span<const std::uint8_t> bytes) {
    m_file.clear();
    // The key colour's view borrows the pixels about to be written over.
    m_keyed = Bitmap();
    set_picture(Bitmap::from_dib(bytes, &m_picture));
}

void Picture::set_transparent(bool transparent) {
    if (transparent == m_transparent) return;
    m_transparent = transparent;
    m_keyed = Bitmap();
    m_enlarged = Bitmap();
    invalidate();
}

void Picture::set_autosize(bool autosize) {
    m_autosize = autosize;
    if (m_autosize && !m_picture.empty()) set_bounds({bounds().x, bounds().y, m_picture.width(), m_picture.height()});
}

bool Picture::blank() const { return m_picture.empty(); }

bool Picture::covers(const Rect& area) const {
    if (m_transparent || m_picture.empty()) return false;
    // Only a plain copy replaces what is below; a picture with alpha or a colour key blends.
    SDL_Surface* source = m_picture.surface();
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_GetSurfaceBlendMode(source, &mode) != 0 || mode != SDL_BLENDMODE_NONE || SDL_HasColorKey(source))
        return false;
    const Rect drawn = Rect{bounds().x, bounds().y, source->w, source->h}.intersect(bounds());
    return drawn.intersect(area) == area;
}

void Picture::paint(SDL_Surface* target) const {
    if (m_picture.empty()) return;
    SDL_Surface* source = m_picture.surface();
    if (m_transparent) {
        // The key goes on a second surface over the same pixels, made once per picture: the
        // original, which copies of the picture share, stays untouched, and no pixel is copied.
        // It lives no longer than the picture it looks at (both are replaced together).
        if (m_keyed.empty()) {
            SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(source->pixels, source->w, source->h, 32,
                                                                   source->pitch, source->format->format);
            if (!view) throw Error(SDL_GetError());
            const Color key = m_picture.monochrome() ? Color{255, 255, 255} : m_picture.key_color();
            SDL_SetColorKey(view, SDL_TRUE, SDL_MapRGB(view->format, key.r, key.g, key.b));
            m_keyed = Bitmap::from_surface(view, m_picture.monochrome());
        }
        source = m_keyed.surface();
    }
    // At a larger scale the enlarged copy is drawn the same way.
    if (const int n = scale(); n > 1) {
        if (m_enlarged.empty() || m_enlarged_by != n) {
            m_enlarged = Bitmap::from_surface(enlarge(source, n), m_picture.monochrome());
            m_enlarged_by = n;
        }
        source = m_enlarged.surface();
    }
    const Rect at_scale = scaled_bounds();
    SDL_Rect at{at_scale.x, at_scale.y, source->w, source->h};
    SDL_BlitSurface(source, nullptr, target, &at);
}

}  // namespace gui

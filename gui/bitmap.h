// A decoded picture: bitmap files and resources, JPEG data, pictures loaded by their extension.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct SDL_Surface;

namespace gui {

// An SDL surface with one owner, freed with it.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

// From this size on (every picture) a block of memory is the system's own, taken for it alone
// and given back the moment it is freed; Application::initialize sets it.
inline constexpr int own_memory_from = 128 * 1024;

// A run of pictures decoded one after another and let go as fast (a line that names hundreds).
// Memory of its own for each comes from the system cleared page by page, which would be most of
// the time of such a run; while a run lives, pictures take their memory from the C library's heap
// instead, where one let go leaves its memory to the next as it is. When the run ends the heap
// gives back to the system every page it holds free.
class DecodingRun {
public:
    DecodingRun();
    ~DecodingRun();
    DecodingRun(const DecodingRun&) = delete;
    DecodingRun& operator=(const DecodingRun&) = delete;
};

class Bitmap {
public:
    // The most pixels a decoded picture may have: 640 × 480, room enough for any picture of the
    // game (600 × 420 at most). A header that asks for more is refused before anything is
    // allocated: a few bytes of run-length or JPEG data can otherwise claim gigabytes, and a line
    // that names hundreds of pictures must still be read in a moment.
    static constexpr std::int64_t max_pixels = 640 * 480;

    Bitmap() = default;

    // A Windows bitmap file (file header first). Errors: the file-open message with the full path
    // and the system's reason; "ビットマップイメージが不正です"; "ストリームからの読み込みエラー".
    static Bitmap from_bmp_file(const std::string& path);
    // The same, from bytes in memory.
    static Bitmap from_bmp_bytes(std::span<const std::uint8_t> bytes);
    // A device-independent bitmap resource: information header first, no file header.
    // With `reuse`: a picture of plain 24-bit rows, of the same size as the one `reuse` holds
    // alone, is decoded into that picture's memory once every check has passed, and the two then
    // share it. A picture replacing another of its size so never needs both in memory at once, and
    // one that fails its checks leaves `reuse` untouched.
    static Bitmap from_dib(std::span<const std::uint8_t> bytes, Bitmap* reuse = nullptr);
    // An icon image resource: a DIB of twice the icon's height (colour rows, then the mask).
    static Bitmap from_icon_dib(std::span<const std::uint8_t> bytes);
    // JPEG data; errors "JPEG エラー #%d" with the library's error number; warnings ignored.
    static Bitmap from_jpeg(std::span<const std::uint8_t> bytes);
    // A picture file chosen by its extension: ".bmp" (any case) reads a bitmap file; any other
    // extension fails with "拡張子 .%s の画像形式は処理できません".
    static Bitmap load_file(const std::string& path);

    bool empty() const { return !m_surface; }
    int width() const;
    int height() const;
    // One bit per pixel in the source: drawn with white as its key colour.
    bool monochrome() const { return m_monochrome; }
    Color pixel(int x, int y) const;
    // The colour of the bottom-left pixel (first column, last row), the picture's key colour.
    Color key_color() const;
    // The pixels as a 32-bit XRGB8888 surface, shared by copies of this bitmap.
    SDL_Surface* surface() const { return m_surface.get(); }

    // Builds a picture from 24-bit RGB rows, top-down (for pictures kept in code).
    static Bitmap from_rgb(int width, int height, const std::uint8_t* rgb);
    // Takes ownership of a surface already in the XRGB8888 format.
    static Bitmap from_surface(SDL_Surface* surface, bool monochrome = false);

private:
    std::shared_ptr<SDL_Surface> m_surface;
    bool m_monochrome = false;
};

}  // namespace gui

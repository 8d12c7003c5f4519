// Bitmap files and DIB resources: our own header checks, then SDL's BMP reader.
#include "gui/bitmap.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/text.h"
#include "gui/error.h"
#include "gui/files.h"
#include "gui/resources.h"
#include "gui/text.h"
#include "platform/memory.h"

namespace gui {

namespace {

constexpr std::size_t file_header_size = 14;

[[noreturn]] void invalid_bitmap() { throw Error(base::Message{base::MessageId::bitmap_invalid}); }
[[noreturn]] void read_error() { throw Error(base::Message{base::MessageId::stream_read_error}); }

std::uint32_t le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
void put_le32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// What the checks learn from the information header (which starts 14 bytes into the data).
struct Layout {
    std::uint32_t header_size = 0;
    std::uint32_t bits = 0;
    std::uint64_t palette_end = 0;       // offset just past the palette (or the bit-field masks)
    std::int64_t width = 0, height = 0;  // a negative height: rows stored top-down
    std::uint32_t compression = 0;
};

// A bitmap as a file lays it out: the information header 14 bytes in, after the file header. A
// resource has no file header; it is checked and read in place as if it had one.
struct Source {
    const std::uint8_t* info = nullptr;  // the information header
    std::uint64_t size = 0;              // the file's size, file header included
    std::uint64_t pixel_offset = 0;      // where the pixel rows start, from the file's start
    // The byte at a file offset (at least the file header's size).
    const std::uint8_t* at(std::uint64_t offset) const { return info + (offset - file_header_size); }
};

// The checks SDL's reader leaves out or answers differently: the data is refused here with our
// own messages before SDL sees it, so that a broken file never reaches its decoder.
Layout check_info(const Source& data, bool check_pixels) {
    if (data.size < file_header_size + 4) read_error();
    const std::uint8_t* info = data.info;
    Layout layout;
    layout.header_size = le32(info);
    const std::uint32_t size = layout.header_size;
    if (size != 12 && size != 40 && size != 52 && size != 56 && size != 108 && size != 124) invalid_bitmap();
    if (data.size < file_header_size + size) read_error();

    std::int64_t width, height;
    std::uint32_t planes, compression = 0, colours_used = 0;
    if (size == 12) {
        // The core header's sizes are unsigned, as SDL reads them: its rows always go bottom-up.
        width = le16(info + 4);
        height = le16(info + 6);
        planes = le16(info + 8);
        layout.bits = le16(info + 10);
    } else {
        width = static_cast<std::int32_t>(le32(info + 4));
        height = static_cast<std::int32_t>(le32(info + 8));
        planes = le16(info + 12);
        layout.bits = le16(info + 14);
        compression = le32(info + 16);
        colours_used = le32(info + 32);
    }
    const std::uint32_t bits = layout.bits;
    layout.width = width;
    layout.height = height;
    layout.compression = compression;
    if (width < 1 || width > 32768 || height == 0 || height < -32768 || height > 32768 || planes != 1) invalid_bitmap();
    if (width * (height < 0 ? -height : height) > Bitmap::max_pixels) invalid_bitmap();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) invalid_bitmap();
    const bool compression_ok = compression == 0 || (compression == 1 && bits == 8) ||
                                (compression == 2 && bits == 4) || (compression == 3 && (bits == 16 || bits == 32));
    if (!compression_ok || ((compression == 1 || compression == 2) && height < 0)) invalid_bitmap();

    layout.palette_end = file_header_size + size;
    if (bits <= 8) {
        // SDL reads as many entries as the header says, at most 256; none means all of them.
        std::uint64_t entries = colours_used ? colours_used : (1u << bits);
        if (entries > 256) entries = 1u << bits;
        layout.palette_end += entries * (size == 12 ? 3 : 4);
    } else if (compression == 3 && size == 40) {
        layout.palette_end += 12;  // the three masks follow a plain information header
    }
    if (layout.palette_end > data.size) read_error();

    if (check_pixels && compression != 1 && compression != 2) {
        const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
        const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
        if (data.pixel_offset + stride * rows > data.size) read_error();
    }
    return layout;
}

bool run_length(const Layout& layout) { return layout.compression == 1 || layout.compression == 2; }

// The most bytes of run-length data that are read: four for each pixel, an end of line for each
// row and the end mark. A pixel takes two bytes as a run of its own, a skip over it four; data
// longer than this only walks outside the picture.
std::uint64_t run_length_limit(const Layout& layout) {
    const auto rows = static_cast<std::uint64_t>(layout.height < 0 ? -layout.height : layout.height);
    return 4 * static_cast<std::uint64_t>(layout.width) * rows + 2 * rows + 2;
}

// How far into the file the picture reaches: its palette, and its rows or run-length data.
std::uint64_t picture_end(const Source& data, const Layout& layout) {
    std::uint64_t pixels;
    if (run_length(layout)) {
        pixels = run_length_limit(layout);
    } else {
        const auto rows = static_cast<std::uint64_t>(layout.height < 0 ? -layout.height : layout.height);
        pixels = (static_cast<std::uint64_t>(layout.width) * layout.bits + 31) / 32 * 4 * rows;
    }
    return std::max(layout.palette_end, data.pixel_offset + pixels);
}

// Where run-length data puts its pixels: a cleared 8-bit surface, from the last row up, a run going
// on past the end of its row into the memory that follows, and only what falls inside the surface's
// memory kept.
class RunTarget {
public:
    explicit RunTarget(SDL_Surface* surface)
        : m_pixels(static_cast<std::uint8_t*>(surface->pixels)), m_pitch(surface->pitch), m_total(m_pitch * surface->h),
          m_row(m_total - m_pitch) {
        // SDL refuses out-of-palette indexes in plain data, but run-length data can hold any index,
        // where the converter would read past its colour map; such pixels take the last entry.
        const SDL_Palette* palette = surface->format->palette;
        if (palette && palette->ncolors > 0 && palette->ncolors < 256)
            m_last = static_cast<std::uint8_t>(palette->ncolors - 1);
    }

    // count pixels from the current place, alternately `even` and `odd`: one memset where both are
    // the same, else the first pair written and then copied over the rest in doubling blocks, so
    // that a run costs a few calls whatever its length.
    void fill(std::int64_t count, std::uint8_t even, std::uint8_t odd) {
        const std::int64_t first = m_row + m_x;
        m_x += count;
        const std::int64_t p = std::max<std::int64_t>(first, 0);
        const std::int64_t end = std::min(first + count, m_total);
        if (p >= end) return;
        if ((p - first) % 2) std::swap(even, odd);
        even = std::min(even, m_last);
        odd = std::min(odd, m_last);
        std::uint8_t* const out = m_pixels + p;
        const auto length = static_cast<std::size_t>(end - p);
        if (even == odd || length == 1) {
            std::memset(out, even, length);
            return;
        }
        out[0] = even;
        out[1] = odd;
        for (std::size_t done = 2; done < length; done *= 2)
            std::memcpy(out + done, out, std::min(done, length - done));
    }
    // Moves right and up; the end of a line is the start of the row above.
    void skip(std::int64_t right, std::int64_t up) {
        m_x += right;
        m_row -= up * m_pitch;
    }
    void end_line() {
        m_row -= m_pitch;
        m_x = 0;
    }

private:
    std::uint8_t* m_pixels;
    std::uint8_t m_last = 255;
    std::int64_t m_pitch, m_total;
    std::int64_t m_row, m_x = 0;  // the next pixel's row and its offset from there
};

// Places run-length data (RLE8, or RLE4 with `nibbles`) into a cleared 8-bit surface the way SDL's
// reader does (see RunTarget). SDL's reader steps through every pixel of a run even where none of
// it lands in the picture, so that 64 KiB of runs cost it over 20 ms; here a run costs what it
// draws. False when the data ends before its end mark.
bool place_runs(std::span<const std::uint8_t> data, bool nibbles, SDL_Surface* surface) {
    RunTarget target(surface);
    std::size_t at = 0;
    auto next = [&](std::uint8_t& byte) {
        if (at == data.size()) return false;
        byte = data[at++];
        return true;
    };
    for (std::uint8_t count, value;;) {
        if (!next(count) || !next(value)) return false;
        if (count > 0) {
            target.fill(count, nibbles ? value >> 4 : value, nibbles ? value & 0x0F : value);
            continue;
        }
        std::uint8_t right, up, byte;
        switch (value) {
        case 0: target.end_line(); break;
        case 1: return true;  // end of the picture
        case 2:               // a skip right and up
            if (!next(right) || !next(up)) return false;
            target.skip(right, up);
            break;
        default:  // `value` pixels given one by one, padded to an even number of bytes
            for (int left = value; left > 0; left -= nibbles ? 2 : 1) {
                if (!next(byte)) return false;
                target.fill(1, nibbles ? byte >> 4 : byte, nibbles ? byte >> 4 : byte);
                if (nibbles && left > 1) target.fill(1, byte & 0x0F, byte & 0x0F);
            }
            if ((nibbles ? (value + 1) / 2 : value) % 2 && !next(byte)) return false;
        }
    }
}

// Plain 24-bit rows, the format of every picture the game ships, go straight into the surface:
// SDL's reader and its 24-to-32-bit conversion take several times as long for the same pixels.
// The checks have made sure that every row is there.
// With `release`, the rows of a resource already read are given back to the system as the
// reading goes on, so that a picture shipped in the program never sits in memory twice.
// With `into`, a surface of the picture's size, the rows go there instead of a new surface.
SDL_Surface* read_plain_24(const std::uint8_t* pixels, const Layout& layout, bool release = false,
                           SDL_Surface* into = nullptr) {
    const int width = static_cast<int>(layout.width);
    const int rows = static_cast<int>(layout.height < 0 ? -layout.height : layout.height);
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    SDL_Surface* surface = into ? into : SDL_CreateRGBSurfaceWithFormat(0, width, rows, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!surface) throw Error(SDL_GetError());
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* bgr = pixels + stride * static_cast<std::size_t>(layout.height > 0 ? rows - 1 - y : y);
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     std::ptrdiff_t{y} * surface->pitch);
        for (int x = 0; x < width; ++x, bgr += 3)
            row[x] = std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
        constexpr int rows_per_release = 64;
        if (release && ((y + 1) % rows_per_release == 0 || y + 1 == rows)) {
            const std::size_t done = stride * static_cast<std::size_t>(y + 1);
            const std::size_t all = stride * static_cast<std::size_t>(rows);
            // Bottom-up rows are read from the last stored one backwards.
            release_resource_pages({pixels + (layout.height > 0 ? all - done : 0), done});
        }
    }
    return surface;
}

}  // namespace

void SurfaceDeleter::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }

namespace {
int g_runs = 0;  // decoding runs alive
}  // namespace

DecodingRun::DecodingRun() {
    if (g_runs++ > 0) return;
    // Above the largest picture, and a heap that keeps what is freed at its top until the end.
    platform::set_own_memory_from(32 * 1024 * 1024);
    platform::set_trim_above(64 * 1024 * 1024);
}

DecodingRun::~DecodingRun() {
    if (--g_runs > 0) return;
    platform::set_own_memory_from(own_memory_from);
    platform::set_trim_above(own_memory_from);
    platform::give_back_free_memory();
}

Bitmap Bitmap::from_bmp_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') invalid_bitmap();
    if (bytes.size() < file_header_size + 4) read_error();
    const Source source{bytes.data() + file_header_size, bytes.size(), le32(bytes.data() + 10)};
    const Layout layout = check_info(source, true);
    if (bytes.size() > INT32_MAX) read_error();
    if (layout.bits == 24 && layout.compression == 0)
        return from_surface(read_plain_24(bytes.data() + source.pixel_offset, layout), false);

    SurfacePtr loaded;
    if (run_length(layout)) {
        // SDL reads the headers and the palette and makes the picture, blank: it is given a copy
        // whose pixels are the end mark alone. The runs are then placed here.
        std::vector<std::uint8_t> headers(bytes.begin(), bytes.end());
        headers.insert(headers.end(), {0, 1});
        put_le32(&headers[10], static_cast<std::uint32_t>(bytes.size()));
        SDL_RWops* rw = SDL_RWFromConstMem(headers.data(), static_cast<int>(headers.size()));
        loaded.reset(rw ? SDL_LoadBMP_RW(rw, 1) : nullptr);
        const std::uint64_t start = std::min<std::uint64_t>(source.pixel_offset, bytes.size());
        const std::uint64_t end = std::min<std::uint64_t>(start + run_length_limit(layout), bytes.size());
        if (!loaded || !place_runs(bytes.subspan(start, end - start), layout.compression == 2, loaded.get()))
            invalid_bitmap();
    } else {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        loaded.reset(rw ? SDL_LoadBMP_RW(rw, 1) : nullptr);
        if (!loaded) invalid_bitmap();
    }
    SDL_SetSurfaceBlendMode(loaded.get(), SDL_BLENDMODE_NONE);
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_XRGB8888, 0);
    if (!converted) invalid_bitmap();
    return from_surface(converted, layout.bits == 1);
}

Bitmap Bitmap::from_dib(std::span<const std::uint8_t> bytes, Bitmap* reuse) {
    // A resource lacks the file header; its pixel rows start just past the palette.
    Source source{bytes.data(), file_header_size + bytes.size(), 0};
    const Layout layout = check_info(source, false);
    source.pixel_offset = layout.palette_end;
    if (layout.bits == 24 && layout.compression == 0) {
        // Plain rows are read where they are (the pictures the game ships are large).
        check_info(source, true);
        if (source.size > INT32_MAX) read_error();
        const std::int64_t rows = layout.height < 0 ? -layout.height : layout.height;
        const bool into_reused = reuse && reuse->m_surface && reuse->m_surface.use_count() == 1 &&
                                 reuse->width() == layout.width && reuse->height() == rows;
        Bitmap bitmap;
        if (into_reused) {
            read_plain_24(source.at(source.pixel_offset), layout, true, reuse->surface());
            bitmap = *reuse;
            bitmap.m_monochrome = false;
        } else {
            bitmap = from_surface(read_plain_24(source.at(source.pixel_offset), layout, true), false);
        }
        release_resource_pages(bytes);
        return bitmap;
    }
    // Anything else goes through SDL's reader, which wants a whole file: put a header in front.
    std::vector<std::uint8_t> file(file_header_size + bytes.size());
    std::copy(bytes.begin(), bytes.end(), file.begin() + file_header_size);
    file[0] = 'B';
    file[1] = 'M';
    put_le32(&file[2], static_cast<std::uint32_t>(file.size()));
    put_le32(&file[10], static_cast<std::uint32_t>(layout.palette_end));
    return from_bmp_bytes(file);
}

Bitmap Bitmap::from_icon_dib(std::span<const std::uint8_t> bytes) {
    // The height counts the colour rows and the mask rows below them; the mask is not wanted.
    if (bytes.size() < 40) read_error();
    if (le32(bytes.data()) < 40) invalid_bitmap();
    std::vector<std::uint8_t> dib(bytes.begin(), bytes.end());
    const auto height = static_cast<std::int32_t>(le32(&dib[8]));
    put_le32(&dib[8], static_cast<std::uint32_t>(height / 2));
    return from_dib(dib);
}

Bitmap Bitmap::from_bmp_file(const std::string& path) {
    // The headers and the largest palette are read and checked first; then only as much as they
    // say the picture needs, never more than its headers, a full palette and 32 bits for each of
    // max_pixels pixels with run-length data's row ends, so that whatever lies in files/ (a link
    // to a device, a file of gigabytes) cannot make the game read or take more.
    constexpr std::size_t headers = file_header_size + 124 + 256 * 4;
    constexpr std::size_t largest = headers + static_cast<std::size_t>(max_pixels) * 4 + 2 * 32768 + 2;
    InputFile file(path);
    std::string data;
    file.read_to(data, headers);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    if (data.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') invalid_bitmap();
    if (data.size() < file_header_size + 4) read_error();
    const Source source{bytes + file_header_size, data.size(), le32(bytes + 10)};
    const std::uint64_t end = picture_end(source, check_info(source, false));
    file.read_to(data, static_cast<std::size_t>(std::min<std::uint64_t>(end, largest)));
    return from_bmp_bytes({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
}

Bitmap Bitmap::load_file(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const bool bmp = extension.size() == 3 && (extension[0] | 0x20) == 'b' && (extension[1] | 0x20) == 'm' &&
                     (extension[2] | 0x20) == 'p';
    if (!bmp) throw Error(base::Message{base::MessageId::picture_format_unknown, {path_text(extension)}});
    return from_bmp_file(path);
}

Bitmap Bitmap::from_rgb(int width, int height, const std::uint8_t* rgb) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!surface) throw Error(SDL_GetError());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     std::ptrdiff_t{y} * surface->pitch);
        for (int x = 0; x < width; ++x, rgb += 3)
            row[x] = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }
    return from_surface(surface, false);
}

Bitmap Bitmap::from_surface(SDL_Surface* surface, bool monochrome) {
    Bitmap bitmap;
    bitmap.m_surface.reset(surface, SDL_FreeSurface);
    bitmap.m_monochrome = monochrome;
    return bitmap;
}

int Bitmap::width() const { return m_surface ? m_surface->w : 0; }
int Bitmap::height() const { return m_surface ? m_surface->h : 0; }

Color Bitmap::pixel(int x, int y) const {
    if (!m_surface || x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h) return {};
    const auto* row = static_cast<const std::uint8_t*>(m_surface->pixels) + std::ptrdiff_t{y} * m_surface->pitch;
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

Color Bitmap::key_color() const { return pixel(0, height() - 1); }

}  // namespace gui

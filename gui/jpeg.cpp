// JPEG data decoded with libjpeg (API 62) from memory into a picture.
#include <SDL.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "gui/bitmap.h"
#include "gui/error.h"
#include "gui/resources.h"
#include "gui/text.h"
#include "platform/library.h"

namespace gui {

namespace {

// The library, loaded for each picture and unloaded after it. The game decodes one JPEG picture,
// the background, once as play starts; linked in for good, the library's code and tables would
// stay in memory for the rest of the game, half a megabyte that is never used again.
class Library {
public:
    Library() : m_library("jpeg", 62) {
        if (!m_library.loaded()) throw Error(m_library.error());
        bind(std_error, "jpeg_std_error");
        bind(create_decompress, "jpeg_CreateDecompress");
        bind(mem_src, "jpeg_mem_src");
        bind(read_header, "jpeg_read_header");
        bind(start_decompress, "jpeg_start_decompress");
        bind(read_scanlines, "jpeg_read_scanlines");
        bind(finish_decompress, "jpeg_finish_decompress");
        bind(destroy_decompress, "jpeg_destroy_decompress");
    }

    decltype(&jpeg_std_error) std_error = nullptr;
    decltype(&jpeg_CreateDecompress) create_decompress = nullptr;
    decltype(&jpeg_mem_src) mem_src = nullptr;
    decltype(&jpeg_read_header) read_header = nullptr;
    decltype(&jpeg_start_decompress) start_decompress = nullptr;
    decltype(&jpeg_read_scanlines) read_scanlines = nullptr;
    decltype(&jpeg_finish_decompress) finish_decompress = nullptr;
    decltype(&jpeg_destroy_decompress) destroy_decompress = nullptr;

private:
    template <typename Function>
    void bind(Function& function, const char* name) {
        function = reinterpret_cast<Function>(m_library.symbol(name));
        if (!function) throw Error(m_library.error());
    }

    platform::LoadedLibrary m_library;
};

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void error_exit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

// Warnings (a truncated file among them) are not errors: the picture shows what was decoded.
void emit_message(j_common_ptr, int) {}

struct Decoded {
    SDL_Surface* surface = nullptr;
    int error = 0;  // the library's message number when it gave up
    bool no_memory = false;
};

// Plain C style on purpose: longjmp may leave this function from inside the library, so nothing
// here may have a destructor. The surface is created after the header is read and freed by the
// caller's side on failure.
void decode(const Library& jpeg, const std::uint8_t* data, unsigned long size, Decoded* out) {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg.std_error(&errors.base);
    errors.base.error_exit = error_exit;
    errors.base.emit_message = emit_message;
    if (setjmp(errors.jump)) {
        out->error = errors.base.msg_code;
        jpeg.destroy_decompress(&cinfo);
        return;
    }
    jpeg.create_decompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
    jpeg.mem_src(&cinfo, data, size);
    jpeg.read_header(&cinfo, TRUE);
    // jpeg_read_header resets these, so they are set after it.
    cinfo.do_block_smoothing = TRUE;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    if (static_cast<std::int64_t>(cinfo.image_width) * cinfo.image_height > Bitmap::max_pixels)
        ERREXIT1(&cinfo, JERR_IMAGE_TOO_BIG, static_cast<unsigned>(Bitmap::max_pixels));
    jpeg.start_decompress(&cinfo);

    out->surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(cinfo.output_width),
                                                  static_cast<int>(cinfo.output_height), 32, SDL_PIXELFORMAT_XRGB8888);
    if (!out->surface) {
        out->no_memory = true;
        jpeg.destroy_decompress(&cinfo);
        return;
    }
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 3, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION y = cinfo.output_scanline;
        jpeg.read_scanlines(&cinfo, row, 1);
        auto* target = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->surface->pixels) +
                                                        static_cast<std::ptrdiff_t>(y) * out->surface->pitch);
        const JSAMPLE* rgb = row[0];
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x, rgb += 3)
            target[x] = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }
    jpeg.finish_decompress(&cinfo);
    jpeg.destroy_decompress(&cinfo);
}

}  // namespace

Bitmap Bitmap::from_jpeg(std::span<const std::uint8_t> bytes) {
    const Library jpeg;
    Decoded decoded;
    decode(jpeg, bytes.data(), static_cast<unsigned long>(bytes.size()), &decoded);
    if (decoded.error != 0) {
        if (decoded.surface) SDL_FreeSurface(decoded.surface);
        throw Error(base::Message{base::MessageId::jpeg_error, {std::to_string(decoded.error)}});
    }
    if (decoded.no_memory) throw Error(SDL_GetError());
    release_resource_pages(bytes);
    return from_surface(decoded.surface);
}

}  // namespace gui

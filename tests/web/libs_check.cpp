// The browser edition's libraries at work in a page: SDL2 draws into the page's canvas through the
// window's surface (as the game draws), libjpeg decodes the red and blue test picture, SDL2_ttf renders
// Japanese text with the IPA Gothic face. What it found goes to the console as one line and, when all
// went well, into the page's title; tests/web/check-libs reads both and the canvas's pixels.
#include <SDL.h>
#include <SDL_ttf.h>
#include <emscripten.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Where the picture and the text are drawn; check-libs reads the canvas at the same places.
constexpr int canvas_width = 160, canvas_height = 48;
constexpr int picture_scale = 4;
constexpr int text_x = 72, text_y = 8;
const char text[] = "ぬがろー";  // hiragana and the long-vowel mark: glyphs that no Latin face has

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void on_jpeg_error(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

bool decode_jpeg(const std::vector<unsigned char>& data, Picture& picture, std::string& why) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = on_jpeg_error;
    if (setjmp(error.jump)) {
        why = error.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &picture.rgb[static_cast<size_t>(info.output_scanline) * picture.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

std::vector<unsigned char> read_file(const char* path) {
    std::vector<unsigned char> data;
    if (std::FILE* f = std::fopen(path, "rb")) {
        unsigned char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) data.insert(data.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return data;
}

std::string rgb_at(const Picture& p, int x, int y) {
    const unsigned char* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

int fail(const std::string& why) {
    std::printf("libs-check: failed: %s\n", why.c_str());
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL_Init: ") + SDL_GetError());
    SDL_Window* window =
        SDL_CreateWindow("libs", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, canvas_width, canvas_height, 0);
    if (!window) return fail(std::string("SDL_CreateWindow: ") + SDL_GetError());
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen) return fail(std::string("SDL_GetWindowSurface: ") + SDL_GetError());
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));

    const std::vector<unsigned char> jpeg = read_file("/data/red_blue.jpg");
    if (jpeg.empty()) return fail("the picture is not in the page's data");
    Picture picture;
    std::string why;
    if (!decode_jpeg(jpeg, picture, why)) return fail("libjpeg: " + why);
    SDL_Surface* decoded = SDL_CreateRGBSurfaceWithFormatFrom(picture.rgb.data(), picture.width, picture.height, 24,
                                                              picture.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!decoded) return fail(std::string("SDL_CreateRGBSurfaceWithFormatFrom: ") + SDL_GetError());
    SDL_Rect scaled{0, 0, picture.width * picture_scale, picture.height * picture_scale};
    if (SDL_BlitScaled(decoded, nullptr, screen, &scaled) != 0) return fail(std::string("blit: ") + SDL_GetError());
    SDL_FreeSurface(decoded);

    if (TTF_Init() != 0) return fail(std::string("TTF_Init: ") + TTF_GetError());
    TTF_Font* font = TTF_OpenFont("/fonts/ipag.ttf", 20);
    if (!font) return fail(std::string("TTF_OpenFont: ") + TTF_GetError());
    if (!TTF_GlyphIsProvided32(font, 0x306C)) return fail("the face has no glyph for the text");
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
    if (!rendered) return fail(std::string("TTF_RenderUTF8_Blended: ") + TTF_GetError());
    SDL_Rect at{text_x, text_y, rendered->w, rendered->h};
    if (SDL_BlitSurface(rendered, nullptr, screen, &at) != 0) return fail(std::string("blit: ") + SDL_GetError());
    const int text_w = rendered->w, text_h = rendered->h;
    SDL_FreeSurface(rendered);
    TTF_CloseFont(font);

    if (SDL_UpdateWindowSurface(window) != 0) return fail(std::string("SDL_UpdateWindowSurface: ") + SDL_GetError());

    SDL_version linked;
    SDL_GetVersion(&linked);
    const SDL_version* ttf = TTF_Linked_Version();
    std::printf("libs-check: SDL %d.%d.%d SDL_ttf %d.%d.%d jpeg %dx%d left %s right %s text %dx%d\n", linked.major,
                linked.minor, linked.patch, ttf->major, ttf->minor, ttf->patch, picture.width, picture.height,
                rgb_at(picture, 2, 4).c_str(), rgb_at(picture, 13, 4).c_str(), text_w, text_h);
    std::fflush(stdout);
    emscripten_run_script("document.title = 'libs-check: drawn'");
    // The window stays open: the page keeps what was drawn for the check to read.
    return 0;
}

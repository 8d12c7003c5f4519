// The Windows edition's libraries at work in one small program: SDL2 opens a window with its
// windows driver, SDL2_ttf on FreeType draws Japanese text into it in the IPA face beside the
// program, GDI reads the window back, and libjpeg decodes a small picture from memory as the game
// does. Each finding is one "name: value" line on standard output; any failure is one "error:" line
// and status 1.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <windows.h>

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STRINGIFY_(x) #x
#define STRINGIFY(x) STRINGIFY_(x)

namespace {

int fail(const std::string& what) {
    std::printf("error: %s\n", what.c_str());
    return 1;
}

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpeg_error_exit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Decodes a JPEG held in memory to RGB as the game's picture reader does: the library's errors leave
// it by longjmp, so this is plain C style, with nothing that needs a destructor in between.
bool decode_jpeg(const unsigned char* data, size_t size, int* width, int* height, int* components, unsigned char* rgb,
                 size_t capacity, char* message) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_error_exit;
    err.mgr.output_message = [](j_common_ptr) {};
    if (setjmp(err.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    *components = cinfo.num_components;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *width = static_cast<int>(cinfo.output_width);
    *height = static_cast<int>(cinfo.output_height);
    if (static_cast<size_t>(*width) * *height * 3 > capacity) {
        std::snprintf(message, JMSG_LENGTH_MAX, "larger than expected");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb + static_cast<size_t>(cinfo.output_scanline) * *width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// How many pixels of a 32-bit surface differ from the background.
int count_drawn(const SDL_Surface* s, Uint32 background) {
    int n = 0;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) n += (row[x] & 0xFFFFFF) != (background & 0xFFFFFF);
    }
    return n;
}

// The same count for what the window shows, read back through GDI.
int count_drawn_on_screen(HWND hwnd, int w, int h, COLORREF background) {
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, window, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD bg = (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
    int n = 0;
    const auto* p = static_cast<const DWORD*>(bits);
    for (int i = 0; i < w * h; ++i) n += (p[i] & 0xFFFFFF) != bg;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
    return n;
}

}  // namespace

int main() {
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL_Init: ") + SDL_GetError());
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    std::printf("SDL: %d.%d.%d\n", sdl.major, sdl.minor, sdl.patch);
    std::printf("video driver: %s\n", SDL_GetCurrentVideoDriver());

    if (TTF_Init() != 0) return fail(std::string("TTF_Init: ") + TTF_GetError());
    const SDL_version* ttf = TTF_Linked_Version();
    std::printf("SDL_ttf: %d.%d.%d\n", ttf->major, ttf->minor, ttf->patch);
    int ft_major = 0, ft_minor = 0, ft_patch = 0;
    TTF_GetFreeTypeVersion(&ft_major, &ft_minor, &ft_patch);
    std::printf("FreeType: %d.%d.%d\n", ft_major, ft_minor, ft_patch);
    std::printf("libjpeg: %d\n", JPEG_LIB_VERSION);
    std::printf("libjpeg-turbo: %s\n", STRINGIFY(LIBJPEG_TURBO_VERSION));

    char* base_path = SDL_GetBasePath();
    if (!base_path) return fail(std::string("SDL_GetBasePath: ") + SDL_GetError());
    const std::string base = base_path;
    SDL_free(base_path);

    TTF_Font* font = TTF_OpenFont((base + "ipag.ttf").c_str(), 24);
    if (!font) return fail(std::string("TTF_OpenFont: ") + TTF_GetError());
    std::printf("font: %s\n", TTF_FontFaceFamilyName(font));
    std::printf("glyph U+3042: %s\n", TTF_GlyphIsProvided32(font, 0x3042) ? "yes" : "no");

    const int w = 320, h = 80;
    SDL_Window* window = SDL_CreateWindow("NUGAROLL GIRL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    if (!window) return fail(std::string("SDL_CreateWindow: ") + SDL_GetError());
    // Let the window be shown before drawing into it.
    for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < 500;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_Delay(10);
    }

    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen || screen->format->BytesPerPixel != 4)
        return fail(std::string("SDL_GetWindowSurface: ") + (screen ? "not 32-bit" : SDL_GetError()));
    const Uint32 background = SDL_MapRGB(screen->format, 0, 0, 64);
    SDL_FillRect(screen, nullptr, background);
    // "ぬがろーるガール" in UTF-8.
    const char* text =
        "\xE3\x81\xAC\xE3\x81\x8C\xE3\x82\x8D\xE3\x83\xBC\xE3\x82\x8B\xE3\x82\xAC\xE3\x83\xBC\xE3\x83\xAB";
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
    if (!rendered) return fail(std::string("TTF_RenderUTF8_Blended: ") + TTF_GetError());
    std::printf("text size: %s\n", rendered->w > 0 && rendered->h > 0 ? "not empty" : "empty");
    SDL_Rect at{8, 8, 0, 0};
    SDL_BlitSurface(rendered, nullptr, screen, &at);
    SDL_FreeSurface(rendered);
    SDL_UpdateWindowSurface(window);
    const int drawn = count_drawn(screen, background);

    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm)) return fail(std::string("SDL_GetWindowWMInfo: ") + SDL_GetError());
    const int shown = count_drawn_on_screen(wm.info.win.window, w, h, RGB(0, 0, 64));
    std::printf("text pixels: %s\n", drawn > 100 ? "drawn" : "none");
    std::printf("text on screen: %s\n", shown == drawn ? "same as drawn" : "differs");
    if (shown != drawn) std::printf("text pixels drawn %d, on screen %d\n", drawn, shown);

    const std::vector<unsigned char> jpeg = read_file(base + "red_blue.jpg");
    if (jpeg.empty()) return fail("red_blue.jpg: cannot be read");
    int jw = 0, jh = 0, components = 0;
    std::vector<unsigned char> rgb(64 * 64 * 3);
    char message[JMSG_LENGTH_MAX] = "";
    if (!decode_jpeg(jpeg.data(), jpeg.size(), &jw, &jh, &components, rgb.data(), rgb.size(), message))
        return fail(std::string("jpeg: ") + message);
    std::printf("jpeg: %dx%d, %d components\n", jw, jh, components);
    if (jw > 13 && jh > 4) {
        const unsigned char* left = &rgb[(4 * jw + 2) * 3];
        const unsigned char* right = &rgb[(4 * jw + 13) * 3];
        std::printf("jpeg left: %d %d %d\n", left[0], left[1], left[2]);
        std::printf("jpeg right: %d %d %d\n", right[0], right[1], right[2]);
    }
    // A file that ends inside its header: the library's error comes back through longjmp.
    const unsigned char broken[] = {0xFF, 0xD8, 0xFF};
    if (decode_jpeg(broken, sizeof broken, &jw, &jh, &components, rgb.data(), rgb.size(), message))
        std::printf("jpeg broken: decoded\n");
    else
        std::printf("jpeg broken: refused: %s\n", message);

    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// SDL2_ttf loaded when the first text face is opened, not when the program starts. The title
// draws no text: linked in, SDL2_ttf would bring freetype, HarfBuzz and GLib with it before the
// first frame, each relocated and set up on the path the player waits on, and a megabyte and a
// half of their pages resident on the title. Each function of the library the toolkit uses is
// defined here under its own name and goes on to the library's, found once at its first call.
// A library that cannot be loaded fails the call with a FatalError naming the system's reason,
// as a face that cannot be opened does.
#include <SDL.h>
#include <SDL_ttf.h>

#include <mutex>

#include "gui/error.h"
#include "platform/library.h"

namespace gui {

namespace {

std::once_flag g_once;
platform::LoadedLibrary* g_library = nullptr;

// The library, loaded at the first call and kept to the end: the faces opened through it stay open.
platform::LoadedLibrary& library() {
    std::call_once(g_once, [] { g_library = new platform::LoadedLibrary("SDL2_ttf-2.0", 0); });
    if (!g_library->loaded()) throw FatalError(g_library->error());
    return *g_library;
}

template <typename Function>
Function bound(const char* name) {
    platform::LoadedLibrary& ttf = library();
    auto* function = reinterpret_cast<Function>(ttf.symbol(name));
    if (!function) throw FatalError(ttf.error());
    return function;
}

}  // namespace

}  // namespace gui

// Each forwarder finds its function at its first call and keeps it.
#define NUGAROLL_TTF_FORWARD(result, name, parameters, arguments)                                                      \
    extern "C" result name parameters {                                                                                \
        static const auto function = gui::bound<decltype(&name)>(#name);                                               \
        return function arguments;                                                                                     \
    }

// Whether the library has been started: a library not loaded yet has not been.
extern "C" int TTF_WasInit(void) {
    if (!gui::g_library || !gui::g_library->loaded()) return 0;
    static const auto function = gui::bound<decltype(&TTF_WasInit)>("TTF_WasInit");
    return function();
}

NUGAROLL_TTF_FORWARD(int, TTF_Init, (void), ())
NUGAROLL_TTF_FORWARD(TTF_Font*, TTF_OpenFontIndex, (const char* file, int ptsize, long index), (file, ptsize, index))
NUGAROLL_TTF_FORWARD(TTF_Font*, TTF_OpenFontIndexRW, (SDL_RWops * src, int freesrc, int ptsize, long index),
                     (src, freesrc, ptsize, index))
NUGAROLL_TTF_FORWARD(TTF_Font*, TTF_OpenFontDPI, (const char* file, int ptsize, unsigned int hdpi, unsigned int vdpi),
                     (file, ptsize, hdpi, vdpi))
NUGAROLL_TTF_FORWARD(void, TTF_CloseFont, (TTF_Font * font), (font))
NUGAROLL_TTF_FORWARD(int, TTF_FontLineSkip, (const TTF_Font* font), (font))
NUGAROLL_TTF_FORWARD(int, TTF_FontAscent, (const TTF_Font* font), (font))
NUGAROLL_TTF_FORWARD(int, TTF_FontHeight, (const TTF_Font* font), (font))
NUGAROLL_TTF_FORWARD(const char*, TTF_FontFaceFamilyName, (const TTF_Font* font), (font))
NUGAROLL_TTF_FORWARD(int, TTF_FontFaceIsFixedWidth, (const TTF_Font* font), (font))
NUGAROLL_TTF_FORWARD(int, TTF_GetFontStyle, (const TTF_Font* font), (font))
NUGAROLL_TTF_FORWARD(void, TTF_SetFontStyle, (TTF_Font * font, int style), (font, style))
NUGAROLL_TTF_FORWARD(int, TTF_GetFontKerning, (const TTF_Font* font), (font))
NUGAROLL_TTF_FORWARD(int, TTF_GetFontKerningSizeGlyphs32, (TTF_Font * font, Uint32 previous, Uint32 ch),
                     (font, previous, ch))
NUGAROLL_TTF_FORWARD(int, TTF_GlyphMetrics32,
                     (TTF_Font * font, Uint32 ch, int* minx, int* maxx, int* miny, int* maxy, int* advance),
                     (font, ch, minx, maxx, miny, maxy, advance))
NUGAROLL_TTF_FORWARD(int, TTF_SizeUTF8, (TTF_Font * font, const char* text, int* w, int* h), (font, text, w, h))
NUGAROLL_TTF_FORWARD(int, TTF_MeasureUTF8,
                     (TTF_Font * font, const char* text, int measure_width, int* extent, int* count),
                     (font, text, measure_width, extent, count))
NUGAROLL_TTF_FORWARD(SDL_Surface*, TTF_RenderUTF8_Blended, (TTF_Font * font, const char* text, SDL_Color fg),
                     (font, text, fg))
NUGAROLL_TTF_FORWARD(SDL_Surface*, TTF_RenderGlyph32_Blended, (TTF_Font * font, Uint32 ch, SDL_Color fg),
                     (font, ch, fg))

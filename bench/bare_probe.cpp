// The floor the game's start-up and memory are held against: the least an SDL2 program does to
// show this game's window: a 600 x 420 window, the same face at 13 pixels through SDL_ttf, one
// frame with a line of text, presented.
//   bare_probe frame FONTFILE  - say "presented" after the frame and end.
//   bare_probe memory FONTFILE - print the peak resident memory after the frame.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "frame") != 0 && std::strcmp(argv[1], "memory") != 0)) {
        std::fprintf(stderr, "usage: bare_probe frame|memory FONTFILE\n");
        return 2;
    }
    // The game's own choice: the window surface without an OpenGL context behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
    TTF_Font* font = TTF_OpenFont(argv[2], 13);
    if (!font) return 1;
    SDL_Window* window =
        SDL_CreateWindow("NUGAROLL GIRL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 600, 420, SDL_WINDOW_SHOWN);
    if (!window) return 1;
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen) return 1;
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0x5D, 0x4A, 0x40));
    if (SDL_Surface* text = TTF_RenderUTF8_Blended(font, "NUGAROLL GIRL", SDL_Color{255, 255, 255, 255})) {
        SDL_Rect at{10, 10, text->w, text->h};
        SDL_BlitSurface(text, nullptr, screen, &at);
        SDL_FreeSurface(text);
    }
    SDL_UpdateWindowSurface(window);
    if (std::strcmp(argv[1], "frame") == 0) {
        std::printf("presented\n");
        std::fflush(stdout);
        return 0;
    }
    char line[256];
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0) std::fputs(line, stdout);
        std::fclose(status);
    }
    return 0;
}

// The floor the game's start-up and memory are held against: the least an SDL2 program does to
// show this game's window: a 600 x 420 window, the same face at 13 pixels through SDL_ttf, one
// frame with a line of text, presented.
//   bare_probe frame FONTFILE  - say "presented" after the frame and end.
//   bare_probe show FONTFILE   - keep the frame up until ended, for a watch from outside.
//   bare_probe memory FONTFILE - print the peak resident memory after the frame.
//   bare_probe reveal FONTFILE STEPS - the floor of a reveal step: pending events handled, one
//                      small rectangle filled and presented, a 6 ms pause; prints the CPU time
//                      of the steps in nanoseconds (every thread, from schedstat).
#include <SDL.h>
#include <SDL_ttf.h>
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

long long cpu_ns() {
    long long total = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            char path[300];
            std::snprintf(path, sizeof path, "/proc/self/task/%s/schedstat", entry->d_name);
            if (FILE* f = std::fopen(path, "r")) {
                long long ns = 0;
                if (std::fscanf(f, "%lld", &ns) == 1) total += ns;
                std::fclose(f);
            }
        }
        closedir(tasks);
    }
    return total;
}

// The same pace as the game's: each step presented, then the full 6 ms pause.
void reveal(SDL_Window* window, SDL_Surface* screen, int steps) {
    const long long start = cpu_ns();
    for (int i = 0; i < steps; ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_Rect r{10 + (i % 16) * 13, 10, 13, 13};
        SDL_FillRect(screen, &r, SDL_MapRGB(screen->format, 255, i & 0xFF, 255));
        SDL_UpdateWindowSurfaceRects(window, &r, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
    }
    std::printf("cpu_ns %lld steps %d\n", cpu_ns() - start, steps);
}

}  // namespace

int main(int argc, char** argv) {
    const bool reveal_mode = argc == 4 && std::strcmp(argv[1], "reveal") == 0;
    if (argc < 3 || (std::strcmp(argv[1], "frame") != 0 && std::strcmp(argv[1], "show") != 0 &&
                     std::strcmp(argv[1], "memory") != 0 && !reveal_mode)) {
        std::fprintf(stderr, "usage: bare_probe frame|show|memory FONTFILE, bare_probe reveal FONTFILE STEPS\n");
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
    if (std::strcmp(argv[1], "show") == 0) {
        // SDL turns SIGTERM into its quit event.
        SDL_Event event;
        while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
        }
        return 0;
    }
    if (reveal_mode) {
        reveal(window, screen, std::atoi(argv[3]));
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

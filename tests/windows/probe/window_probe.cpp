// What tests/windows/play asks of the game's windows under Wine, from the system's side.
//   window_probe menu       - a window made as the game makes its own (SDL, then
//                             platform::ask_fixed_size_frame), its system menu's entries printed one
//                             a line as "ID<TAB>TEXT" (a separator's text empty).
//   window_probe close      - the system menu's Close sent to the game's window (WM_SYSCOMMAND
//                             SC_CLOSE), as the menu sends it.
//   window_probe endsession - the system's logging off told to the game's window: WM_QUERYENDSESSION,
//                             its answer printed ("query 1"), then WM_ENDSESSION.
//   window_probe box        - the game's box: "owner 1" when the game's window owns it, "enabled N"
//                             for the game's window, "centre DX DY" (the box's centre less the
//                             screen's), "box W H".
//   window_probe enabled    - "enabled N" for the game's window.
// The game's window is the top-level window of SDL's class titled "NUGAROLL GIRL"; the box is the
// system's dialog of that title. Each waits up to 10 s for what it needs; status 1 when it is not
// there.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/window.h"

namespace {

const wchar_t* const title = L"NUGAROLL GIRL";

std::string utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// The first visible top-level window of `window_class` titled as the game's, waiting for it.
HWND find(const wchar_t* window_class) {
    for (int i = 0; i < 100; ++i) {
        for (HWND w = FindWindowExW(nullptr, nullptr, window_class, title); w;
             w = FindWindowExW(nullptr, w, window_class, title))
            if (IsWindowVisible(w)) return w;
        Sleep(100);
    }
    std::fprintf(stderr, "window_probe: no window of class %s titled NUGAROLL GIRL\n", utf8(window_class).c_str());
    return nullptr;
}

HWND game() { return find(L"SDL_app"); }

int menu() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("NUGAROLL GIRL probe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 600,
                                          420, SDL_WINDOW_HIDDEN);
    if (!window) return 1;
    platform::ask_fixed_size_frame(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return 1;
    const HMENU system = GetSystemMenu(info.info.win.window, FALSE);
    if (!system) return 1;
    for (int i = 0, n = GetMenuItemCount(system); i < n; ++i) {
        wchar_t text[256] = L"";
        GetMenuStringW(system, i, text, 256, MF_BYPOSITION);
        std::printf("%u\t%s\n", GetMenuItemID(system, i), utf8(text).c_str());
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "menu") return menu();
    if (mode == "close") {
        const HWND w = game();
        return w && PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    }
    if (mode == "endsession") {
        const HWND w = game();
        if (!w) return 1;
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer))
            return 1;
        std::printf("query %d\n", answer ? 1 : 0);
        std::fflush(stdout);
        SendMessageTimeoutW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, nullptr);
        return 0;
    }
    if (mode == "enabled") {
        const HWND w = game();
        if (!w) return 1;
        std::printf("enabled %d\n", IsWindowEnabled(w) ? 1 : 0);
        return 0;
    }
    if (mode == "box") {
        const HWND w = game(), box = find(L"#32770");
        if (!w || !box) return 1;
        RECT r{};
        GetWindowRect(box, &r);
        std::printf("owner %d\nenabled %d\ncentre %ld %ld\nbox %ld %ld\n", GetWindow(box, GW_OWNER) == w ? 1 : 0,
                    IsWindowEnabled(w) ? 1 : 0, (r.left + r.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2,
                    (r.top + r.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2, r.right - r.left, r.bottom - r.top);
        return 0;
    }
    std::fprintf(stderr, "usage: window_probe menu|close|endsession|box|enabled\n");
    return 2;
}

// The desktop on Windows: the window's handle from SDL, its system menu and frame through the
// system's own calls, and the logging off it is told of.
#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <string>

#include "platform/windows/seam.h"

namespace platform {

using windows::note_stop_signal;

namespace {

HWND hwnd_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return nullptr;
    return info.info.win.window;
}

// SDL's own procedure for the game's window, to which everything but the end of the session goes.
WNDPROC g_sdl_procedure = nullptr;

// The system logging off ends the game at once, as the window's close does: without the farewell.
LRESULT CALLBACK game_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_ENDSESSION && wparam) {
        note_stop_signal();
        return 0;
    }
    return CallWindowProcW(g_sdl_procedure, hwnd, message, wparam, lparam);
}

}  // namespace

void drop_events_sent_to_closed_windows() {}

void leave_out_compose_sequences() {}

void make_dialog(SDL_Window* box, SDL_Window* owner) {
    const HWND b = hwnd_of(box), o = hwnd_of(owner);
    if (!b || !o) return;
    SetWindowLongPtrW(b, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(o));
    const LONG_PTR style = GetWindowLongPtrW(b, GWL_STYLE);
    SetWindowLongPtrW(b, GWL_STYLE, style & ~(WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_THICKFRAME));
    SetWindowPos(b, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void ask_fixed_size_frame(SDL_Window* window) {
    const HWND hwnd = hwnd_of(window);
    if (!hwnd) return;
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE, (style | WS_MINIMIZEBOX | WS_SYSMENU) & ~(WS_MAXIMIZEBOX | WS_THICKFRAME));
    // The system menu without Size (position 2) and then Maximize (position 3 once Size is gone).
    if (const HMENU menu = GetSystemMenu(hwnd, FALSE)) {
        DeleteMenu(menu, 2, MF_BYPOSITION);
        DeleteMenu(menu, 3, MF_BYPOSITION);
    }
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (!g_sdl_procedure) {
        const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
        if (procedure != game_procedure) {
            g_sdl_procedure = procedure;
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(game_procedure));
        }
    }
}

std::optional<Size> actual_size(SDL_Window* window) {
    const HWND hwnd = hwnd_of(window);
    RECT client{};
    if (!hwnd || !GetClientRect(hwnd, &client)) return std::nullopt;
    return Size{client.right - client.left, client.bottom - client.top};
}

int connection_fd(SDL_Window*) { return -1; }

std::optional<FrameExtents> frame_extents(SDL_Window* window) {
    const HWND hwnd = hwnd_of(window);
    if (!hwnd) return std::nullopt;
    RECT frame{0, 0, 0, 0};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    if (!AdjustWindowRectEx(&frame, style, FALSE, ex_style)) return std::nullopt;
    return FrameExtents{-frame.left, frame.right, -frame.top, frame.bottom};
}

bool show_system_box(SystemBox kind, const std::string& caption, const std::string& text, SDL_Window* owner) {
    const UINT icon = kind == SystemBox::error ? MB_ICONSTOP : 0;
    MessageBoxW(hwnd_of(owner), windows::wide(text).c_str(), windows::wide(caption).c_str(),
                MB_OK | icon | MB_SETFOREGROUND);
    return true;
}

// SDL's fullscreen is the window's.
std::optional<bool> system_fullscreen(SDL_Window*) { return std::nullopt; }

bool set_system_fullscreen(SDL_Window*, bool) { return false; }

std::optional<double> desktop_text_dpi() {
    const HDC screen = GetDC(nullptr);
    if (!screen) return std::nullopt;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (dpi <= 0) return std::nullopt;
    return static_cast<double>(dpi);
}

}  // namespace platform

// Input forged as SDL would deliver it from the system, queued for a window of the test's own. Each
// returns whether SDL took the event into its queue.
#pragma once

#include <SDL.h>

namespace test_support {

// A mouse button going down or up (SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP) at a point of the window.
inline bool push_button(Uint32 window, Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return SDL_PushEvent(&e) == 1;
}

// The left button pressed and released at one point.
inline bool push_click(Uint32 window, int x, int y) {
    const bool down = push_button(window, SDL_MOUSEBUTTONDOWN, x, y);
    return push_button(window, SDL_MOUSEBUTTONUP, x, y) && down;
}

inline bool push_motion(Uint32 window, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    return SDL_PushEvent(&e) == 1;
}

// The mouse wheel turned `notches` over the window: above 0 up, away from the player.
inline bool push_wheel(Uint32 window, int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return SDL_PushEvent(&e) == 1;
}

// Text typed (UTF-8, cut to what one event holds).
inline bool push_text(Uint32 window, const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return SDL_PushEvent(&e) == 1;
}

// A key going down (or, with SDL_KEYUP, up) with the modifiers held.
inline bool push_key(Uint32 window, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    return SDL_PushEvent(&e) == 1;
}

// A window event (SDL_WINDOWEVENT_CLOSE, SDL_WINDOWEVENT_FOCUS_LOST, ...) for the window.
inline bool push_window_event(Uint32 window, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = what;
    return SDL_PushEvent(&e) == 1;
}

// The program asked to end, as by the last window closed or a stop signal.
inline bool push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return SDL_PushEvent(&e) == 1;
}

}  // namespace test_support

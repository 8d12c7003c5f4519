// A game controller for the tests: SDL's virtual joystick of the controller type, which SDL maps as
// a standard pad, plugged in and out as a player's would be.
#pragma once

#include <SDL.h>

namespace test_support {

class VirtualPad {
public:
    // Plugs the pad in (the joystick subsystem must be up).
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        if (device >= 0) m_joystick = SDL_JoystickOpen(device);
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool plugged() const { return m_joystick != nullptr; }

    void unplug() {
        if (!m_joystick) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
        SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

    // The state of a button or an axis, sent as events when SDL next reads its joysticks.
    void hold(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(m_joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void tilt(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(m_joystick, axis, value); }

private:
    SDL_Joystick* m_joystick = nullptr;
};

}  // namespace test_support

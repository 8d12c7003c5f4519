// The keyboard's focus on the command slots, and the game controller: Up and Down (Tab and
// Shift+Tab, the d-pad, the left stick) move the focus among the slots the game offers, Enter,
// Space or A take the focused slot; with no focus they go on as a click does. The pointer on a slot
// lights it, and takes the highlight back from the focus.
#include <cstdlib>

#include "app/form.h"

namespace {

// The left stick steps once per push: past half-way it steps, and it must come back into the dead
// zone around the middle before it steps again.
constexpr int stick_push = 16384;
constexpr int stick_rest = 8192;

// The step of a stick held `held` (-1, 0, 1) that moves to `value`; `held` follows it.
int stick_step(int& held, int value) {
    const int way = value >= stick_push ? 1 : value <= -stick_push ? -1 : 0;
    if (way != 0 && way != held) {
        held = way;
        return way;
    }
    if (std::abs(value) < stick_rest) held = 0;
    return 0;
}

}  // namespace

bool TForm1::FocusKeyPress(const gui::Event& key) {
    if (key.key == "Down" || (key.key == "Tab" && !key.shift)) {
        move_focus(1);
        return true;
    }
    if (key.key == "Up" || (key.key == "Tab" && key.shift)) {
        move_focus(-1);
        return true;
    }
    if (m_focus != 0 && (key.text == "\r" || key.text == " ")) {
        press_enter();
        return true;
    }
    return false;
}

// A takes the focused slot or goes on, as Enter does; Start switches fullscreen, as F11 does; Y turns
// speech on and off, as V does; Back is the help, as F1 is.
void TForm1::FormPad(const gui::Event& pad) {
    if (pad.type == gui::Event::Type::controller_axis) {
        if (pad.button_name == "Left Y")
            if (const int step = stick_step(m_stick, pad.value); step != 0) move_focus(step);
        return;
    }
    if (pad.button_name == "Up")
        move_focus(-1);
    else if (pad.button_name == "Down")
        move_focus(1);
    else if (pad.button_name == "A")
        press_enter();
    else if (pad.button_name == "Start")
        view.form.set_fullscreen(!view.form.fullscreen());
    else if (pad.button_name == "Y")
        narrator.toggle_speaking();
    else if (pad.button_name == "Back")
        help();
}

// The next slot offered after the focus (`step` 1) or before it (-1), round from the last to the
// first. With no focus it moves from the slot under the pointer, which has the highlight then; from
// neither, to the first or the last. Nothing while no slot is offered.
void TForm1::move_focus(int step) {
    const auto& offered = core.state().offered;
    std::int32_t k = m_focus;
    if (k == 0 && m_pointed >= 1 && m_pointed <= 4 && offered[static_cast<std::size_t>(m_pointed)]) k = m_pointed;
    for (int tried = 0; tried < 4; ++tried) {
        k = k == 0 ? (step > 0 ? 1 : 4) : (k - 1 + step + 4) % 4 + 1;
        if (offered[static_cast<std::size_t>(k)]) {
            focus_slot(k);
            m_focus_moved = true;
            return;
        }
    }
}

// A player who has moved the focus finds it on the first slot each time slots are offered again,
// without a key to bring it back; one who never has sees no focus.
void TForm1::refocus() {
    if (m_focus != 0 || !m_focus_moved) return;
    const auto& offered = core.state().offered;
    for (std::int32_t k = 1; k <= 4; ++k)
        if (offered[static_cast<std::size_t>(k)]) {
            // Quietly: the slots offered are being said already.
            set_focus(k);
            return;
        }
}

void TForm1::press_enter() {
    if (m_focus != 0)
        send({game::Input::Kind::choose, m_focus});
    else
        send({game::Input::Kind::advance});
}

// The pointer on a slot takes the highlight back from the keyboard's focus, and says the slot once
// as it comes onto it.
void TForm1::ComMouseMove(gui::Control& Sender, int, int) {
    if (m_focus != 0) clear_focus();
    for (std::int32_t k = 1; k <= 4; ++k) {
        if (&view.com(k) != &Sender) continue;
        view.light(k, true);
        m_pointed = k;
        narrator.point(k);
    }
}

void TForm1::ComMouseLeave(gui::Control& Sender) {
    for (std::int32_t k = 1; k <= 4; ++k)
        if (&view.com(k) == &Sender) view.light(k, false);
    narrator.point(0);
    m_pointed = 0;
}

// The focused slot is drawn as the slot under the pointer, and alone: the one the pointer left
// pink goes back to the panel colour. The slot is said as the focus comes onto it.
void TForm1::focus_slot(std::int32_t k) {
    if (k != m_focus) narrator.speak_slot(k);
    set_focus(k);
}

void TForm1::set_focus(std::int32_t k) {
    for (std::int32_t slot = 1; slot <= 4; ++slot) view.light(slot, slot == k);
    m_focus = k;
}

void TForm1::clear_focus() {
    if (m_focus != 0) view.light(m_focus, false);
    m_focus = 0;
}

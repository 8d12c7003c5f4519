// The form's routes: the player's input as the game's inputs, and the game's effects handed to the
// narrator and the view.
#include "app/form.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "gui/application.h"

TForm1::TForm1(game::Random random) : core(library, std::move(random)), view(library), narrator(library, core) {
    wire();
    gui::Application::instance().guard([this] { apply(core.FormCreate()); });
}

void TForm1::wire() {
    view.form.on_key = [this](const gui::Event& key) { FormKeyPress(key); };
    view.form.on_controller = [this](const gui::Event& pad) { FormPad(pad); };
    view.form.on_close_request = [this] { FormCloseQuery(); };
    view.Clicklabel.on_click = [this](gui::Control& sender) { ClicklabelClick(sender); };
    for (gui::Label* slot : {&view.Com1, &view.Com2, &view.Com3, &view.Com4}) {
        slot->on_click = [this](gui::Control& sender) { commandclick(sender); };
        slot->on_mouse_move = [this](gui::Control& sender, int x, int y) { ComMouseMove(sender, x, y); };
        slot->on_mouse_leave = [this](gui::Control& sender) { ComMouseLeave(sender); };
    }
    view.on_revealed = [this] { send({game::Input::Kind::revealed}); };
}

void TForm1::send(const game::Input& input) {
    // The player goes on, or an author's script starts again: what is still being said stops.
    if (input.kind == game::Input::Kind::advance || input.kind == game::Input::Kind::choose ||
        input.kind == game::Input::Kind::trying)
        narrator.cancel();
    apply(core.handle(input));
}

void TForm1::ClicklabelClick(gui::Control&) { send({game::Input::Kind::advance}); }

// Enter and Space go on, as a click does; the digits 1 to 4 take their command slot; V turns speech
// on and off; F1 is the help. The keys of the focus come first.
void TForm1::FormKeyPress(const gui::Event& key) {
    if (key.key == "F1") {
        if (!key.repeat) help();
        return;
    }
    if (FocusKeyPress(key)) return;
    if (key.key == "V") {
        if (!key.repeat) narrator.toggle_speaking();
    } else if (key.text == "\r" || key.text == " ") {
        send({game::Input::Kind::advance});
    } else if (key.text.size() == 1 && key.text[0] >= '1' && key.text[0] <= '4') {
        send({game::Input::Kind::choose, key.text[0] - '0'});
    }
}

void TForm1::commandclick(gui::Control& Sender) {
    for (std::int32_t k = 1; k <= 4; ++k)
        if (&view.com(k) == &Sender) send({game::Input::Kind::choose, k});
}

void TForm1::FormCloseQuery() { send({game::Input::Kind::close}); }

void TForm1::apply(const game::Effects& effects) {
    using Kind = game::Effect::Kind;
    for (auto e = effects.begin(); e != effects.end(); ++e) {
        // Only what is on the screen once the input is done is said: a scene or a menu that a
        // later effect of the same input replaces is never drawn (an author's try passes through
        // the title's stage-0 menu on its way to the script).
        const bool replaced =
            (e->kind == Kind::commands || e->kind == Kind::background) &&
            std::any_of(e + 1, effects.end(), [&](const game::Effect& later) { return later.kind == e->kind; });
        if (!replaced) narrator.speak(*e);
        view.apply(*e);
        if (e->kind == Kind::commands) {
            // The focus goes with its slot, and comes back with the slots offered next.
            if (m_focus != 0 && !view.com(m_focus).visible()) clear_focus();
            refocus();
        }
    }
}

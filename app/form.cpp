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
    view.form.on_controller = [this](const gui::Event& pad) {
        if (!ReviewPad(pad)) FormPad(pad);
    };
    view.form.on_wheel = [this](const gui::Event& wheel) { FormWheel(wheel); };
    view.Historyclick.on_click = [this](gui::Control&) { close_history(); };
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
    const game::Effects effects = core.handle(input);
    // Only what the game takes cuts speech short: the player goes on, takes a slot, or an author's
    // script starts again. An input it drops (a click during a reveal, a digit with no slot, Enter
    // at the choices) changes nothing on the screen, and what is being said is said to its end.
    if ((input.kind == game::Input::Kind::advance || input.kind == game::Input::Kind::choose ||
         input.kind == game::Input::Kind::trying) &&
        !effects.empty())
        narrator.cancel();
    apply(effects);
}

void TForm1::ClicklabelClick(gui::Control&) { send({game::Input::Kind::advance}); }

// Enter and Space go on, as a click does; the digits 1 to 4 take their command slot; V turns speech
// on and off; F1 is the help. R and the history's keys (review.cpp) come first, then the focus's.
void TForm1::FormKeyPress(const gui::Event& key) {
    if (key.key == "F1") {
        if (!key.repeat) help();
        return;
    }
    if (ReviewKeyPress(key) || FocusKeyPress(key)) return;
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
    // What the game does next (an author's save, the window closed) is done on the game's screen.
    if (history.is_open() && !effects.empty()) close_history(false);
    for (auto e = effects.begin(); e != effects.end(); ++e) {
        if (e->kind == Kind::reveal) history.add(app::said_line(library, *e));
        // Only what is on the screen once the input is done is said: a scene or a menu that a
        // later effect of the same input replaces is never drawn (an author's try passes through
        // the title's stage-0 menu on its way to the script).
        const bool replaced =
            (e->kind == Kind::commands || e->kind == Kind::background) &&
            std::any_of(e + 1, effects.end(), [&](const game::Effect& later) { return later.kind == e->kind; });
        if (!replaced) narrator.speak(*e);
        view.apply(*e);
        // A box is closed once the view is past it: its words stop, and when the input ends with
        // it the screen under it is said.
        if (e->kind == Kind::message_box || e->kind == Kind::error_box) narrator.box_closed(e + 1 == effects.end());
        if (e->kind == Kind::commands) {
            // The focus goes with its slot, and comes back with the slots offered next.
            if (m_focus != 0 && !view.com(m_focus).visible()) clear_focus();
            refocus();
        }
    }
}

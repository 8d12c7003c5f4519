// The window's side of the game: the player's input as the game's inputs, the game's effects done
// on the widgets, and the reveal run by the main loop's timer.
#include <algorithm>
#include <utility>

#include "app/edition.h"
#include "app/form.h"
#include "app/layout.h"
#include "gui/application.h"
#include "gui/resources.h"

namespace {

// The pause after each step of the reveal, once the step is on the screen.
constexpr int reveal_pause_ms = 6;

}  // namespace

void TForm1::send(const game::Input& input) {
    // The player goes on, or an author's script starts again: what is still being said stops.
    if (input.kind == game::Input::Kind::advance || input.kind == game::Input::Kind::choose ||
        input.kind == game::Input::Kind::trying)
        m_voice.cancel();
    apply(core.handle(input));
}

void TForm1::ClicklabelClick(gui::Control&) { send({game::Input::Kind::advance}); }

// Enter and Space go on, as a click does; the digits 1 to 4 take their command slot; V turns speech
// on and off. The keys of the focus come first.
void TForm1::FormKeyPress(const gui::Event& key) {
    if (FocusKeyPress(key)) return;
    if (key.key == "V") {
        if (!key.repeat) toggle_speaking();
    } else if (key.text == "\r" || key.text == " ") {
        send({game::Input::Kind::advance});
    } else if (key.text.size() == 1 && key.text[0] >= '1' && key.text[0] <= '4') {
        send({game::Input::Kind::choose, key.text[0] - '0'});
    }
}

void TForm1::commandclick(gui::Control& Sender) {
    for (std::int32_t k = 1; k <= 4; ++k)
        if (&com(k) == &Sender) send({game::Input::Kind::choose, k});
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
        if (!replaced) speak(*e);
        apply(*e);
    }
}

void TForm1::apply(const game::Effect& e) {
    using Kind = game::Effect::Kind;
    auto& app = gui::Application::instance();
    switch (e.kind) {
    case Kind::background:
        // The picture shown already is not decoded again.
        if (e.text == m_background) break;
        // The main screen's picture is a JPEG, decoded as the title gives way to it; the picture it
        // replaces is let go first, so that the two never take memory at once.
        if (e.text == "back") {
            Backimg.set_picture(gui::Bitmap());
            Backimg.set_picture(gui::Bitmap::from_jpeg(gui::find_resource("JPEG", e.text)));
        } else if (e.text == "nuga" && app::edition() == app::Edition::english) {
            // The ending picture's word of affection, in English.
            Backimg.load_dib(gui::find_resource("BITMAP", "nuga_en"));
        } else {
            Backimg.load_dib(gui::find_resource("BITMAP", e.text));
        }
        m_background = e.text;
        break;
    case Kind::ending: form.bring_to_front(Backimg); break;
    case Kind::clicks_to_window: form.bring_to_front(Clicklabel); break;
    case Kind::clicks_to_commands: form.send_to_back(Clicklabel); break;
    case Kind::chara_show: Chara.show(); break;
    case Kind::chara_picture:
        // The picture she holds already is not drawn again.
        if (Chara.picture().surface() != m_reader.picture().surface()) Chara.set_picture(m_reader.picture());
        break;
    case Kind::chara_hide: Chara.hide(); break;
    case Kind::message_place:
        window.move_to(e.x - 10, e.y - 10);
        Meswin.move_to(e.x, e.y);
        Pagecursor.move_to(e.x + 199, e.y + 58);
        break;
    case Kind::message_show: window.show(); break;
    case Kind::message_clear: Meswin.set_caption(""); break;
    // What the player reads comes in the edition's language: a line or a caption of a built-in
    // script, the menu and the farewell by where they stand; an override script as written.
    case Kind::reveal: reveal(shown_rows(e)); break;
    case Kind::commands: show_commands(e.text, e.slots); break;
    case Kind::page_cursor_show: Pagecursor.show(); break;
    case Kind::page_cursor_hide: Pagecursor.hide(); break;
    case Kind::reveal_stop: app.cancel_timer(); break;
    case Kind::chara_forget: Chara.set_picture(gui::Bitmap()); break;
    case Kind::background_back: form.send_to_back(Backimg); break;
    case Kind::message_box: app.message_box(shown_box(e)); break;
    case Kind::error_box: app.show_error(shown_box(e)); break;
    case Kind::close:
        app.cancel_timer();
        form.close();
        break;
    }
}

// What the player reads of an effect, in the edition: a built-in script's rows and choices are
// looked up by where they stand, an override's are shown as written; the menu and boxes always.
std::vector<std::string> TForm1::shown_rows(const game::Effect& e) const {
    return m_builtin_script ? app::shown_rows(e.text, e.rows) : e.rows;
}

std::string TForm1::shown_words(const std::string& where, const game::Effect::Slot& slot) const {
    if (where != "menu" && !m_builtin_script) return slot.words;
    return app::shown(where == "menu" ? where : where + ":choice" + std::to_string(slot.number), slot.words);
}

std::string TForm1::shown_box(const game::Effect& e) const {
    return e.kind == game::Effect::Kind::message_box ? app::shown("farewell", e.text) : app::shown_message(e.message);
}

void TForm1::show_commands(const std::string& where, const std::vector<game::Effect::Slot>& slots) {
    for (std::int32_t k = 1; k <= 4; ++k) {
        gui::Label& label = com(k);
        const auto slot = std::find_if(slots.begin(), slots.end(), [k](const auto& s) { return s.number == k; });
        const bool offered = slot != slots.end();
        if (offered) {
            m_slot_words[static_cast<std::size_t>(k)] = shown_words(where, *slot);
            label.set_caption(slot_prefix(k) + m_slot_words[static_cast<std::size_t>(k)]);
        }
        label.set_visible(offered);
        label.set_enabled(offered);
    }
    // The focus goes with its slot, and comes back with the slots offered next.
    if (m_focus != 0 && !com(m_focus).visible()) clear_focus();
    refocus();
}

// The reveal: two bytes a step, the whole eight-row text set each time and put on the screen, then
// the full pause before the next step. The main loop handles input meanwhile; the game drops an
// advance while its busy mark is set.
void TForm1::reveal(const std::vector<std::string>& rows) {
    m_reveal = {rows, std::vector<std::string>(rows.size()), 0, 0};
    reveal_step();
}

void TForm1::reveal_step() {
    Reveal& r = m_reveal;
    while (r.row < r.text.size() && r.at >= r.text[r.row].size()) {
        ++r.row;
        r.at = 0;
    }
    if (r.row >= r.text.size()) {
        send({game::Input::Kind::revealed});
        return;
    }
    r.shown[r.row].append(r.text[r.row], r.at, 2);
    r.at += 2;
    std::string caption;
    for (std::size_t i = 0; i < r.shown.size(); ++i) {
        if (i > 0) caption += "\r\n";
        caption += r.shown[i];
    }
    Meswin.set_caption(caption);
    if (form.shown()) form.update();
    gui::Application::instance().set_timer(reveal_pause_ms, [this] { reveal_step(); });
}

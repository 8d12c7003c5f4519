// The game's effects done on the widgets, and the reveal run by the main loop's timer.
#include "app/view.h"

#include <algorithm>

#include "app/edition.h"
#include "app/layout.h"
#include "gui/application.h"
#include "gui/resources.h"

namespace app {

namespace {

// The pause after each step of the reveal, once the step is on the screen.
constexpr int reveal_pause_ms = 6;

}  // namespace

void View::apply(const game::Effect& e) {
    using Kind = game::Effect::Kind;
    auto& app = gui::Application::instance();
    switch (e.kind) {
    case Kind::background: show_background(e.text); break;
    case Kind::ending: form.bring_to_front(Backimg); break;
    case Kind::clicks_to_window: form.bring_to_front(Clicklabel); break;
    case Kind::clicks_to_commands: form.send_to_back(Clicklabel); break;
    case Kind::chara_show: Chara.show(); break;
    case Kind::chara_picture:
        // The picture she holds already is not drawn again.
        if (Chara.picture().surface() != m_library.held().surface()) Chara.set_picture(m_library.held());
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
    case Kind::reveal: reveal(m_library.shown_rows(e)); break;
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

void View::show_background(const std::string& name) {
    // The picture shown already is not decoded again.
    if (name == m_background) return;
    // The main screen's picture is a JPEG, decoded as the title gives way to it; the picture it
    // replaces is let go first, so that the two never take memory at once.
    if (name == "back") {
        Backimg.set_picture(gui::Bitmap());
        Backimg.set_picture(gui::Bitmap::from_jpeg(gui::find_resource("JPEG", name)));
    } else if (name == "nuga" && edition() == Edition::english) {
        // The ending picture's word of affection, in English.
        Backimg.load_dib(gui::find_resource("BITMAP", "nuga_en"));
    } else {
        Backimg.load_dib(gui::find_resource("BITMAP", name));
    }
    m_background = name;
}

void View::show_commands(const std::string& where, const std::vector<game::Effect::Slot>& slots) {
    for (std::int32_t k = 1; k <= 4; ++k) {
        gui::Label& label = com(k);
        const auto slot = std::find_if(slots.begin(), slots.end(), [k](const auto& s) { return s.number == k; });
        const bool offered = slot != slots.end();
        if (offered) label.set_caption(slot_prefix(k) + m_library.shown_words(where, *slot));
        label.set_visible(offered);
        label.set_enabled(offered);
    }
}

// The reveal: two bytes a step, the whole eight-row text set each time and put on the screen, then
// the full pause before the next step. The main loop handles input meanwhile; the game drops an
// advance while its busy mark is set.
void View::reveal(const std::vector<std::string>& rows) {
    m_reveal = {rows, std::vector<std::string>(rows.size()), 0, 0};
    reveal_step();
}

void View::reveal_step() {
    Reveal& r = m_reveal;
    while (r.row < r.text.size() && r.at >= r.text[r.row].size()) {
        ++r.row;
        r.at = 0;
    }
    if (r.row >= r.text.size()) {
        if (on_revealed) on_revealed();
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

}  // namespace app

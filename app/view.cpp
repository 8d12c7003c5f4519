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
    case Kind::reveal_stop:
        app.cancel_timer();
        m_reveal.running = m_reveal.paused = false;
        break;
    case Kind::chara_forget: Chara.set_picture(gui::Bitmap()); break;
    case Kind::background_back: form.send_to_back(Backimg); break;
    case Kind::message_box: app.message_box(shown_box(e)); break;
    case Kind::error_box: app.show_error(shown_box(e)); break;
    case Kind::close:
        app.cancel_timer();
        m_reveal.running = m_reveal.paused = false;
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
        r.running = false;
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
    r.running = true;
}

void View::pause_reveal() {
    if (!m_reveal.running) return;
    gui::Application::instance().cancel_timer();
    m_reveal.running = false;
    m_reveal.paused = true;
}

void View::resume_reveal() {
    if (!m_reveal.paused) return;
    m_reveal.paused = false;
    m_reveal.running = true;
    gui::Application::instance().set_timer(reveal_pause_ms, [this] { reveal_step(); });
}

namespace {

// Whether a row shows nothing: empty, or blanks (the indentation of the rows after a 「).
bool blank_row(const std::string& row) {
    for (std::size_t at = 0; at < row.size(); ++at) {
        if (row[at] == ' ') continue;
        if (row.compare(at, 2, "\x81\x40") == 0) {
            ++at;
            continue;
        }
        return false;
    }
    return true;
}

// The rows of a line as the history shows them: the blank ones after its text left out.
std::vector<std::string> history_rows(const SaidLine& line) {
    std::vector<std::string> rows = line.shown;
    while (!rows.empty() && blank_row(rows.back())) rows.pop_back();
    return rows;
}

std::string joined(const std::vector<std::string>& rows) {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) out += (i > 0 ? "\r\n" : "") + rows[i];
    return out;
}

}  // namespace

// The line read at the foot of the panel, and above it as many of the lines before it as there is
// room for, a blank row between two, the nearest last and lowest.
void View::show_history(const History& history) {
    const std::size_t room =
        static_cast<std::size_t>(std::max(1, Historyolder.bounds().h / std::max(1, m_history_font->line_skip())));
    std::vector<std::string> older;  // from the nearest up
    for (std::size_t i = history.at(); i-- > 0;) {
        const std::vector<std::string> rows = history_rows(history.line(i));
        const std::size_t gap = older.empty() ? 0 : 1;
        if (older.size() + gap + rows.size() > room) break;
        if (gap) older.emplace_back();
        older.insert(older.end(), rows.rbegin(), rows.rend());
    }
    // Blank rows above them, so that the nearest stands just over the line read.
    older.resize(room);
    Historyolder.set_caption(joined({older.rbegin(), older.rend()}));
    Historyline.set_caption(joined(history_rows(history.shown())));
    Historyplace.set_caption(std::to_string(history.at() + 1) + " / " + std::to_string(history.size()));
    // Over everything, the click area and the ending's picture included, which come to the front
    // in play.
    for (gui::Label* c : {&Historyclick, &Historywin, &Historyolder, &Historyline, &Historyplace}) {
        if (!m_history_added) form.add(*c);
        form.bring_to_front(*c);
        c->show();
    }
    m_history_added = true;
}

void View::hide_history() {
    for (gui::Label* c : {&Historyclick, &Historywin, &Historyolder, &Historyline, &Historyplace}) c->hide();
}

}  // namespace app

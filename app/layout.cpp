// The window's layout: its controls, colours and fonts, the page cursor and the hover colour of the
// command slots.
#include <array>
#include <utility>
#include <vector>

#include "app/form.h"
#include "app/layout.h"
#include "gui/application.h"
#include "gui/resources.h"
#include "gui/text.h"

namespace {

constexpr gui::Color panel_colour{0x5D, 0x4A, 0x40};
constexpr gui::Color hover_colour{0xE6, 0x3F, 0x85};
constexpr gui::Color white{0xFF, 0xFF, 0xFF};

// The page cursor: "click!" in white pixel letters on the panel colour.
constexpr std::array<const char*, 11> page_cursor_rows = {
    "................#....##", "......#.........#....##", "......#..#......#....##", "..##..#.....###.#.##.##",
    ".#..#.#.....#.#.###..#.", "#.....#..#..#...##...#.", "#.....#..#..#...#.#..#.", "#.....#..#..###.#.#....",
    ".###..#.........#......", "....................##.", "....................##.",
};

gui::Bitmap page_cursor_picture() {
    constexpr int width = 23, height = 11;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(width * height * 3);
    for (const char* row : page_cursor_rows) {
        for (int x = 0; x < width; ++x) {
            const gui::Color c = row[x] == '#' ? white : panel_colour;
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return gui::Bitmap::from_rgb(width, height, rgb.data());
}

}  // namespace

// An ideographic space, the slot's digit, a colon and a space: five bytes.
std::string slot_prefix(std::int32_t slot) { return "\x81\x40" + std::string(1, static_cast<char>('0' + slot)) + ": "; }

const std::vector<std::string>& text_face_families() {
    static const std::vector<std::string> families{"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"};
    return families;
}

std::shared_ptr<gui::Font> text_font(gui::Font::Reading reading) {
    return gui::Font::open(text_face_families(), text_face_height, reading);
}

TForm1::TForm1(game::Random random)
    : core(*this, std::move(random)), form(gui::sjis("NUGAROLL GIRL"), 600, 420), Backimg("Backimg", {0, 0, 600, 420}),
      Clicklabel("Clicklabel", {0, 0, 600, 420}), Select_label("Select_label", {352, 330, 114, 25}),
      Chara("Chara", {210, 66, 185, 306}), Com1("Com1", {456, 248, 114, 27}), Com2("Com2", {456, 281, 114, 27}),
      Com3("Com3", {456, 314, 114, 27}), Com4("Com4", {456, 347, 114, 27}), window("window", {24, 293, 240, 86}),
      Meswin("Meswin", meswin_bounds), Pagecursor("Pagecursor", {224, 361, 23, 11}) {
    build_layout();
    gui::Application::instance().guard([this] { apply(core.FormCreate()); });
}

// The reveal's timer calls back into the form: it goes with it.
TForm1::~TForm1() { gui::Application::instance().cancel_timer(); }

void TForm1::build_layout() {
    for (gui::Control* c : std::initializer_list<gui::Control*>{&Backimg, &Clicklabel, &Select_label, &Chara, &Com1,
                                                                &Com2, &Com3, &Com4, &window, &Meswin, &Pagecursor})
        form.add(*c);

    form.on_key = [this](const gui::Event& key) { FormKeyPress(key); };
    form.on_controller = [this](const gui::Event& pad) { FormPad(pad); };
    form.on_close_request = [this] { FormCloseQuery(); };

    const auto font = text_font();
    Clicklabel.set_transparent(true);
    Clicklabel.on_click = [this](gui::Control& sender) { ClicklabelClick(sender); };

    Select_label.set_transparent(true);
    Select_label.set_font(font, white);
    Select_label.set_alignment(gui::Label::Align::right);
    Select_label.set_vertical_centre(true);
    Select_label.set_enabled(false);
    Select_label.hide();

    Chara.set_transparent(true);

    for (gui::Label* slot : {&Com1, &Com2, &Com3, &Com4}) {
        slot->set_color(panel_colour);
        slot->set_font(font, white);
        slot->set_vertical_centre(true);
        slot->on_click = [this](gui::Control& sender) { commandclick(sender); };
        slot->on_mouse_move = [this](gui::Control& sender, int x, int y) { ComMouseMove(sender, x, y); };
        slot->on_mouse_leave = [this](gui::Control& sender) { ComMouseLeave(sender); };
    }

    window.set_color(panel_colour);
    window.hide();

    Meswin.set_transparent(true);
    Meswin.set_font(font, white);

    Pagecursor.set_autosize(true);
    Pagecursor.set_picture(page_cursor_picture());
    Pagecursor.hide();

    gui::Application::instance().guard(
        [this] { form.set_icon(gui::Bitmap::from_icon_dib(gui::find_resource("ICON", "MAINICON"))); });
}

gui::Label& TForm1::com(std::int32_t slot) { return const_cast<gui::Label&>(std::as_const(*this).com(slot)); }

const gui::Label& TForm1::com(std::int32_t slot) const {
    switch (slot) {
    case 1: return Com1;
    case 2: return Com2;
    case 3: return Com3;
    default: return Com4;
    }
}

// The pointer on a slot takes the highlight back from the keyboard's focus, and says the slot once
// as it comes onto it.
void TForm1::ComMouseMove(gui::Control& Sender, int, int) {
    if (m_focus != 0) clear_focus();
    static_cast<gui::Label&>(Sender).set_color(hover_colour);
    for (std::int32_t k = 1; k <= 4; ++k) {
        if (&com(k) != &Sender) continue;
        m_pointed = k;
        if (k != m_slot_spoken) {
            m_slot_spoken = k;
            speak_slot(k);
        }
    }
}

void TForm1::ComMouseLeave(gui::Control& Sender) {
    static_cast<gui::Label&>(Sender).set_color(panel_colour);
    m_slot_spoken = 0;
    m_pointed = 0;
}

// The focused slot is drawn as the slot under the pointer, and alone: the one the pointer left
// pink goes back to the panel colour. The slot is said as the focus comes onto it.
void TForm1::focus_slot(std::int32_t k) {
    if (k != m_focus) speak_slot(k);
    set_focus(k);
}

void TForm1::set_focus(std::int32_t k) {
    for (std::int32_t slot = 1; slot <= 4; ++slot) com(slot).set_color(slot == k ? hover_colour : panel_colour);
    m_focus = k;
}

void TForm1::clear_focus() {
    if (m_focus != 0) com(m_focus).set_color(panel_colour);
    m_focus = 0;
}

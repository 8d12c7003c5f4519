// The view's layout: its controls, colours and fonts, the page cursor and the hover colour of the
// command slots.
#include <array>
#include <utility>
#include <vector>

#include "app/layout.h"
#include "app/view.h"
#include "gui/application.h"
#include "gui/resources.h"
#include "gui/text.h"

namespace {

constexpr gui::Color panel_colour{0x5D, 0x4A, 0x40};
constexpr gui::Color hover_colour{0xE6, 0x3F, 0x85};
constexpr gui::Color white{0xFF, 0xFF, 0xFF};
constexpr gui::Color soft_white{0xD8, 0xCC, 0xC4};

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

namespace app {

View::View(const Library& library)
    : form(gui::sjis("NUGAROLL GIRL"), 600, 420), Backimg("Backimg", {0, 0, 600, 420}),
      Clicklabel("Clicklabel", {0, 0, 600, 420}), Select_label("Select_label", {352, 330, 114, 25}),
      Chara("Chara", {210, 66, 185, 306}), Com1("Com1", {456, 248, 114, 27}), Com2("Com2", {456, 281, 114, 27}),
      Com3("Com3", {456, 314, 114, 27}), Com4("Com4", {456, 347, 114, 27}), window("window", {24, 293, 240, 86}),
      Meswin("Meswin", meswin_bounds), Pagecursor("Pagecursor", {224, 361, 23, 11}),
      Historyclick("Historyclick", {0, 0, 600, 420}), Historywin("Historywin", {24, 24, 552, 372}),
      Historyolder("Historyolder", {44, 40, 512, 252}), Historyline("Historyline", {44, 304, 512, 64}),
      Historyplace("Historyplace", {44, 372, 512, 16}), m_library(library) {
    build_layout();
}

View::~View() { gui::Application::instance().cancel_timer(); }

void View::build_layout() {
    for (gui::Control* c : std::initializer_list<gui::Control*>{&Backimg, &Clicklabel, &Select_label, &Chara, &Com1,
                                                                &Com2, &Com3, &Com4, &window, &Meswin, &Pagecursor})
        form.add(*c);

    const auto font = text_font();
    Clicklabel.set_transparent(true);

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
    }

    window.set_color(panel_colour);
    window.hide();

    Meswin.set_transparent(true);
    Meswin.set_font(font, white);

    // The history: the panel and the line read as the message window draws them, the lines before
    // it and its place in a softer white; the click area over the whole window takes every click.
    // They join the window as the history first opens.
    Historyclick.set_transparent(true);
    Historywin.set_color(panel_colour);
    Historywin.set_enabled(false);
    for (gui::Label* text : {&Historyolder, &Historyline, &Historyplace}) {
        text->set_transparent(true);
        text->set_font(font, text == &Historyline ? white : soft_white);
        text->set_enabled(false);
    }
    Historyplace.set_alignment(gui::Label::Align::right);
    m_history_font = font;
    hide_history();

    Pagecursor.set_autosize(true);
    Pagecursor.set_picture(page_cursor_picture());
    Pagecursor.hide();

    gui::Application::instance().guard(
        [this] { form.set_icon(gui::Bitmap::from_icon_dib(gui::find_resource("ICON", "MAINICON"))); });
}

gui::Label& View::com(std::int32_t slot) { return const_cast<gui::Label&>(std::as_const(*this).com(slot)); }

const gui::Label& View::com(std::int32_t slot) const {
    switch (slot) {
    case 1: return Com1;
    case 2: return Com2;
    case 3: return Com3;
    default: return Com4;
    }
}

void View::light(std::int32_t slot, bool lit) { com(slot).set_color(lit ? hover_colour : panel_colour); }

}  // namespace app

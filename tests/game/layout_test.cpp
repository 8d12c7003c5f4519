// The composed screen: controls and their stacking, colours, the page cursor, the character
// picture's key colour and clipping, and the places of the message window.
#include <array>
#include <cstdint>
#include <map>
#include <set>

#include "tests/game/harness.h"

using namespace game_test;

namespace {

constexpr gui::Color panel{0x5D, 0x4A, 0x40};
constexpr gui::Color hover{0xE6, 0x3F, 0x85};
constexpr gui::Color white{255, 255, 255};

}  // namespace

TEST_F(Game, ControlsStartWhereTheLayoutPutsThem) {
    struct Expect {
        gui::Control* control;
        gui::Rect bounds;
        bool visible, enabled;
    };
    TForm1& f = *form;
    const std::vector<Expect> expected = {
        {&f.view.Backimg, {0, 0, 600, 420}, true, true},    {&f.view.Select_label, {352, 330, 114, 25}, false, false},
        {&f.view.Chara, {210, 66, 185, 306}, true, true},   {&f.view.Com1, {456, 248, 114, 27}, false, false},
        {&f.view.Com2, {456, 281, 114, 27}, false, false},  {&f.view.Com3, {456, 314, 114, 27}, false, false},
        {&f.view.Com4, {456, 347, 114, 27}, false, false},  {&f.view.window, {24, 293, 240, 86}, false, true},
        {&f.view.Meswin, {40, 305, 220, 50}, true, true},   {&f.view.Pagecursor, {224, 361, 23, 11}, false, true},
        {&f.view.Clicklabel, {0, 0, 600, 420}, true, true},  // brought to the front at creation
    };
    ASSERT_EQ(f.view.form.controls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].control->name());
        EXPECT_EQ(f.view.form.controls()[i], expected[i].control);
        EXPECT_EQ(expected[i].control->bounds(), expected[i].bounds);
        EXPECT_EQ(expected[i].control->visible(), expected[i].visible);
        EXPECT_EQ(expected[i].control->enabled(), expected[i].enabled);
    }
    EXPECT_TRUE(f.view.Meswin.caption().empty());
    EXPECT_TRUE(f.view.Chara.picture().empty());
    EXPECT_EQ(f.view.form.client_width(), 600);
    EXPECT_EQ(f.view.form.client_height(), 420);
    EXPECT_EQ(f.view.form.caption(), "NUGAROLL GIRL");
}

TEST_F(Game, SlotsAreFilledPanelsThatTurnPinkUnderThePointer) {
    scripts("call", 3, {"「はじめまして」story=1.", "end"});
    scripts("talk", 10, {"「はなし」", "end"});
    start();
    key("1");
    click();
    ASSERT_EQ(visible_slots().size(), 4u);
    form->view.form.repaint();
    for (int k = 1; k <= 4; ++k) {
        const int top = 248 + 33 * (k - 1);
        // The right edge of a slot holds no text; the 6 pixels below it show the background.
        EXPECT_EQ(form->view.form.pixel(568, top), panel) << k;
        EXPECT_EQ(form->view.form.pixel(569, top + 26), panel) << k;
        EXPECT_NE(form->view.form.pixel(569, top + 27), panel) << k;
        EXPECT_NE(form->view.form.pixel(570, top + 5), panel) << k;
    }
    // White text stands in every slot.
    auto has_white = [this](gui::Rect r) {
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (form->view.form.pixel(x, y) == white) return true;
        return false;
    };
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(has_white(form->view.com(k).bounds())) << k;

    push_move(560, 290);
    flush();
    form->view.form.repaint();
    EXPECT_EQ(form->view.form.pixel(568, 281), hover);
    EXPECT_EQ(form->view.form.pixel(568, 248), panel);
    EXPECT_TRUE(has_white(form->view.Com2.bounds()));
    push_move(560, 320);
    flush();
    form->view.form.repaint();
    EXPECT_EQ(form->view.form.pixel(568, 281), panel);
    EXPECT_EQ(form->view.form.pixel(568, 314), hover);

    // The slot clicked is hidden while the pointer rests on it; it is pink until the pointer
    // moves again, then back to the panel colour.
    push_click(560, 320);
    flush();
    EXPECT_FALSE(form->view.Com3.visible());
    EXPECT_EQ(form->view.Com3.color(), hover);
    push_move(100, 100);
    flush();
    EXPECT_EQ(form->view.Com3.color(), panel);
    // A digit changes no colour.
    click();
    push_move(560, 260);
    flush();
    key("2");
    EXPECT_EQ(form->view.Com1.color(), hover);
    EXPECT_EQ(form->view.Com2.color(), panel);
}

TEST_F(Game, PageCursorIsDrawnFromItsPixelTable) {
    static const std::array<const char*, 11> picture = {
        "................#....##", "......#.........#....##", "......#..#......#....##", "..##..#.....###.#.##.##",
        ".#..#.#.....#.#.###..#.", "#.....#..#..#...##...#.", "#.....#..#..#...#.#..#.", "#.....#..#..###.#.#....",
        ".###..#.........#......", "....................##.", "....................##.",
    };
    scripts("call", 3, {"「はじめまして」", "end"});
    start();
    key("1");
    ASSERT_TRUE(form->view.Pagecursor.visible());
    form->view.form.repaint();
    const gui::Rect frame = form->view.window.bounds();
    const gui::Rect cursor = form->view.Pagecursor.bounds();
    EXPECT_EQ(cursor, (gui::Rect{frame.x + 209, frame.y + 68, 23, 11}));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 23; ++x)
            ASSERT_EQ(form->view.form.pixel(cursor.x + x, cursor.y + y), picture[y][x] == '#' ? white : panel)
                << x << "," << y;
    // The frame is a solid panel, the text starts 10 pixels into it.
    EXPECT_EQ(form->view.form.pixel(frame.x, frame.y), panel);
    EXPECT_EQ(form->view.form.pixel(frame.x + 239, frame.y + 85), panel);
    EXPECT_EQ(form->view.Meswin.bounds(), (gui::Rect{frame.x + 10, frame.y + 10, 220, 50}));
}

TEST_F(Game, CharacterPictureIsKeyedAndClipped) {
    // 250 × 400: larger than the character area. Its bottom-left pixel is the key colour; one
    // pixel is the key colour one step off, and must be drawn.
    const gui::Color key_colour{10, 200, 30}, fill{90, 40, 160}, near_key{10, 200, 31};
    const int h = 400;
    // The keyed block and the near pixel lie where no place of the message frame reaches.
    test_support::write_bmp24("files/ch042.bmp", 250, h, [&](int x, int y) {
        if (x >= 60 && x < 100 && y < 40) return key_colour;
        if (x == 80 && y == 50) return near_key;
        if (x == 0 && y == h - 1) return key_colour;
        return fill;
    });
    scripts("call", 3, {"ch042「みて」", "end"});
    start();
    const gui::Color behind_key = [&] {
        form->view.form.repaint();
        return form->view.form.pixel(275, 71);
    }();
    key("1");
    form->view.form.repaint();
    EXPECT_EQ(form->view.form.pixel(275, 71), behind_key);  // key colour: the scene shows
    EXPECT_EQ(form->view.form.pixel(290, 116), near_key);   // one step off: drawn
    EXPECT_EQ(form->view.form.pixel(300, 250), fill);
    EXPECT_EQ(form->view.form.pixel(394, 371), fill);  // the area's last pixel
    EXPECT_NE(form->view.form.pixel(395, 250), fill);  // cut at the right edge
    EXPECT_NE(form->view.form.pixel(300, 372), fill);  // and at the bottom
}

TEST_F(Game, FrameAndLastLineStayBesideTheMenu) {
    scripts("call", 3, {"「はじめまして」story=1.", "「またね」", "end"});
    start();
    key("1");
    click();
    click();
    ASSERT_EQ(state().gamemode, Gamemode::main);
    form->view.form.repaint();
    const gui::Rect frame = form->view.window.bounds();
    EXPECT_EQ(form->view.form.pixel(frame.x + 1, frame.y + 1), panel);
    EXPECT_EQ(rows()[0], S("「またね」"));
    bool text = false;
    const gui::Rect m = form->view.Meswin.bounds();
    for (int y = m.y; y < m.y + 15; ++y)
        for (int x = m.x; x < m.x + 60; ++x) text = text || form->view.form.pixel(x, y) == white;
    EXPECT_TRUE(text);
    EXPECT_FALSE(form->view.Pagecursor.visible());
}

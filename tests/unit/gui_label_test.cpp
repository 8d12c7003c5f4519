// A label whose text grows at the end (the message text of a reveal) is drawn glyph by glyph;
// at every step its pixels must be exactly those of SDL_ttf drawing each whole line, clipped.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/label.h"
#include "gui/text.h"
#include "gui/window.h"

namespace {

using gui::Color;
using gui::Rect;

constexpr Color ground_colour{93, 74, 64};
constexpr Color text_colour{255, 255, 255};

std::shared_ptr<gui::Font> text_font() { return gui::Font::open({"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"}, 13); }

using Frame = std::vector<std::uint32_t>;

// The game's message window: a transparent 220 x 50 label over the panel colour.
class GuiLabel : public ::testing::Test {
protected:
    static constexpr int width = 300, height = 90;
    static constexpr Rect meswin{40, 20, 220, 50};

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        gui::Application& app = gui::Application::instance();
        app.initialize();
        app.set_main_window(&window);
        ground.set_color(ground_colour);
        mes.set_transparent(true);
        mes.set_font(text_font(), text_colour);
        window.add(ground);
        window.add(mes);
        window.show();
        window.repaint();
    }

    Frame frame() const {
        Frame px;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Color c = window.pixel(x, y);
                px.push_back(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
            }
        return px;
    }

    // What the window shows with SDL_ttf drawing every line of the caption whole.
    static Frame reference(const std::vector<std::string>& lines) {
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, ground_colour.r, ground_colour.g, ground_colour.b));
        const SDL_Rect clip{meswin.x, meswin.y, meswin.w, meswin.h};
        SDL_SetClipRect(target, &clip);
        const int skip = text_font()->line_skip();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string utf8 = gui::to_utf8(lines[i]);
            if (utf8.empty()) continue;
            SDL_Surface* text = TTF_RenderUTF8_Blended(text_font()->ttf(), utf8.c_str(),
                                                       SDL_Color{text_colour.r, text_colour.g, text_colour.b, 255});
            if (!text) continue;
            SDL_Rect at{meswin.x, meswin.y + static_cast<int>(i) * skip, text->w, text->h};
            SDL_BlitSurface(text, nullptr, target, &at);
            SDL_FreeSurface(text);
        }
        Frame px;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                px.push_back(static_cast<const std::uint32_t*>(target->pixels)[y * target->pitch / 4 + x] & 0xFFFFFF);
        SDL_FreeSurface(target);
        return px;
    }

    gui::Window window{"label", width, height};
    gui::Label ground{"ground", {0, 0, width, height}};
    gui::Label mes{"mes", meswin};
};

// Where two frames differ, for the failure message.
std::string difference(const Frame& a, const Frame& b, int width) {
    int count = 0;
    std::string first;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (count++ == 0) {
            char values[64];
            std::snprintf(values, sizeof values, " (%06x, not %06x)", a[i], b[i]);
            first = std::to_string(i % width) + "," + std::to_string(i / width) + values;
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ, the first at " + first;
}

std::string join(const std::vector<std::string>& rows) {
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) text += (r > 0 ? "\r\n" : "") + rows[r];
    return text;
}

// The reveal as the game makes it: two bytes a step, row after row, eight rows always set, each
// step repainting only what the label marked as changed.
TEST_F(GuiLabel, TextGrowingByTwoBytesIsDrawnAsTheWholeLinesAtEveryStep) {
    const std::vector<std::vector<std::string>> lines = {
        // Rows after one holding the opening bracket are indented by two spaces.
        {gui::sjis("「わあっ、ほんとに？"), gui::sjis("  ヌガロールはね、"), gui::sjis("  いちばん好きなの！」"), "  ",
         "  ", "  ", "  ", "  "},
        // Rows far past the right edge, in double-byte and single-byte letters.
        {gui::sjis("あいうえおかきくけこさしすせそたちつてとなにぬねの"
                   "はひふへほまみむめもやゆよらりるれろわをん"),
         "WAVAWAVAWAVA To Ty Yo jjj fi fl AVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAV"},
        // A single byte before a double-byte character splits it across two steps; glyphs that
        // reach left of the pen or below the descent; half-width katakana; bytes that are no
        // character at all, one of them a lead byte whose trail starts a character.
        {"j" + gui::sjis("「漢字」gyÅ") + "\xB1\xB2\xB3" + "(j)" + gui::sjis("ｊ") + "A\x80" + "\xFD" + "Z\x81",
         "\x85\x81\x40\x85\x85" + gui::sjis("あ")},
    };
    for (const auto& rows : lines) {
        std::vector<std::string> shown(rows.size());
        mes.set_caption("");
        window.repaint();
        int steps = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t at = 0; at < rows[i].size(); at += 2) {
                shown[i].append(rows[i], at, 2);
                mes.set_caption(join(shown));
                ++steps;
                window.update();
                ASSERT_EQ(difference(frame(), reference(shown), width), "")
                    << "row " << i + 1 << ", step " << steps << ": " << ::testing::PrintToString(shown[i]);
            }
        }
    }
}

TEST_F(GuiLabel, AnyOtherChangeOfTheCaptionDrawsItAnew) {
    const std::vector<std::vector<std::string>> captions = {
        {"WAVE", "jolly"},         {"WAV", "jolly"},  // shorter
        {"WAV", "jelly"},                             // changed in the middle
        {"WAV", "jelly", "x"},                        // one more line
        {"jWAV", "jelly", "x"},                       // grown at the front
        {gui::sjis("漢&&字"), ""},                    // "&&" draws one "&"
    };
    for (const auto& rows : captions) {
        mes.set_caption(join(rows));
        window.update();
        std::vector<std::string> expected = rows;
        for (std::string& row : expected)
            if (const auto p = row.find("&&"); p != std::string::npos) row.erase(p, 1);
        EXPECT_EQ(difference(frame(), reference(expected), width), "") << join(rows);
    }
}

}  // namespace

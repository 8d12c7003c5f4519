// What the player reads of the built-in game, found as the game finds it rather than by the tool
// that writes the catalogues: each line of the built-in scripts as the script reader takes it, the
// menu's words at a story stage, the farewell. For the tests that hold each of them against a
// catalogue.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "game/scripts.h"
#include "gui/resources.h"
#include "script/linebuffer.h"
#include "script/reader.h"
#include "tests/game/harness.h"

namespace game_test {

// Calls `each` with the place of every line of the built-in scripts ("talk1:3") and what the
// reader takes of it, read alone; the headers that choose where a script begins, which a built-in
// script never reads as a line, and the lines the reader reads on past are left out.
inline void
for_each_builtin_line(const std::function<void(const std::string& where, const script::LineAlone& alone)>& each) {
    for (const std::string& name : game::script_names()) {
        const std::span<const std::uint8_t> bytes = gui::find_resource("TEXT", name);
        LineBuffer script;
        script.load({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        for (std::size_t index = 0; index < script.count(); ++index) {
            const auto line = static_cast<std::int32_t>(index + 1);
            if (script.line(index).starts_with("page_")) continue;
            const script::LineAlone alone = script::read_line_alone(script, line, {.loaded = true});
            if (alone.reads_on) continue;
            each(name + ":" + std::to_string(line), alone);
        }
    }
}

// The game with what the player reads of it beyond the scripts' lines.
class BuiltInTexts : public Game {
protected:
    // The menu's words (Shift-JIS) in the order of their slots, as the game sets them at story
    // `stage`: a script that ends at once, tried at that stage, leaves its menu.
    std::vector<std::string> menu_at(std::int32_t stage) {
        script("rest", {"end"});
        begin("rest", {}, stage);
        std::vector<std::string> words;
        for (std::size_t k = 1; k <= 4; ++k)
            if (!state().comtext[k].empty()) words.push_back(state().comtext[k]);
        return words;
    }
    // The farewell (Shift-JIS), as the message box the click on the ending picture shows; "" when
    // no such box is shown.
    std::string farewell() {
        script("bye", {"story=99.end"});
        begin("bye");
        EXPECT_EQ(state().gamemode, Gamemode::end);
        click();
        for (const Box& b : boxes)
            if (b.kind == gui::BoxKind::message) return b.text;
        return "";
    }
};

}  // namespace game_test

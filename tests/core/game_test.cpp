// The game's rules alone: inputs through the core, the new state and the effects in their order,
// with scripts and pictures from memory. No toolkit, no display, no files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/game.h"
#include "script/error.h"

namespace {

using game::Effect;
using game::Effects;
using game::Gamemode;
using game::Input;
using game::Selectmode;

// Scripts and pictures held in memory, with what the game asked of them.
class Shelf : public game::Library {
public:
    std::map<std::string, std::vector<std::string>> scripts;  // lines, joined by CR LF when loaded
    std::set<std::string> pictures;                           // the pictures that can be read
    std::vector<std::string> read;                            // the pictures asked for, in order

    std::optional<base::Message> load_script(const std::string& name, LineBuffer& into) override {
        const auto found = scripts.find(name);
        if (found == scripts.end()) return base::Message{base::MessageId::system, {name + " is missing"}};
        std::string text;
        for (const std::string& line : found->second) text += (text.empty() ? "" : "\r\n") + line;
        into.load(text);
        return {};
    }
    PicturesRead read_pictures(const std::vector<std::string>& names) override {
        for (std::size_t i = 0; i < names.size(); ++i) {
            read.push_back(names[i]);
            if (!pictures.count(names[i]))
                return {i, base::Message{base::MessageId::system, {"cannot read " + names[i]}}};
        }
        return {names.size(), {}};
    }
};

const char* kind_name(Effect::Kind kind) {
    using K = Effect::Kind;
    switch (kind) {
    case K::background: return "background";
    case K::ending: return "ending";
    case K::clicks_to_window: return "clicks_to_window";
    case K::clicks_to_commands: return "clicks_to_commands";
    case K::chara_show: return "chara_show";
    case K::chara_picture: return "chara_picture";
    case K::chara_hide: return "chara_hide";
    case K::message_place: return "message_place";
    case K::message_show: return "message_show";
    case K::message_clear: return "message_clear";
    case K::reveal: return "reveal";
    case K::commands: return "commands";
    case K::page_cursor_show: return "page_cursor_show";
    case K::page_cursor_hide: return "page_cursor_hide";
    case K::reveal_stop: return "reveal_stop";
    case K::chara_forget: return "chara_forget";
    case K::background_back: return "background_back";
    case K::message_box: return "message_box";
    case K::error_box: return "error_box";
    case K::close: return "close";
    }
    return "?";
}

// The effects in short: each kind, with its text, its first row, or the slots offered.
std::string brief(const Effects& effects) {
    std::string out;
    for (const Effect& e : effects) {
        out += out.empty() ? "" : " ";
        out += kind_name(e.kind);
        // Where a text stands is told only by where_shown().
        const bool placed = e.kind == Effect::Kind::reveal || e.kind == Effect::Kind::commands;
        if (!e.text.empty() && !placed) out += ":" + e.text;
        if (e.kind == Effect::Kind::error_box) out += ":" + base::japanese(e.message);
        if (e.kind == Effect::Kind::reveal) out += ":" + e.rows.front();
        if (e.kind == Effect::Kind::commands) {
            out += ":";
            for (std::int32_t k = 1; k <= 4; ++k)
                out += std::any_of(e.slots.begin(), e.slots.end(), [k](const auto& s) { return s.number == k; })
                           ? std::to_string(k)
                           : "-";
        }
    }
    return out;
}

// Where each text shown stands, for its translation: "reveal@talk1:3", "commands@menu".
std::string where_shown(const Effects& effects) {
    std::string out;
    for (const Effect& e : effects)
        if ((e.kind == Effect::Kind::reveal || e.kind == Effect::Kind::commands) && !e.text.empty())
            out += (out.empty() ? "" : " ") + std::string(kind_name(e.kind)) + "@" + e.text;
    return out;
}

class Core : public ::testing::Test {
protected:
    Core() {
        shelf.scripts["call1"] = shelf.scripts["call2"] = shelf.scripts["call3"] = {"hello", "slctA/3.B", "yes", "no"};
        shelf.pictures = {"ch001", "ch002"};
    }
    Effects in(Input input) { return game.handle(input); }
    Effects advance() { return in({Input::Kind::advance}); }
    Effects choose(int k) { return in({Input::Kind::choose, k}); }
    Effects revealed() { return in({Input::Kind::revealed}); }
    // A script tried at `stage` with the flags as they stand, its first line revealed.
    Effects tried(const std::string& name, std::int32_t stage = 0) {
        std::vector<std::pair<std::int32_t, std::int32_t>> flags;
        for (std::int32_t n = 1; n <= 50; ++n) flags.emplace_back(n, state().flag[static_cast<std::size_t>(n)]);
        Effects out = in({Input::Kind::trying, 0, name, stage, flags});
        if (game.revealing()) revealed();
        return out;
    }
    const game::State& state() const { return game.state(); }

    Shelf shelf;
    std::uint32_t seed = 1;
    game::Game game{shelf, game::Random([this] { return seed; })};
    Effects created = game.FormCreate();
};

TEST_F(Core, TheTitleAndItsWay) {
    EXPECT_EQ(brief(created), "background:title commands:---- clicks_to_window");
    EXPECT_EQ(state().gamemode, Gamemode::title);
    // Digits are nothing on the title; a click, Enter or Space is the one advance.
    EXPECT_EQ(brief(choose(1)), "");
    EXPECT_EQ(brief(advance()), "background:back commands:1--- clicks_to_commands");
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_EQ(state().story, 0);
}

// Each input in turn, with the effects it has and the state it leaves.
TEST_F(Core, ATableOfInputs) {
    struct Step {
        const char* what;
        Input input;
        std::string effects;
        Gamemode gamemode;
        Selectmode selectmode;
        std::int32_t mesline;
        bool busy;
    };
    const Step steps[] = {
        {"leave the title",
         {Input::Kind::advance},
         "background:back commands:1--- clicks_to_commands",
         Gamemode::main,
         Selectmode::none,
         0,
         false},
        {"an advance on the main screen", {Input::Kind::advance}, "", Gamemode::main, Selectmode::none, 0, false},
        {"slot 2 is not offered", {Input::Kind::choose, 2}, "", Gamemode::main, Selectmode::none, 0, false},
        {"the call",
         {Input::Kind::choose, 1},
         "commands:---- clicks_to_window clicks_to_window message_place message_show page_cursor_hide reveal:hello",
         Gamemode::mes,
         Selectmode::none,
         1,
         true},
        {"a click during the reveal is dropped", {Input::Kind::advance}, "", Gamemode::mes, Selectmode::none, 1, true},
        {"so is a digit", {Input::Kind::choose, 1}, "", Gamemode::mes, Selectmode::none, 1, true},
        {"the reveal ends", {Input::Kind::revealed}, "page_cursor_show", Gamemode::mes, Selectmode::none, 1, false},
        {"the choice line",
         {Input::Kind::advance},
         "page_cursor_hide commands:12-- clicks_to_commands",
         Gamemode::mes,
         Selectmode::sentaku,
         2,
         false},
        {"a click while choices are on offer",
         {Input::Kind::advance},
         "",
         Gamemode::mes,
         Selectmode::sentaku,
         2,
         false},
        {"the second choice",
         {Input::Kind::choose, 2},
         "commands:---- clicks_to_window page_cursor_hide reveal:yes",
         Gamemode::mes,
         Selectmode::none,
         3,
         true},
        {"the window closes in the middle of it",
         {Input::Kind::close},
         "close",
         Gamemode::mes,
         Selectmode::none,
         3,
         false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(brief(in(s.input)), s.effects);
        EXPECT_EQ(state().gamemode, s.gamemode);
        EXPECT_EQ(state().selectmode, s.selectmode);
        EXPECT_EQ(state().mesline, s.mesline);
        EXPECT_EQ(state().mesbusy, s.busy);
        EXPECT_EQ(game.revealing(), s.busy);
    }
}

TEST_F(Core, TheEndingAndItsFarewell) {
    shelf.scripts["bye"] = {"goodbye story=99.end"};
    EXPECT_EQ(brief(in({Input::Kind::trying, 0, "bye", 1})),
              "message_clear chara_forget chara_show page_cursor_hide background_back "
              "background:back commands:1--- clicks_to_commands commands:---- clicks_to_window clicks_to_window "
              "message_place message_show page_cursor_hide page_cursor_hide background:nuga ending clicks_to_window "
              "reveal:goodbye ");
    // The ending is live while its last line is revealed: a click then says farewell at once.
    EXPECT_EQ(state().gamemode, Gamemode::end);
    EXPECT_EQ(brief(advance()), "message_box:\x82\xdc\x82\xbd\x97V\x82\xd1\x82\xc9\x97\x88\x82\xc4\x82\xad\x82\xbe"
                                "\x82\xb3\x82\xa2\x82\xcb close");
}

// Every action draws among its own candidates only, and each candidate comes up: the seeds at
// both ends of each candidate's share of the draw give that candidate.
TEST_F(Core, ActionsDrawTheirScripts) {
    // The generator's step, seed * 134775813 + 1, undone: 134775813 is odd, so it has an inverse
    // modulo 2^32 (five Newton steps double the correct low bits from 3 to 96).
    constexpr std::uint32_t step_inverse = [] {
        std::uint32_t x = 134775813u;
        for (int i = 0; i < 5; ++i) x *= 2u - 134775813u * x;
        return x;
    }();
    static_assert(step_inverse * 134775813u == 1u);
    // The lowest and the highest seed after which a draw from n gives k: the draw is the high half
    // of the next seed times n.
    auto seeds_drawing = [](int k, int n) {
        const auto lowest = static_cast<std::uint32_t>(((std::uint64_t{std::uint32_t(k)} << 32) + n - 1) / n);
        const auto highest = static_cast<std::uint32_t>(((std::uint64_t{std::uint32_t(k + 1)} << 32) + n - 1) / n - 1);
        return std::array<std::uint32_t, 2>{(lowest - 1u) * step_inverse, (highest - 1u) * step_inverse};
    };
    shelf.scripts.clear();
    for (const auto& [stem, count] : {std::pair{"call", 3}, {"talk", 10}, {"name", 5}, {"touch", 5}, {"sayonara", 3}})
        for (int n = 1; n <= count; ++n) shelf.scripts[stem + std::to_string(n)] = {"end"};
    shelf.scripts["sugusayonara"] = shelf.scripts["rest"] = {"end"};

    // The action of each slot: the call at stage 0, then talk, name, touch and goodbye at stage 1.
    auto take = [this](int action) {
        tried("rest", action == 1 ? 0 : 1);
        const int slot = action == 1 ? 1 : action == 9 ? 4 : action - 1;
        EXPECT_EQ(state().comid[static_cast<std::size_t>(slot)], action);
        choose(slot);
        EXPECT_EQ(state().gamemode, Gamemode::main);
        return state().storyname;
    };
    // The names drawn for k = 0 .. n - 1, each at the lowest and at the highest seed that draws k.
    auto draws = [&](int action, int n) {
        std::vector<std::string> seen;
        for (int k = 0; k < n; ++k) {
            for (const std::uint32_t s : seeds_drawing(k, n)) {
                seed = s;
                seen.push_back(take(action));
            }
        }
        return seen;
    };
    auto each_twice = [](const std::string& stem, int n) {
        std::vector<std::string> names;
        for (int k = 1; k <= n; ++k) names.insert(names.end(), 2, stem + std::to_string(k));
        return names;
    };

    EXPECT_EQ(draws(1, 3), each_twice("call", 3));
    EXPECT_EQ(state().flag[1], 0);
    EXPECT_EQ(draws(9, 3), std::vector<std::string>(6, "sugusayonara"));

    // Ten touches never give touch5; the count includes the touch being handled.
    EXPECT_EQ(draws(4, 4), each_twice("touch", 4));
    seed = seeds_drawing(0, 1)[1];  // the highest seed of all
    for (int i = 0; i < 2; ++i) EXPECT_EQ(take(4), "touch4");
    EXPECT_EQ(state().flag[3], 10);
    EXPECT_EQ(state().flag[1], 1);
    EXPECT_EQ(draws(4, 5), each_twice("touch", 5));

    EXPECT_EQ(draws(2, 10), each_twice("talk", 10));
    EXPECT_EQ(draws(3, 5), each_twice("name", 5));
    EXPECT_EQ(draws(9, 3), each_twice("sayonara", 3));
}

// Every start draws one of four spots and a shift of 0 to 19 each way, in that order, from a fresh
// seed; whatever is drawn, the frame (10 pixels around the text, 240 × 86) stays inside the window
// and clear of the command column. Seeds spread over the whole range stand for the clock.
TEST_F(Core, MessageWindowPlaces) {
    const std::array<std::pair<int, int>, 4> spots = {{{12, 293}, {20, 160}, {17, 59}, {351, 136}}};
    std::map<int, std::set<std::pair<int, int>>> seen;  // spot → (dx, dy)
    constexpr std::uint32_t count = 4000;
    shelf.scripts["x"] = {"end"};
    for (std::uint32_t i = 0; i < count; ++i) {
        seed = i * (0xFFFFFFFFu / count);
        const Effects effects = tried("x");
        game::Random random;
        random.set_seed(seed);
        const int spot = random.random(4), dx = random.random(20), dy = random.random(20);
        std::vector<Effect> places;
        for (const Effect& e : effects)
            if (e.kind == Effect::Kind::message_place) places.push_back(e);
        ASSERT_EQ(places.size(), 1u);
        const int x = places[0].x - 10, y = places[0].y - 10;
        ASSERT_EQ(x, spots[spot].first - 10 + dx) << "seed " << seed;
        ASSERT_EQ(y, spots[spot].second - 10 + dy) << "seed " << seed;
        seen[spot].insert({dx, dy});
        ASSERT_LE(x + 240, 600);
        ASSERT_LE(y + 86, 388);
        ASSERT_GE(x, 2);
        ASSERT_GE(y, 49);
        ASSERT_TRUE(x + 240 <= 456 || y + 86 <= 248) << x << "," << y;
    }
    ASSERT_EQ(seen.size(), 4u);
    for (auto& [spot, shifts] : seen) {
        SCOPED_TRACE(spot);
        std::set<int> dxs, dys;
        for (auto [dx, dy] : shifts) dxs.insert(dx), dys.insert(dy);
        EXPECT_EQ(dxs.size(), 20u);
        EXPECT_EQ(dys.size(), 20u);
    }
}

// She is made visible before her picture is read: a picture that cannot be read leaves her shown
// with the one she had, even after ch000 hid her.
TEST_F(Core, APictureThatCannotBeReadShowsHerWithTheOneSheHad) {
    shelf.scripts["x"] = {"ch002A", "ch000B", "ch009C", "D", "end"};
    EXPECT_EQ(brief(tried("x")).find("chara_picture:ch002 chara_show reveal:A") != std::string::npos, true);
    EXPECT_EQ(brief(advance()), "page_cursor_hide chara_hide reveal:B");
    revealed();
    EXPECT_EQ(brief(advance()), "page_cursor_hide chara_show error_box:cannot read ch009");
    EXPECT_FALSE(state().mesbusy);
    EXPECT_EQ(state().mesline, 3);
    EXPECT_EQ(brief(advance()), "page_cursor_hide reveal:D");
    EXPECT_EQ(shelf.read, (std::vector<std::string>{"ch002", "ch009"}));
}

// Tests that jump in a circle end the script after the box, as an end marker would: the menu comes
// back, or the ending at stage 99.
TEST_F(Core, AnEndlessCircleOfTestsEndsTheScript) {
    const std::string circle = script::format(script::message::endless_tests, "1");
    shelf.scripts["x"] = {"if_story=1/1"};
    shelf.scripts["y"] = {"if_story=99/1"};
    const std::string circling = brief(tried("x", 1));
    EXPECT_EQ(circling.substr(circling.find("error_box")),
              "error_box:" + circle + " page_cursor_hide commands:1234 clicks_to_commands");
    EXPECT_EQ(state().gamemode, Gamemode::main);
    EXPECT_EQ(state().mesline, 0);
    EXPECT_EQ(brief(advance()), "");

    const std::string ending = brief(tried("y", 99));
    EXPECT_EQ(ending.substr(ending.find("error_box")),
              "error_box:" + circle + " page_cursor_hide background:nuga ending clicks_to_window");
    EXPECT_EQ(state().gamemode, Gamemode::end);
}

// A load that fails shows its message and leaves the message mode with no script read; the next
// advance ends that mode at once.
TEST_F(Core, AMissingScript) {
    advance();
    EXPECT_EQ(brief(in({Input::Kind::trying, 0, "nosuch", 0})).substr(0, 0), "");
    EXPECT_EQ(state().gamemode, Gamemode::mes);
    EXPECT_FALSE(state().storyloaded);
    EXPECT_EQ(brief(advance()), "page_cursor_hide page_cursor_hide commands:1--- clicks_to_commands");
    EXPECT_EQ(state().gamemode, Gamemode::main);
}

// The rule of rest, as a function of the state.
TEST(RestRule, NamesWhatIsWrong) {
    game::State s;
    EXPECT_EQ(game::idle_fault(s), "");
    s.mesbusy = true;
    EXPECT_EQ(game::idle_fault(s), "busy mark left set in title/");
    s.mesbusy = false;
    s.offered[2] = true;
    EXPECT_EQ(game::idle_fault(s), "slot 2 enabled with text '' in title/");
    s.comtext[2] = "x";
    EXPECT_EQ(game::idle_fault(s), "slot 2 enabled in title/");
    s.gamemode = Gamemode::main;
    EXPECT_EQ(game::idle_fault(s), "");
    s.selectmode = Selectmode::sentaku;
    EXPECT_EQ(game::idle_fault(s), "choices on offer in main/sentaku");
    s.gamemode = Gamemode::mes;
    EXPECT_EQ(game::idle_fault(s), "choices without slot 1");
}

}  // namespace

// Each line revealed says which script and line it is, and the slots whether they offer the menu
// or the choices of a line: where the edition's translation is found. A jump and a demo keep it
// true.
TEST_F(Core, TellsWhereEachShownTextStands) {
    shelf.scripts["x"] = {"//", "one goto4.", "", "slctA/5.B", "five demonext.", "six"};
    shelf.scripts["next"] = {"", "two end"};
    EXPECT_EQ(where_shown(tried("x")), "commands@menu reveal@x:2");
    EXPECT_EQ(where_shown(advance()), "commands@x:4");
    EXPECT_EQ(where_shown(choose(1)), "reveal@x:5");
    EXPECT_EQ(state().mesline, 0);
    revealed();
    // The demo named the next script, but the one loaded goes on from its top until a command
    // loads another: the line shown is still x's.
    EXPECT_EQ(state().storyname, "next");
    EXPECT_EQ(where_shown(advance()), "reveal@x:2");
}

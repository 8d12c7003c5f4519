// The game's rules: the mode machine, the command menu and its draws, and the playing of scripts.
#include "game/game.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string_view>

#include "game/scripts.h"
#include "script/entry.h"
#include "script/error.h"

namespace game {

namespace {

// The game's words, as Shift-JIS bytes; the UTF-8 text beside each, in quotes, as the catalogue of
// translations finds it.
constexpr std::string_view yobu = "\x82\xe6\x82\xd4";                      // "よぶ"
constexpr std::string_view hanasu = "\x82\xcd\x82\xc8\x82\xb7";            // "はなす"
constexpr std::string_view sawaru = "\x82\xb3\x82\xed\x82\xe9";            // "さわる"
constexpr std::string_view sayonara = "\x82\xb3\x82\xe6\x82\xc8\x82\xe7";  // "さよなら"
// "また遊びに来てくださいね"
constexpr std::string_view farewell =
    "\x82\xdc\x82\xbd\x97V\x82\xd1\x82\xc9\x97\x88\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x82\xcb";

struct MenuEntry {
    std::string_view word;
    std::int32_t action;
};

// The menu's commands, by their comid.
constexpr std::int32_t call_action = 1, talk_action = 2, name_action = 3, touch_action = 4, goodbye_action = 9;

// The menu of story stage 1; stage 0 offers only the call.
constexpr std::array<MenuEntry, 4> stage1_menu = {
    {{hanasu, talk_action}, {yobu, name_action}, {sawaru, touch_action}, {sayonara, goodbye_action}}};

std::string numbered(std::string_view stem, std::int32_t number) { return std::string(stem) + std::to_string(number); }

// The base points of the four spots of the message text.
struct Spot {
    int left, top;
};
constexpr std::array<Spot, 4> message_spots = {{{12, 293}, {20, 160}, {17, 59}, {351, 136}}};

}  // namespace

const char* mode_name(Gamemode mode) {
    switch (mode) {
    case Gamemode::title: return "title";
    case Gamemode::main: return "main";
    case Gamemode::mes: return "mes";
    case Gamemode::end: return "end";
    }
    return "?";
}

const char* mode_name(Selectmode mode) { return mode == Selectmode::sentaku ? "sentaku" : ""; }

std::string idle_fault(const State& s) {
    const std::string state = std::string(mode_name(s.gamemode)) + "/" + mode_name(s.selectmode);
    if (s.mesbusy) return "busy mark left set in " + state;
    if (s.selectmode == Selectmode::sentaku && s.gamemode != Gamemode::mes) return "choices on offer in " + state;
    for (std::size_t k = 1; k <= 4; ++k) {
        if (!s.offered[k]) continue;
        const std::string which = "slot " + std::to_string(k);
        if (s.comtext[k].empty()) return which + " enabled with text '' in " + state;
        // Commands are live only on the main screen and while choices are on offer.
        if (s.gamemode != Gamemode::main && s.selectmode != Selectmode::sentaku) return which + " enabled in " + state;
    }
    if (s.selectmode == Selectmode::sentaku && !s.offered[1]) return "choices without slot 1";
    return {};
}

Game::Game(Library& library, Random random) : m_library(library), m_random(std::move(random)) {}

Effects Game::FormCreate() {
    m_out.clear();
    emit({Effect::Kind::background, 0, 0, "title"});
    m_state.mesbusy = false;
    m_state.gamemode = Gamemode::title;
    clearcommand();
    check_rest();
    return std::move(m_out);
}

Effects Game::handle(const Input& input) {
    m_out.clear();
    // Whatever fails ends the input where it stands, in the error box; the advance lets go of
    // its busy mark, so a failed one never leaves the game deaf to clicks.
    try {
        switch (input.kind) {
        case Input::Kind::advance: advance(); break;
        case Input::Kind::choose:
            if (input.slot >= 1 && input.slot <= 4 && m_state.offered[static_cast<std::size_t>(input.slot)])
                commanddecide(input.slot);
            break;
        case Input::Kind::close:
            // The game is over: a reveal stops where it is.
            m_revealing = false;
            m_state.mesbusy = false;
            emit({Effect::Kind::close});
            break;
        case Input::Kind::revealed:
            if (m_revealing) {
                m_revealing = false;
                end_advance();
            }
            break;
        case Input::Kind::trying:
            start_over();
            gamestart();
            m_state.story = input.stage.value_or(starting_stage(input.name));
            for (const auto& [number, value] : input.flags)
                if (number >= 1 && number <= 50) m_state.flag[static_cast<std::size_t>(number)] = value;
            m_state.storyname = input.name;
            messagestart();
            break;
        }
    } catch (const base::Error& e) {
        m_revealing = false;
        m_state.mesbusy = false;
        emit({Effect::Kind::error_box, 0, 0, {}, {}, {}, e.message()});
    } catch (const std::exception& e) {
        m_revealing = false;
        m_state.mesbusy = false;
        emit({Effect::Kind::error_box, 0, 0, {}, {}, {}, {base::MessageId::system, {e.what()}}});
    }
    check_rest();
    return std::move(m_out);
}

void Game::check_rest() const {
    if (m_revealing) return;
    if (const std::string fault = idle_fault(m_state); !fault.empty()) {
        std::fprintf(stderr, "the game is in no state to wait for input: %s\n", fault.c_str());
        std::abort();
    }
}

// What a script left behind, when an author starts one over: the line it was on, its values, its
// words and her picture, the ending in front, a reveal running.
void Game::start_over() {
    if (m_revealing) emit({Effect::Kind::reveal_stop});
    m_revealing = false;
    m_state.mesbusy = false;
    m_state.mesline = 0;
    m_state.place = 0;
    m_state.flag = {};
    m_state.selectmode = Selectmode::none;
    emit({Effect::Kind::message_clear});
    emit({Effect::Kind::chara_forget});
    emit({Effect::Kind::chara_show});
    emit({Effect::Kind::page_cursor_hide});
    emit({Effect::Kind::background_back});
}

// A click on the window, Enter or Space: the one routing of both.
void Game::advance() {
    if (m_state.gamemode == Gamemode::title) {
        gamestart();
    } else if (m_state.gamemode == Gamemode::end) {
        gameclose();
    } else if (m_state.selectmode != Selectmode::sentaku) {
        clickmes();
    }
}

void Game::gamestart() {
    emit({Effect::Kind::background, 0, 0, "back"});
    m_state.gamemode = Gamemode::main;
    m_state.story = 0;
    koudouon();
}

void Game::koudouon() {
    m_state.gamemode = Gamemode::main;
    maincommand();
    showcommand();
    m_state.selectmode = Selectmode::none;
}

void Game::mesmodeon() {
    emit({Effect::Kind::clicks_to_window});
    setmeswin();
    m_state.mesline = 0;
    emit({Effect::Kind::message_show});
    m_state.gamemode = Gamemode::mes;
}

void Game::mesmodeoff() {
    m_state.mesline = 0;
    emit({Effect::Kind::page_cursor_hide});
    if (m_state.story == 99) {
        emit({Effect::Kind::background, 0, 0, "nuga"});
        emit({Effect::Kind::ending});
        emit({Effect::Kind::clicks_to_window});
        m_state.gamemode = Gamemode::end;
    } else {
        koudouon();
    }
}

void Game::gameclose() {
    emit({Effect::Kind::message_box, 0, 0, std::string(farewell)});
    emit({Effect::Kind::close});
}

void Game::maincommand() {
    if (m_state.story == 0) {
        m_state.comtext[1] = yobu;
        m_state.comid[1] = call_action;
    } else if (m_state.story == 1) {
        for (std::size_t k = 0; k < stage1_menu.size(); ++k) {
            m_state.comtext[k + 1] = stage1_menu[k].word;
            m_state.comid[k + 1] = stage1_menu[k].action;
        }
    }
}

void Game::showcommand() {
    // Where the captions stand, for their translation: the choices of the line read, or the menu.
    Effect slots{Effect::Kind::commands, 0, 0, m_state.selectmode == Selectmode::sentaku ? where() : "menu"};
    for (std::size_t k = 1; k <= 4; ++k) {
        if (!m_state.comtext[k].empty()) m_state.offered[k] = true;
        if (m_state.offered[k]) slots.slots.push_back({static_cast<std::int32_t>(k), m_state.comtext[k]});
    }
    emit(std::move(slots));
    emit({Effect::Kind::clicks_to_commands});
}

void Game::clearcommand() {
    for (std::size_t k = 1; k <= 4; ++k) {
        m_state.comtext[k].clear();
        m_state.comid[k] = 0;
        m_state.offered[k] = false;
    }
    emit({Effect::Kind::commands});
    emit({Effect::Kind::clicks_to_window});
}

void Game::commanddecide(std::int32_t slot) {
    // Advances never overlap: a command taken while a line is still being revealed (the menu is
    // live during the reveal of text standing after an end marker) would start the next script
    // inside the running advance, so it is dropped like a click on the window.
    if (m_state.mesbusy || slot < 1 || slot > 4) return;
    const auto k = static_cast<std::size_t>(slot);
    if (m_state.gamemode == Gamemode::main) {
        maincommandclick(m_state.comid[k]);
    } else if (m_state.selectmode == Selectmode::sentaku) {
        m_state.mesline = script::wrap_add(m_state.comid[k], -1);
        clearcommand();
        clickmes();
    }
}

void Game::maincommandclick(std::int32_t action) {
    m_random.randomize();
    auto& flag = m_state.flag;
    const auto group = std::find_if(script_groups.begin(), script_groups.end(),
                                    [&](const ScriptGroup& g) { return g.action == action; });
    if (group != script_groups.end()) {
        std::int32_t count = group->count;
        // Every command but the call and the goodbye means she has been spoken to.
        if (action != call_action && action != goodbye_action) flag[1] = 1;
        // The last touch is kept for a player who has touched her more than ten times.
        if (action == touch_action) {
            flag[3] = script::wrap_add(flag[3], 1);
            if (flag[3] <= 10) --count;
        }
        if (action == goodbye_action && flag[1] == 0)
            m_state.storyname = goodbye_at_once;
        else
            m_state.storyname = numbered(group->stem, m_random.random(count) + 1);
    }
    messagestart();
}

void Game::setmeswin() {
    m_random.randomize();
    const Spot spot = message_spots[static_cast<std::size_t>(m_random.random(4))];
    const int dx = m_random.random(20);
    const int dy = m_random.random(20);
    emit({Effect::Kind::message_place, spot.left + dx, spot.top + dy});
}

void Game::messagestart() {
    clearcommand();
    mesmodeon();
    load_script();
    const script::Entry entry = script::entry_line(m_state.Memo1, m_state.story, m_state.flag);
    if (entry.line != 0) m_state.mesline = entry.line;
    if (entry.error) throw script::Error(*entry.error);
    clickmes();
}

// The script's source: the library's override file, else the built-in one.
void Game::load_script() {
    if (auto error = m_library.load_script(m_state.storyname, m_state.Memo1)) throw script::Error(std::move(*error));
    m_state.storyloaded = true;
    m_script = m_state.storyname;
}

void Game::clickmes() {
    if (m_state.gamemode != Gamemode::mes || m_state.mesbusy) return;

    m_state.selectmode = Selectmode::none;
    m_state.mesbusy = true;
    emit({Effect::Kind::page_cursor_hide});

    const script::Advance advance =
        script::read_advance(m_state.Memo1, {m_state.storyloaded, m_state.mesline, m_state.story, m_state.flag});
    m_ended = apply(advance.actions);
    // A text with nothing in it leaves the message as it stands.
    bool text = false;
    for (const std::string& row : advance.text) text = text || !row.empty();
    if (!text) {
        end_advance();
        return;
    }
    emit({Effect::Kind::reveal, 0, 0, where(), {advance.text.begin(), advance.text.end()}});
    m_revealing = true;
}

std::string Game::where() const { return m_script + ":" + std::to_string(m_line); }

// After the reveal: the busy mark released, and the page cursor unless the script ended or
// offers choices.
void Game::end_advance() {
    m_state.mesbusy = false;
    if (!m_ended && m_state.selectmode != Selectmode::sentaku) emit({Effect::Kind::page_cursor_show});
    if (m_ended) m_state.mesline = 0;
}

// Does what the reader decided, in its order, up to an error; whether the script ended.
bool Game::apply(const std::vector<script::Action>& actions) {
    using Kind = script::Action::Kind;
    bool ended = false;
    for (auto at = actions.begin(); at != actions.end(); ++at) {
        const script::Action& a = *at;
        switch (a.kind) {
        case Kind::read:
            m_state.mesline = a.number;
            m_line = a.number;
            m_library.new_line();
            break;
        case Kind::jump: m_state.mesline = a.number; break;
        case Kind::picture:
        case Kind::hide: {
            auto end = at;
            while (end != actions.end() && (end->kind == Kind::picture || end->kind == Kind::hide)) ++end;
            show_pictures(at, end);
            at = std::prev(end);
            break;
        }
        case Kind::place: m_state.place = a.number; break;
        case Kind::story: m_state.story = a.number; break;
        case Kind::flag: m_state.flag[static_cast<std::size_t>(a.number)] = a.value; break;
        case Kind::choice:
            m_state.comtext[static_cast<std::size_t>(a.number)] = a.text;
            m_state.comid[static_cast<std::size_t>(a.number)] = a.value;
            break;
        case Kind::offer:
            m_state.selectmode = Selectmode::sentaku;
            showcommand();
            break;
        case Kind::demo:
            m_state.storyname = a.text;
            emit({Effect::Kind::message_clear});
            m_state.mesline = 0;
            break;
        case Kind::endcl: emit({Effect::Kind::message_clear}); [[fallthrough]];
        case Kind::end:
            ended = true;
            mesmodeoff();
            break;
        case Kind::fail:
            // Tests that jump in a circle would meet the same circle at every later click: after
            // the box the script ends, as at an end marker.
            if (a.message.id != script::MessageId::endless_tests) throw script::Error(a.message);
            emit({Effect::Kind::error_box, 0, 0, {}, {}, {}, a.message});
            ended = true;
            mesmodeoff();
            break;
        }
    }
    return ended;
}

// A run of picture and hide commands. Every picture named is read where it stands, so that one that
// cannot be read stops the line there with its own error; only the last one named is kept. She is
// made visible before a picture is read: one that cannot be read leaves her shown with the picture
// named before it, or the one she had.
void Game::show_pictures(std::vector<script::Action>::const_iterator begin,
                         std::vector<script::Action>::const_iterator end) {
    using Kind = script::Action::Kind;
    std::vector<std::string> names;
    for (auto a = begin; a != end; ++a)
        if (a->kind == Kind::picture) names.push_back(a->text);
    const Library::PicturesRead read = names.empty() ? Library::PicturesRead{} : m_library.read_pictures(names);
    if (read.named > 0) emit({Effect::Kind::chara_picture, 0, 0, names[read.named - 1]});
    if (read.error) {
        emit({Effect::Kind::chara_show});
        throw script::Error(*read.error);
    }
    emit({std::prev(end)->kind == Kind::hide ? Effect::Kind::chara_hide : Effect::Kind::chara_show});
}

}  // namespace game

// A soak: tens of thousands of random clicks, keys and pointer moves through the real event path,
// over the built-in scripts and over random override scripts written from the script language's
// grammar and then mutated. After every input the mode machine must be sound; the game is started
// afresh whenever it ends. The seed is fixed and printed with any failure.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gui/resources.h"
#include "tests/game/harness.h"

using namespace game_test;

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t soak_seed = 20240917;
constexpr int soak_inputs = 100000;

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Random scripts from the grammar of the script language, with a few random mutations on top.
class ScriptWriter {
public:
    explicit ScriptWriter(std::mt19937& rng) : m_rng(rng) {
        const std::string kana = S("あいうえおかきくけこさしすせそなにぬねのまみむめもらりるれろ");
        for (std::size_t i = 0; i + 1 < kana.size(); i += 2) m_kana.push_back(kana.substr(i, 2));
    }

    std::string script() {
        const int count = pick(1, 14);
        std::vector<std::string> lines;
        for (int i = 1; i <= count; ++i) lines.push_back(line(i, count));
        if (chance(4)) lines.push_back("end");
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
        for (int m = pick(0, 3); m > 0 && chance(2); --m) mutate(text);
        return text;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(int one_in) { return pick(1, one_in) == 1; }
    std::string number(int lo, int hi) { return std::to_string(pick(lo, hi)); }
    std::string sign() { return std::string(1, "=<>"[pick(0, 2)]); }
    std::string words() {
        std::string s;
        for (int n = pick(1, 6); n > 0; --n)
            s += m_kana[static_cast<std::size_t>(pick(0, static_cast<int>(m_kana.size()) - 1))];
        return s;
    }
    // Mostly the stages the game knows; now and then one without a menu, where the game stops.
    std::string stage() { return chance(3) ? "99" : chance(2) ? "1" : chance(4) ? number(2, 3) : "0"; }

    // A test's target: mostly further down. One that leads back may make a circle, which costs
    // every click a long read, so it is rare.
    std::string target(int at, int count) { return chance(20) ? number(0, at) : number(at + 1, count + 2); }

    std::string line(int at, int count) {
        switch (pick(0, 11)) {
        case 0: return "// " + words();
        case 1: return "if_story" + sign() + stage() + "/" + target(at, count);
        case 2: return "if_flag" + number(1, 4) + sign() + number(-2, 2) + "/" + target(at, count);
        case 3: {
            std::string s = "slct" + words();
            for (int k = pick(0, 4); k > 0; --k) s += "/" + number(1, count + 1) + "." + words();
            return s;
        }
        case 4:
            return chance(2) ? "page_flag" + number(1, 3) + sign() + number(-2, 2) : "page_story" + sign() + stage();
        case 5: return "";
        case 6: return chance(2) ? "end" : "ch00" + number(1, 8) + "end";
        default: return text_line(count);
        }
    }

    std::string text_line(int count) {
        std::string s;
        if (chance(3)) s += "ch00" + number(0, 9);  // ch009 has no file: an error now and then
        if (chance(6)) s += "showplace";
        s += S("「") + words();
        for (int r = pick(0, 2); r > 0; --r) s += "kg0" + words();
        s += S("」");
        if (chance(8)) s += "goto" + number(1, count) + ".";
        if (chance(8)) s += "place" + number(0, 9) + ".";
        if (chance(4)) s += "story=" + stage() + ".";
        if (chance(4)) s += "flag" + number(1, 4) + std::string(1, "=+-"[pick(0, 2)]) + number(0, 3) + ".";
        if (chance(12)) s += "demo" + words() + ".";
        if (chance(6)) s += "end";
        if (chance(15)) s = "endcl" + s;
        return s;
    }

    void mutate(std::string& text) {
        static const std::string bytes("./=<>+-$x0123456789\r\n\x81\x82\x75\0", 24);
        const std::size_t at = text.empty() ? 0 : static_cast<std::size_t>(pick(0, static_cast<int>(text.size()) - 1));
        switch (pick(0, 3)) {
        case 0:
            if (!text.empty()) text.erase(at, 1);
            break;
        case 1: text.insert(at, 1, bytes[static_cast<std::size_t>(pick(0, static_cast<int>(bytes.size()) - 1))]); break;
        case 2: text.insert(at, text.substr(at, static_cast<std::size_t>(pick(1, 12)))); break;
        default: text.resize(at); break;
        }
    }

    std::mt19937& m_rng;
    std::vector<std::string> m_kana;
};

}  // namespace

class Soak : public Game {
protected:
    // A description of the last inputs, for the failure message.
    std::deque<std::string> recent;
    void note(std::string what) {
        recent.push_back(std::move(what));
        if (recent.size() > 12) recent.pop_front();
    }
    std::string context(int input, bool overrides) const {
        std::ostringstream out;
        out << "seed " << soak_seed << ", input " << input << ", scripts " << (overrides ? "random" : "built-in")
            << ", storyname '" << state().storyname << "', mesline " << state().mesline << "; last inputs:";
        for (const auto& r : recent) out << " " << r;
        return out.str();
    }

    // The mode machine: a state the game may rest in between inputs.
    ::testing::AssertionResult sound() const {
        const std::string fault = game::idle_fault(state());
        if (fault.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << fault;
    }

    // The game draws a script of a group by the clock; every script of a group is the same here,
    // so that the run follows from the seed alone. Built-in games play one built-in script of
    // each group, chosen by the seed; the others random ones.
    void write_scripts(ScriptWriter* writer, std::mt19937& rng) {
        for (const auto& [stem, count] : groups) {
            std::string text;
            if (writer) {
                text = writer->script();
            } else {
                const std::string name =
                    count == 1 ? stem : stem + std::to_string(std::uniform_int_distribution<int>(1, count)(rng));
                const auto data = gui::find_resource("TEXT", name);
                text.assign(reinterpret_cast<const char*>(data.data()), data.size());
            }
            for (int n = 1; n <= count; ++n) {
                const std::string name = count == 1 ? stem : stem + std::to_string(n);
                std::ofstream(fs::path("text") / (name + ".txt"), std::ios::binary | std::ios::trunc) << text;
            }
        }
    }
    static constexpr std::pair<const char*, int> groups[] = {{"call", 3},  {"talk", 10},    {"name", 5},
                                                             {"touch", 5}, {"sayonara", 3}, {"sugusayonara", 1}};
};

TEST_F(Soak, RandomInputKeepsTheModeMachineSound) {
    std::mt19937 rng(soak_seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ScriptWriter writer(rng);
    auto& app = gui::Application::instance();

    bool overrides = false;
    int lifetime = 0;      // inputs left before a fresh game
    int stuck_checks = 0;  // checks in a row that found the game unable to go on
    int games = 0, endings = 0, closes = 0, errors = 0;
    std::map<std::string, int> seen;  // checks made in each state
    Gamemode previous_mode = Gamemode::title;
    int circles = 0;
    const std::string circle = S("行目から先の条件ジャンプが終わりません");
    std::size_t warm_rss = 0;

    long reveal_steps = 0;
    int starts = 0;
    auto fresh_game = [&] {
        reveal_steps += slept / 6;
        new_game();
        ++games;
        overrides = pick(0, 2) != 0;
        write_scripts(overrides ? &writer : nullptr, rng);
        lifetime = pick(150, 900);
        stuck_checks = 0;
        recent.clear();
    };
    fresh_game();

    for (int input = 0; input < soak_inputs;) {
        // A burst of one to three inputs before they are handled, so that some arrive while a
        // line is still being revealed.
        for (int burst = pick(1, 3); burst > 0 && input < soak_inputs; --burst, ++input) {
            const int kind = pick(0, 99);
            if (kind < 35) {
                const int x = pick(0, 599), y = pick(0, 419);
                push_click(x, y);
                note("click(" + std::to_string(x) + "," + std::to_string(y) + ")");
            } else if (kind < 50) {
                const int slot = pick(1, 4);
                push_click(pick(457, 569), 248 + 33 * (slot - 1) + pick(1, 25));
                note("slot" + std::to_string(slot));
            } else if (kind < 62) {
                push_enter();
                note("Enter");
            } else if (kind < 70) {
                push_text(" ");
                note("Space");
            } else if (kind < 85) {
                const std::string digit(1, static_cast<char>('0' + pick(0, 9)));
                push_text(digit.c_str());
                note("key" + digit);
            } else if (kind < 99) {
                push_move(pick(0, 599), pick(0, 419));
                note("move");
            } else if (pick(0, 19) == 0) {
                push_close();
                note("close");
            } else {
                push_text("a");
                note("key a");
            }
        }
        flush();
        for (const auto& b : boxes) {
            errors += b.kind == gui::BoxKind::error;
            circles += b.text.find(circle) != std::string::npos;
        }

        if (app.terminated()) {
            endings += !boxes.empty() && boxes.back().kind == gui::BoxKind::message;
            closes += boxes.empty() || boxes.back().kind != gui::BoxKind::message;
            fresh_game();
            continue;
        }
        boxes.clear();
        ASSERT_TRUE(sound()) << context(input, overrides);
        ++seen[std::string(mode_name(state().gamemode)) + "/" + mode_name(state().selectmode)];
        starts += previous_mode != Gamemode::mes && state().gamemode == Gamemode::mes;
        previous_mode = state().gamemode;

        // A game that cannot go on (a stage without a menu, a script read past its end) is left
        // for a fresh one; so is every game after a while, to see many starts.
        const bool stuck = (state().gamemode == Gamemode::main && !form->view.Com1.enabled()) ||
                           (state().gamemode == Gamemode::mes &&
                            state().mesline > static_cast<std::int32_t>(state().Memo1.count()) + 3);
        stuck_checks = stuck ? stuck_checks + 1 : 0;
        if (--lifetime <= 0 || stuck_checks > 20 || (state().gamemode == Gamemode::end && pick(0, 3) == 0)) {
            if (state().gamemode == Gamemode::end) {
                push_enter();
                flush();
                ASSERT_TRUE(app.terminated()) << "the ending did not close; " << context(input, overrides);
                ++endings;
            }
            fresh_game();
        }
        if (input >= soak_inputs / 10 && warm_rss == 0) warm_rss = resident_bytes();
    }

    // Memory stays bounded: what the run holds after warming up does not keep growing.
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t allowance = std::size_t{384} << 20;  // the sanitizer's quarantine fills up as it goes
#else
    const std::size_t allowance = std::size_t{64} << 20;
#endif
    const std::size_t end_rss = resident_bytes();
    EXPECT_LT(end_rss, warm_rss + allowance)
        << "resident " << (warm_rss >> 20) << " MiB after warming up, " << (end_rss >> 20) << " MiB at the end";
    std::printf("soak: seed %u, %d inputs, %d games, %d scripts started, %ld reveal steps, %d endings, %d closes, "
                "%d error boxes (%d of tests in a circle); idle in",
                soak_seed, soak_inputs, games, starts, reveal_steps, endings, closes, errors, circles);
    for (const auto& [state, count] : seen) std::printf(" %s %d", state.c_str(), count);
    std::printf("\n");
    // The run must have seen every part of the game, or it proves little.
    for (const char* state : {"title/", "main/", "mes/", "mes/sentaku", "end/"}) EXPECT_GT(seen[state], 0) << state;
    EXPECT_GT(endings, 5);
    EXPECT_GT(errors, 5);
}

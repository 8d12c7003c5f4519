// How the built-in dialogue is set: the marks, ellipses, dashes and row widths of every utterance.
//
// The house rules:
//   - a ！ or ？ inside a row is followed by a full-width space, unless another ！ or ？ or the
//     closing 」 follows; a full-width space stands nowhere else;
//   - an ellipsis is two …, a dash two ―; an ellipsis that ends a sentence takes no 。 after it;
//   - every utterance closes with 」, and the sentence before it keeps its own mark: 。」 ！」 ？」
//     ……」 or ♪」, never a bare word before 」;
//   - a row is at most 16 full-width characters wide, brackets included, and the two-space indent of
//     the rows after the first counts as one: 16 of the 13-pixel characters fill 208 of the message
//     window's 220 pixels, in whatever face draws them.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/resources.h"
#include "gui/resources.h"
#include "gui/text.h"
#include "tests/support/text.h"

namespace {

constexpr int max_row_width = 16;

const char* const script_names[] = {"call1",  "call2",  "call3",     "name1",     "name2",     "name3",       "name4",
                                    "name5",  "talk1",  "talk2",     "talk3",     "talk4",     "talk5",       "talk6",
                                    "talk7",  "talk8",  "talk9",     "talk10",    "touch1",    "touch2",      "touch3",
                                    "touch4", "touch5", "sayonara1", "sayonara2", "sayonara3", "sugusayonara"};

// UTF-8 text cut into its characters.
std::vector<std::string_view> characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool is_any(std::string_view c, std::initializer_list<std::string_view> set) {
    for (std::string_view s : set)
        if (c == s) return true;
    return false;
}

// The length of the run of `c` that starts at i.
std::size_t run_at(const std::vector<std::string_view>& chars, std::size_t i,
                   std::initializer_list<std::string_view> c) {
    std::size_t n = 0;
    while (i + n < chars.size() && is_any(chars[i + n], c)) ++n;
    return n;
}

std::string fault_in_row(std::string_view row, std::size_t index) {
    const std::vector<std::string_view> chars = characters(row);
    const std::string where = " in row " + std::to_string(index + 1);
    const std::size_t width = chars.size() + (index > 0 ? 1 : 0);
    if (width > max_row_width) return std::to_string(width) + " wide" + where;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::string_view c = chars[i];
        const bool last = i + 1 == chars.size();
        if (is_any(c, {"！", "？"}) && !last && !is_any(chars[i + 1], {"　", "！", "？", "」"}))
            return std::string(c) + " run into the next word" + where;
        if (c == "　" && (i == 0 || !is_any(chars[i - 1], {"！", "？"})))
            return "a full-width space not after ！ or ？" + where;
        if (c == "‥" || (c == "・" && run_at(chars, i, {"・"}) > 1)) return "an ellipsis not of …" + where;
        const bool run_starts = i == 0 || chars[i - 1] != c;
        if (c == "…" && run_starts && run_at(chars, i, {"…"}) != 2) return "an ellipsis not of two …" + where;
        if (is_any(c, {"―", "—"}) && run_starts && run_at(chars, i, {c}) != 2) return "a dash not of two ―" + where;
        if (c == "…" && !last && chars[i + 1] == "。") return "a full stop after an ellipsis" + where;
    }
    return "";
}

// The first fault of one utterance, from its 「 to its 」 with the row breaks between, or "".
std::string typography_fault(std::string_view utterance) {
    if (!utterance.starts_with("「") || !utterance.ends_with("」")) return "not one utterance in 「」";
    const std::vector<std::string_view> rows = test_support::split(utterance, "kg0");
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string fault = fault_in_row(rows[k], k);
        if (!fault.empty()) return fault;
    }
    const std::vector<std::string_view> chars = characters(rows.back());
    if (chars.size() < 2 || !is_any(chars[chars.size() - 2], {"。", "！", "？", "…", "♪"}))
        return "a sentence closed by 」 without its own mark";
    return "";
}

// Every utterance of the built-in scripts, in UTF-8, with the row breaks still in it.
std::vector<std::string> builtin_utterances() {
    std::vector<std::string> out;
    for (const char* name : script_names) {
        const std::span<const std::uint8_t> bytes = gui::find_resource("TEXT", name);
        const std::string text = gui::to_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        std::size_t start = 0;
        for (;;) {
            const std::size_t open = text.find("「", start);
            if (open == std::string::npos) break;
            const std::size_t close = text.find("」", open);
            if (close == std::string::npos || text.find("\r\n", open) < close) {
                out.push_back(std::string(name) + ": 「 without its 」");
                break;
            }
            out.push_back(text.substr(open, close + std::string_view("」").size() - open));
            start = close;
        }
    }
    return out;
}

TEST(BuiltinTypography, EveryUtteranceKeepsTheHouseRules) {
    gui::set_resources(content::builtin_resources());
    const std::vector<std::string> utterances = builtin_utterances();
    // Every speaking line of the 27 scripts, so that none is skipped unread.
    EXPECT_EQ(utterances.size(), 61u);
    for (const std::string& u : utterances) EXPECT_EQ(typography_fault(u), "") << u;
}

// The rules must be able to fail: each utterance breaks one of them.
TEST(BuiltinTypography, TheRulesCatchEachFault) {
    struct Case {
        std::string_view utterance;
        std::string_view fault;
    };
    const Case cases[] = {
        {"「はーい、呼んだ？　わたしはkg0ヌガロール！　よろしくね！」", ""},
        {"「えええっ！？　ほんとに――？kg0……うそでしょ。」", ""},
        {"「えへへっ♪」", ""},
        {"「呼んだ？わたしは」", "？ run into the next word in row 1"},
        {"「はいkg0よろしくね！またね！」", "！ run into the next word in row 2"},
        {"「そう。　またね。」", "a full-width space not after ！ or ？ in row 1"},
        {"「そう……　またね。」", "a full-width space not after ！ or ？ in row 1"},
        {"「そうなんだ…」", "an ellipsis not of two … in row 1"},
        {"「そうなんだ………」", "an ellipsis not of two … in row 1"},
        {"「そうなんだ・・・」", "an ellipsis not of … in row 1"},
        {"「そうなんだ‥」", "an ellipsis not of … in row 1"},
        {"「それは―ひみつ。」", "a dash not of two ― in row 1"},
        {"「それは―――ひみつ。」", "a dash not of two ― in row 1"},
        {"「そうなんだ……。」", "a full stop after an ellipsis in row 1"},
        {"「そうなんだ」", "a sentence closed by 」 without its own mark"},
        {"「あいうえおかきくけこさしすせそ」", "17 wide in row 1"},
        {"「あいうえおかきくけこさしす。」", ""},
        {"「あkg0いうえおかきくけこさしすせそ。」", "17 wide in row 2"},
        {"「あkg0いうえおかきくけこさしすせ。」", ""},
        {"そうなんだ。", "not one utterance in 「」"},
    };
    for (const Case& c : cases) EXPECT_EQ(typography_fault(c.utterance), c.fault) << c.utterance;
}

}  // namespace

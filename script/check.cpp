// The script checker's part that needs no game.
#include "script/check.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>

#include "script/bytes.h"
#include "script/entry.h"
#include "script/error.h"

namespace script {

namespace {

using Kind = Action::Kind;

std::string str(std::int64_t n) { return std::to_string(n); }

// The English of what the checker says, in the order of Says. tools/update-po reads the template of
// the translations from this table: each entry the run of literals before its comma.
constexpr std::string_view says_english[] = {
    "byte %s (%s) begins a double-byte character that is not finished: the file is not Shift-JIS",
    "the file is UTF-8, not Shift-JIS: convert it, e.g. iconv -f UTF-8 -t CP932 FILE > NEW",
    "%s is not a page header: write page_story<sign><number>, as page_story>0 (sign =, < or >; the number an "
    "integer)",
    "%s is not a page header: write page_flag<flag><sign><number>, as page_flag2>0 (flag 1 to 50; sign =, < or >; "
    "the number an integer)",
    "%s is not a story test: write if_story<sign><number>/<line>, as if_story<1/5 (sign =, < or >; the number and "
    "the line integers)",
    "%s is not a flag test: write if_flag<flag><sign><number>/<line>, as if_flag2>2/6 (flag 1 to 50; sign =, < or "
    ">; the number and the line integers)",
    "\"%s\" is shown as text: is it the command \"%s\" mistyped?",
    "\x81u is not closed by \x81v on its line",  // 「 is not closed by 」 on its line
    "jump to line %s, past the last line (%s)",
    "jump to line %s, below line 1",
    "choice %s leads to line %s, past the last line (%s)",
    "choice %s leads to line %s, below line 1",
    "more than four choices: those after the fourth are not offered",
    "tests here count round a circle that was not played through: the script has more than %s such circles",
    "no path reaches this line",
    "no path reaches lines %s to %s",
    "row %s is %s px wide; the message area is %s px",
    "the text has %s rows: the game keeps the first %s, and the message area shows %s",
    "the text has %s rows; the message area shows %s",
    "choice %s is %s px wide with its number; the slot is %s px and cuts it off",
    "the English has %s rows; a line of %s rows may have %s in English",
    "the English has %s rows; a line of %s row may have %s in English",
    "the game loads no script named \"%s\": it reads text/<name>.txt for %s",
    "the folder cannot be listed: %s",
    "row widths not checked: %s",
    "no text folder to check, in the working folder or in %s",
    "(no data folder)",
    "%s scripts",
    "%s script",
    "%s built-in scripts",
    "%s built-in script",
    "%s errors",
    "%s error",
    "%s warnings",
    "%s warning",
    "%s checked: %s, %s",
    "%s checked in English: %s, %s",
    "... and %s more errors",
    "... and %s more error",
    "... and %s more warnings",
    "... and %s more warning",
};
static_assert(std::size(says_english) == static_cast<std::size_t>(Says::count_));

// ---- encoding -------------------------------------------------------------------------------

// The length of the UTF-8 sequence at i, or 0 if there is none.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// The line of the first character of three bytes or more (Japanese, in UTF-8) when the whole
// text reads as UTF-8; 0 when it does not.
std::int32_t utf8_japanese_line(std::string_view text) {
    std::int32_t line = 1, found = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (b == '\n' || (b == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
            ++i;
            continue;
        }
        const std::size_t n = utf8_sequence(text, i);
        if (n == 0) return 0;
        if (n >= 3 && found == 0) found = line;
        i += n;
    }
    return found;
}

bool is_trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

struct LoneLead {
    std::int32_t line, byte_at, column;
    unsigned char byte;
};

// A lead byte whose trail byte is missing, first of each line.
std::vector<LoneLead> lone_lead_bytes(std::string_view text) {
    std::vector<LoneLead> found;
    std::int32_t line = 1, byte_at = 1, column = 1;
    bool reported = false;
    for (std::size_t i = 0; i < text.size(); ++i, ++byte_at, ++column) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\r' || b == '\n') {
            if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            byte_at = column = 0;
            reported = false;
            continue;
        }
        if (!bytes::is_lead(b)) continue;
        if (i + 1 < text.size() && is_trail(static_cast<unsigned char>(text[i + 1]))) {
            ++i;
            ++byte_at;
            continue;
        }
        if (!reported) found.push_back({line, byte_at, column, b});
        reported = true;
    }
    return found;
}

Diagnostic lone_lead_finding(const LoneLead& lead) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", lead.byte);
    return finding(lead.line, true, Says::not_finished, {str(lead.byte_at), hex}, lead.column);
}

// ---- lines ----------------------------------------------------------------------------------

// What is kept of each line between the passes: a few marks, and where it can lead.
enum Mark : std::uint8_t {
    header = 1,
    ignored = 2,   // blank, a comment or a header: nothing to reach
    counts = 4,    // it changes a value on its way, so a circle through it may end
    reads_on = 8,  // it shows nothing and the advance reads on within the same click
    reached = 16,
    endless = 32,  // the lowest line of a circle of tests that cannot end
    again = 64,    // read again at the end: it has something to report or to show
};

struct Lines {
    std::int32_t count = 0;
    std::vector<std::uint8_t> marks;   // by line, from 1
    std::vector<std::uint32_t> first;  // by line: where its ways on start in `next`; then the end
    std::vector<std::int32_t> next;    // the lines each line can lead to, line after line

    bool has(std::int32_t n, Mark m) const { return marks[static_cast<std::size_t>(n)] & m; }
    void set(std::int32_t n, Mark m) { marks[static_cast<std::size_t>(n)] |= m; }
    std::span<const std::int32_t> ways(std::int32_t n) const {
        const auto i = static_cast<std::size_t>(n);
        return {next.data() + first[i], next.data() + first[i + 1]};
    }
};

Position alone_start() {
    Position start;
    start.loaded = true;
    return start;
}

Lines read_lines(const LineBuffer& script) {
    Lines lines;
    lines.count = static_cast<std::int32_t>(script.count());
    const auto size = static_cast<std::size_t>(lines.count) + 1;
    lines.marks.assign(size, 0);
    lines.first.reserve(size + 1);
    lines.first.assign(2, 0);
    lines.next.reserve(size);
    for (std::int32_t n = 1; n <= lines.count; ++n) {
        const std::string_view text = script.line(static_cast<std::size_t>(n) - 1);
        if (is_header(text)) lines.set(n, header);
        if (lines.has(n, header) || text.empty() || bytes::starts_with(text, "//")) lines.set(n, ignored);
        const LineAlone read = read_line_alone(script, n, alone_start());
        if (read.reads_on) lines.set(n, reads_on);
        const bool shows = std::any_of(read.advance.text.begin(), read.advance.text.end(),
                                       [](const std::string& row) { return !row.empty(); });
        if (read.advance.actions.size() > 1 || read.choices_dropped || shows) lines.set(n, again);

        std::int32_t mesline = n;
        bool ended = false, offered = false;
        for (const Action& a : read.advance.actions) {
            switch (a.kind) {
            case Kind::read:
            case Kind::jump: mesline = a.number; break;
            case Kind::demo: mesline = 0; break;
            case Kind::end:
            case Kind::endcl: ended = true; break;
            case Kind::choice: lines.next.push_back(a.value); break;
            case Kind::offer: offered = true; break;
            case Kind::place:
            case Kind::story:
            case Kind::flag: lines.set(n, counts); break;
            default: break;
            }
        }
        for (const std::int32_t o : read.otherwise) lines.next.push_back(wrap_add(o, 1));
        if (!offered && !ended) lines.next.push_back(wrap_add(mesline, 1));
        lines.first.push_back(static_cast<std::uint32_t>(lines.next.size()));
    }
    return lines;
}

// ---- what authors get wrong ----------------------------------------------------------------

// A line in a message, cut short when it is long.
std::string quoted(std::string_view line) {
    constexpr std::size_t most = 40;
    std::size_t cut = 0;
    while (cut < line.size() && cut < most) cut += bytes::is_lead(static_cast<unsigned char>(line[cut])) ? 2 : 1;
    return "\"" + std::string(line.substr(0, std::min(cut, line.size()))) + (cut < line.size() ? "...\"" : "\"");
}

// The form a header or test must have, for a line that begins with its keyword; none for others.
std::optional<Says> form_of(std::string_view line) {
    if (bytes::starts_with(line, "page_story")) return Says::story_header;
    if (bytes::starts_with(line, "page_flag")) return Says::flag_header;
    if (bytes::starts_with(line, "if_story")) return Says::story_test;
    if (bytes::starts_with(line, "if_flag")) return Says::flag_test;
    return std::nullopt;
}

// A header or test the game stops on: one error, naming the line and the form it must have. When
// a flag number is out of range, the header or test has its form, and the game's own message says
// better what is wrong.
Diagnostic malformed(std::int32_t n, std::string_view line, const base::Message& game_message) {
    const std::optional<Says> form = form_of(line);
    if (game_message.id == base::MessageId::flag_out_of_range || !form)
        return {n, true, base::japanese(game_message), 1};
    return finding(n, true, *form, {quoted(line)}, 1);
}

// The command words an author types on a line of their own, or after a picture.
constexpr std::string_view command_words[] = {"end",       "endcl",      "goto",      "flag",      "place",
                                              "story=",    "demo",       "slct",      "if_flag",   "if_story",
                                              "page_flag", "page_story", "showplace", "clearplace"};

// Whether b is one edit from a: a letter put in, left out, changed, or two side by side swapped.
bool one_edit(std::string_view a, std::string_view b) {
    if (a == b || (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > 1) return false;
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (a.size() == b.size()) {
        // Changed, or swapped with the next.
        if (a.substr(i + 1) == b.substr(i + 1)) return true;
        return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
    }
    return a.size() > b.size() ? a.substr(i + 1) == b.substr(i) : a.substr(i) == b.substr(i + 1);
}

bool is_word_byte(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '='; }

// A line with no Japanese in it whose text is one word one edit from a command ("ned", "gotp3."):
// the game shows it as dialogue. The warning, or nothing.
std::optional<Diagnostic> mistyped(std::int32_t n, std::string_view line, const Advance& shown) {
    if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return std::nullopt;
    std::string_view word;
    for (const std::string& row : shown.text) {
        for (std::size_t i = 0; i < row.size();) {
            if (!is_word_byte(row[i])) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < row.size() && is_word_byte(row[end])) ++end;
            // More than one word is a sentence, not a command.
            if (!word.empty()) return std::nullopt;
            word = std::string_view(row).substr(i, end - i);
            i = end;
        }
    }
    if (word.empty()) return std::nullopt;
    for (const std::string_view command : command_words) {
        if (!one_edit(command, word)) continue;
        const std::size_t at = line.find(word);
        return finding(n, false, Says::mistyped, {std::string(word), std::string(command)},
                       at == std::string_view::npos ? 0 : column_of(line, at));
    }
    return std::nullopt;
}

// An opening bracket 「 that nothing after it on the line closes.
std::optional<Diagnostic> unclosed_bracket(std::int32_t n, std::string_view line) {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!bytes::is_lead(static_cast<unsigned char>(line[i])) || i + 1 >= line.size()) continue;
        if (line[i] == '\x81' && line[i + 1] == 'u') open.push_back(i);
        if (line[i] == '\x81' && line[i + 1] == 'v' && !open.empty()) open.pop_back();
        ++i;
    }
    if (open.empty()) return std::nullopt;
    return finding(n, false, Says::unclosed, {}, column_of(line, open.front()));
}

// The choices of a choice line, each with the column where its caption begins.
std::vector<Caption> captions_of(std::string_view line, const Advance& read) {
    std::vector<Caption> captions;
    const std::int32_t slct = bytes::pos("slct", line);
    std::size_t from = slct > 0 ? static_cast<std::size_t>(slct) + 3 : 0;
    for (const Action& a : read.actions) {
        if (a.kind != Kind::choice) continue;
        const std::size_t at = line.find(a.text, from);
        captions.push_back({a.number, a.text, at == std::string_view::npos ? 0 : column_of(line, at)});
        if (at != std::string_view::npos) from = at + a.text.size();
    }
    return captions;
}

// The rows of a text to the last that holds more than spaces, those past the eighth counted too.
std::int32_t rows_of(const Advance& read) {
    std::int32_t rows = 0;
    for (std::size_t i = 0; i < read.text.size(); ++i)
        if (read.text[i].find_first_not_of(' ') != std::string::npos) rows = static_cast<std::int32_t>(i + 1);
    std::string_view beyond = read.beyond;
    for (std::int32_t k = 1; !beyond.empty(); ++k) {
        const std::size_t cut = beyond.find("kg0");
        const std::string_view row = beyond.substr(0, cut);
        if (row.find_first_not_of(' ') != std::string_view::npos) rows = static_cast<std::int32_t>(Advance::rows) + k;
        beyond = cut == std::string_view::npos ? std::string_view() : beyond.substr(cut + 3);
    }
    return rows;
}

void line_errors(std::int32_t n, std::string_view line, const LineAlone& read, std::int32_t count, CheckSink& sink) {
    // What leads out of the script, and where: past its last line or below its first.
    auto outside = [&](Says past, Says below, std::vector<std::string> args, std::int32_t target) {
        args.push_back(str(target));
        if (target > count) args.push_back(str(count));
        sink.found(finding(n, false, target > count ? past : below, std::move(args)));
    };
    // A test is the first thing its line does: what stops a line that begins with one is its form.
    const bool test = bytes::starts_with(line, "if_story") || bytes::starts_with(line, "if_flag");
    for (const Action& a : read.advance.actions) {
        if (a.kind == Kind::fail) {
            sink.found(test ? malformed(n, line, a.message) : Diagnostic{n, true, base::japanese(a.message)});
        }
        if (a.kind == Kind::jump) {
            const std::int32_t target = wrap_add(a.number, 1);
            if (target < 1 || target > count) outside(Says::jump_past, Says::jump_below, {}, target);
        }
        if (a.kind == Kind::choice && (a.value < 1 || a.value > count))
            outside(Says::choice_past, Says::choice_below, {str(a.number)}, a.value);
    }
    if (read.choices_dropped) sink.found(finding(n, false, Says::more_choices));
}

// ---- entry and reach ------------------------------------------------------------------------

// The lines a script can begin on: each that the headers choose for some story stage and flags.
// The choice turns only where a header's number is, so the values next to each number decide it.
// A header that cannot be read is reported with the other findings of its line.
std::set<std::int32_t> entry_lines(const LineBuffer& script) {
    constexpr std::size_t most_combinations = 4096;
    std::vector<std::int32_t> at;  // the headers' lines
    std::string headers;
    std::map<std::int32_t, std::set<std::int32_t>> values;  // by variable: 0 the story, else a flag
    bool too_many = false;
    SignScan scan;
    for (std::size_t h = 1; h <= script.count(); ++h) {
        const std::string line(script.line(h - 1));
        if (!is_header(line)) continue;
        at.push_back(static_cast<std::int32_t>(h));
        if (too_many) continue;
        headers += line + "\n";
        try {
            const Header header = read_header(line, scan);
            auto& near = values[header.story ? 0 : header.flag];
            for (std::int64_t v = std::int64_t{header.number} - 1; v <= std::int64_t{header.number} + 1; ++v)
                if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
                    near.insert(static_cast<std::int32_t>(v));
            too_many = near.size() >= most_combinations;
        } catch (const std::runtime_error&) {
        }
    }
    std::set<std::int32_t> entries{1};
    std::size_t combinations = 1;
    for (auto& [variable, near] : values) {
        if (too_many) break;
        near.insert(0);
        combinations *= near.size();
        too_many = combinations > most_combinations;
    }
    if (too_many || combinations * at.size() > 4'000'000) {
        // Too many to try: any header may win.
        for (const std::int32_t h : at) entries.insert(h + 1);
        return entries;
    }
    LineBuffer only_headers;
    only_headers.load(headers);
    headers.clear();
    std::map<std::int32_t, std::int32_t> state;
    for (const auto& [variable, near] : values) state[variable] = *near.begin();
    for (;;) {
        Flags flag{};
        for (const auto& [variable, value] : state)
            if (variable > 0) flag[static_cast<std::size_t>(variable)] = value;
        const Entry entry = entry_line(only_headers, state.count(0) ? state[0] : 0, flag);
        entries.insert(entry.line == 0 ? 1 : at[static_cast<std::size_t>(entry.line) - 1] + 1);
        // The next combination, as an odometer over the values of each variable.
        auto it = state.begin();
        for (; it != state.end(); ++it) {
            const auto& near = values[it->first];
            auto next = std::next(near.find(it->second));
            if (next != near.end()) {
                it->second = *next;
                break;
            }
            it->second = *near.begin();
        }
        if (it == state.end()) break;
    }
    return entries;
}

void reach(Lines& lines, const std::set<std::int32_t>& entries) {
    std::vector<std::int32_t> todo;
    auto visit = [&](std::int32_t n) {
        // Lines before line 1 read as empty: the clicks go on from line 1.
        if (n < 1) n = 1;
        if (n > lines.count || lines.has(n, reached)) return;
        lines.set(n, reached);
        todo.push_back(n);
    };
    for (const std::int32_t e : entries) visit(e);
    while (!todo.empty()) {
        const std::int32_t n = todo.back();
        todo.pop_back();
        for (const std::int32_t m : lines.ways(n)) visit(m);
    }
}

// ---- circles of tests -----------------------------------------------------------------------

// Whether an advance that went wrong stopped at a circle of tests through one of `part` (sorted).
bool endless_in(const Advance& run, const std::vector<std::int32_t>& part) {
    if (run.actions.empty() || run.actions.back().kind != Kind::fail) return false;
    const base::Message& message = run.actions.back().message;
    if (message.id != base::MessageId::endless_tests || message.args.size() != 1) return false;
    const std::string& text = message.args[0];
    std::int32_t line = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), line);
    return error == std::errc() && end == text.data() + text.size() &&
           std::binary_search(part.begin(), part.end(), line);
}

// Tests and comments that lead round to themselves, each going either way, with nothing between
// that shows something or changes a value: once an advance goes round, it goes round for ever.
// A circle that changes a value on its way may count its way out, or may not: it is played
// through by the game's own reader, from a game's start (every value 0), and whatever stops the
// reader there is reported. The circles are the strongly connected parts of the lines that read
// on (Tarjan's method, kept on a stack of its own so that a long script cannot overflow the call
// stack). Returns the errors of the circles played through, in line order.
// Each circle played through may take the reader up to its limit of lines in one advance.
constexpr std::size_t most_played = 8;

// A strongly connected part of the lines that read on, found from line `n`: when it is a circle,
// one where nothing counts is endless, and one that counts is played through, the first
// most_played of them.
void judge_part(const LineBuffer& script, Lines& lines, std::vector<std::int32_t>& part, std::int32_t n,
                std::size_t& counting, std::vector<Diagnostic>& played) {
    const auto own = lines.ways(n);
    const bool circle = part.size() > 1 || std::find(own.begin(), own.end(), n) != own.end();
    if (!circle) return;
    std::sort(part.begin(), part.end());
    const std::int32_t lowest = part.front();
    if (std::none_of(part.begin(), part.end(), [&](std::int32_t k) { return lines.has(k, counts); })) {
        lines.set(lowest, endless);
    } else if (++counting <= most_played) {
        Position start = alone_start();
        start.mesline = wrap_add(lowest, -1);
        const Advance run = read_advance(script, start);
        if (endless_in(run, part)) played.push_back({lowest, true, base::japanese(run.actions.back().message)});
    } else {
        played.push_back(finding(lowest, false, Says::not_played, {str(most_played)}));
    }
}

std::vector<Diagnostic> circles(const LineBuffer& script, Lines& lines) {
    std::vector<Diagnostic> played;
    std::size_t counting = 0;
    auto passes = [&](std::int32_t n) { return n >= 1 && n <= lines.count && lines.has(n, reads_on); };
    const std::size_t size = lines.marks.size();
    std::vector<std::int32_t> index(size, -1), low(size, 0);
    std::vector<bool> on_stack(size, false);
    std::vector<std::int32_t> stack;
    std::int32_t counter = 0;
    struct Frame {
        std::int32_t line;
        std::uint32_t edge;
    };
    std::vector<Frame> frames;
    for (std::int32_t root = 1; root <= lines.count; ++root) {
        if (!passes(root) || index[root] >= 0) continue;
        frames.push_back({root, lines.first[root]});
        index[root] = low[root] = counter++;
        stack.push_back(root);
        on_stack[root] = true;
        while (!frames.empty()) {
            Frame& f = frames.back();
            if (f.edge < lines.first[static_cast<std::size_t>(f.line) + 1]) {
                const std::int32_t m = lines.next[f.edge++];
                if (!passes(m)) continue;
                if (index[m] < 0) {
                    index[m] = low[m] = counter++;
                    stack.push_back(m);
                    on_stack[m] = true;
                    frames.push_back({m, lines.first[m]});
                } else if (on_stack[m]) {
                    low[f.line] = std::min(low[f.line], index[m]);
                }
                continue;
            }
            const std::int32_t n = f.line;
            frames.pop_back();
            if (!frames.empty()) low[frames.back().line] = std::min(low[frames.back().line], low[n]);
            if (low[n] != index[n]) continue;
            std::vector<std::int32_t> part;
            std::int32_t m;
            do {
                m = stack.back();
                stack.pop_back();
                on_stack[m] = false;
                part.push_back(m);
            } while (m != n);
            judge_part(script, lines, part, n, counting, played);
        }
    }
    std::stable_sort(played.begin(), played.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    return played;
}

// ---- the findings, line by line -------------------------------------------------------------

void report(const LineBuffer& script, const Lines& lines, const std::vector<LoneLead>& leads,
            const std::vector<Diagnostic>& played, CheckSink& sink) {
    const std::int32_t count = lines.count;
    auto lead = leads.begin();
    auto circle = played.begin();
    SignScan header_scan;
    std::int32_t unreached_to = 0;  // the last line of the run of lines no path reaches reported
    for (std::int32_t n = 1; n <= count; ++n) {
        for (; lead != leads.end() && lead->line == n; ++lead) sink.found(lone_lead_finding(*lead));
        const std::string_view text = script.line(static_cast<std::size_t>(n) - 1);
        bool bad_header = false;
        if (lines.has(n, header)) {
            // The headers are read in turn, as the entry scan reads them, sharing its sign.
            try {
                read_header(std::string(text), header_scan);
            } catch (const base::Error& e) {
                sink.found(malformed(n, text, e.message()));
                bad_header = true;
            }
        }
        // A header is only read as a line when a path runs into it; one that is not a header at all
        // has been said, and is not said again as a line.
        const bool read_here = !lines.has(n, header) || (lines.has(n, reached) && !bad_header);
        LineAlone read;
        if (read_here && lines.has(n, again)) {
            read = read_line_alone(script, n, alone_start());
            line_errors(n, text, read, count, sink);
            const bool fails = !read.advance.actions.empty() && read.advance.actions.back().kind == Kind::fail;
            const bool shows = std::any_of(read.advance.text.begin(), read.advance.text.end(),
                                           [](const std::string& row) { return !row.empty(); });
            if (!fails && !read.reads_on && shows) {
                if (auto d = mistyped(n, text, read.advance)) sink.found(*d);
                if (auto d = unclosed_bracket(n, text)) sink.found(*d);
            }
        }
        if (lines.has(n, endless)) sink.found({n, true, base::japanese({base::MessageId::endless_tests, {str(n)}})});
        for (; circle != played.end() && circle->line == n; ++circle) sink.found(*circle);
        if (n > unreached_to && !lines.has(n, reached) && !lines.has(n, ignored)) {
            // One warning for a run of lines, the lines that do nothing inside it included.
            std::int32_t last = n;
            for (std::int32_t m = n + 1; m <= count && !lines.has(m, reached); ++m)
                if (!lines.has(m, ignored)) last = m;
            sink.found(last == n ? finding(n, false, Says::unreached_line)
                                 : finding(n, false, Says::unreached_lines, {str(n), str(last)}));
            unreached_to = last;
        }
        if (!read_here || !lines.has(n, again) || read.reads_on) continue;
        ShownLine line{n, {}, {}, rows_of(read.advance), captions_of(text, read.advance)};
        line.text = std::move(read.advance.text);
        for (const Action& a : read.advance.actions)
            if (a.kind == Kind::picture &&
                std::find(line.pictures.begin(), line.pictures.end(), a.text) == line.pictures.end())
                line.pictures.push_back(a.text);
        const bool empty = std::all_of(line.text.begin(), line.text.end(), [](const auto& r) { return r.empty(); });
        if (!empty || !line.pictures.empty() || !line.captions.empty()) sink.shown(line);
    }
    for (; lead != leads.end(); ++lead) sink.found(lone_lead_finding(*lead));
}

}  // namespace

void check_script(std::string_view text, CheckSink& sink) {
    if (const std::int32_t line = utf8_japanese_line(text)) {
        sink.found(finding(line, true, Says::utf8_file));
        return;
    }
    LineBuffer script;
    try {
        script.load(text);
    } catch (const std::runtime_error& e) {
        sink.found({1, true, e.what()});
        return;
    }
    const std::vector<LoneLead> leads = lone_lead_bytes(text.substr(0, text.find('\0')));
    Lines lines = read_lines(script);
    reach(lines, entry_lines(script));
    const std::vector<Diagnostic> played = circles(script, lines);
    report(script, lines, leads, played, sink);
}

std::string_view english(Says says) { return says_english[static_cast<std::size_t>(says)]; }

std::string english(Says says, const std::vector<std::string>& args) { return base::fill(english(says), args); }

Diagnostic finding(std::int32_t line, bool error, Says says, std::vector<std::string> args, std::int32_t column) {
    Diagnostic d{line, error, english(says, args), column};
    d.says = says;
    d.args = std::move(args);
    return d;
}

std::int32_t column_of(std::string_view line, std::size_t index) {
    std::int32_t column = 1;
    for (std::size_t i = 0; i < index && i < line.size(); ++column)
        i += bytes::is_lead(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    return column;
}

CheckReport check_script(std::string_view text) {
    struct Collect : CheckSink {
        CheckReport report;
        void found(const Diagnostic& d) override { report.diagnostics.push_back(d); }
        void shown(const ShownLine& line) override { report.shown.push_back(line); }
    } collect;
    check_script(text, collect);
    return std::move(collect.report);
}

}  // namespace script

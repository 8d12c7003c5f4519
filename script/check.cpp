// The script checker's part that needs no game.
#include "script/check.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

#include "script/bytes.h"
#include "script/entry.h"
#include "script/error.h"

namespace script {

namespace {

using Kind = Action::Kind;

std::string str(std::int64_t n) { return std::to_string(n); }

// What one line can do, read alone.
struct Node {
    LineAlone read;
    bool header = false;
    bool counts = false;   // it changes a value on its way, so a circle through it may end
    bool ignored = false;  // blank, a comment or a header: nothing to reach
    std::vector<std::int32_t> next;
};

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

// A lead byte whose trail byte is missing, first of each line.
void lone_lead_bytes(std::string_view text, std::vector<Diagnostic>& out) {
    std::int32_t line = 1, column = 1;
    bool reported = false;
    for (std::size_t i = 0; i < text.size(); ++i, ++column) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\r' || b == '\n') {
            if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            column = 0;
            reported = false;
            continue;
        }
        if (!bytes::is_lead(b)) continue;
        if (i + 1 < text.size() && is_trail(static_cast<unsigned char>(text[i + 1]))) {
            ++i;
            ++column;
            continue;
        }
        if (!reported) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", b);
            out.push_back({line, true,
                           "byte " + str(column) + " (" + hex +
                               ") begins a double-byte character that is not finished: the file is not Shift-JIS"});
            reported = true;
        }
    }
}

// ---- lines ----------------------------------------------------------------------------------

void read_lines(const LineBuffer& script, std::vector<Node>& nodes) {
    const std::int32_t count = static_cast<std::int32_t>(script.count());
    Position start;
    start.loaded = true;
    for (std::int32_t n = 1; n <= count; ++n) {
        Node& node = nodes[static_cast<std::size_t>(n)];
        const std::string_view text = script.line(static_cast<std::size_t>(n) - 1);
        node.header = is_header(text);
        node.ignored = node.header || text.empty() || bytes::starts_with(text, "//");
        node.read = read_line_alone(script, n, start);

        std::int32_t mesline = n;
        bool ended = false, offered = false;
        for (const Action& a : node.read.advance.actions) {
            switch (a.kind) {
            case Kind::read:
            case Kind::jump: mesline = a.number; break;
            case Kind::demo: mesline = 0; break;
            case Kind::end:
            case Kind::endcl: ended = true; break;
            case Kind::choice: node.next.push_back(a.value); break;
            case Kind::offer: offered = true; break;
            case Kind::place:
            case Kind::story:
            case Kind::flag: node.counts = true; break;
            default: break;
            }
        }
        for (const std::int32_t o : node.read.otherwise) node.next.push_back(wrap_add(o, 1));
        if (!offered && !ended) node.next.push_back(wrap_add(mesline, 1));
    }
}

void line_errors(const std::vector<Node>& nodes, const std::vector<bool>& reached, std::int32_t count,
                 std::vector<Diagnostic>& out) {
    auto place = [count](std::int32_t target) {
        if (target > count) return "line " + str(target) + ", past the last line (" + str(count) + ")";
        return "line " + str(target) + ", below line 1";
    };
    for (std::int32_t n = 1; n <= count; ++n) {
        const Node& node = nodes[static_cast<std::size_t>(n)];
        // A header is only read as a line when a path runs into it.
        if (node.header && !reached[static_cast<std::size_t>(n)]) continue;
        for (const Action& a : node.read.advance.actions) {
            if (a.kind == Kind::fail) out.push_back({n, true, a.text});
            if (a.kind == Kind::jump) {
                const std::int32_t target = wrap_add(a.number, 1);
                if (target < 1 || target > count) out.push_back({n, false, "jump to " + place(target)});
            }
            if (a.kind == Kind::choice && (a.value < 1 || a.value > count))
                out.push_back({n, false, "choice " + str(a.number) + " leads to " + place(a.value)});
        }
        if (node.read.choices_dropped)
            out.push_back({n, false, "more than four choices: those after the fourth are not offered"});
    }
}

// ---- entry and reach ------------------------------------------------------------------------

// The lines a script can begin on: each that the headers choose for some story stage and flags.
// The choice turns only where a header's number is, so the values next to each number decide it.
std::set<std::int32_t> entry_lines(const LineBuffer& script, std::vector<Diagnostic>& out) {
    std::vector<std::int32_t> at;  // the headers' lines
    std::string headers;
    std::map<std::int32_t, std::set<std::int32_t>> values;  // by variable: 0 the story, else a flag
    SignScan scan;
    for (std::size_t h = 1; h <= script.count(); ++h) {
        const std::string line(script.line(h - 1));
        if (!is_header(line)) continue;
        at.push_back(static_cast<std::int32_t>(h));
        headers += line + "\n";
        try {
            const Header header = read_header(line, scan);
            auto& near = values[header.story ? 0 : header.flag];
            for (std::int64_t v = std::int64_t{header.number} - 1; v <= std::int64_t{header.number} + 1; ++v)
                if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
                    near.insert(static_cast<std::int32_t>(v));
        } catch (const std::runtime_error& e) {
            out.push_back({static_cast<std::int32_t>(h), true, e.what()});
        }
    }
    std::set<std::int32_t> entries{1};
    std::size_t combinations = 1;
    for (auto& [variable, near] : values) {
        near.insert(0);
        combinations *= near.size();
        if (combinations > 4096) break;
    }
    if (combinations > 4096 || combinations * at.size() > 4'000'000) {
        // Too many to try: any header may win.
        for (const std::int32_t h : at) entries.insert(h + 1);
        return entries;
    }
    LineBuffer only_headers;
    only_headers.load(headers);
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

std::vector<bool> reach(const std::vector<Node>& nodes, const std::set<std::int32_t>& entries, std::int32_t count) {
    std::vector<bool> reached(nodes.size(), false);
    std::vector<std::int32_t> todo;
    auto visit = [&](std::int32_t n) {
        // Lines before line 1 read as empty: the clicks go on from line 1.
        if (n < 1) n = 1;
        if (n > count || reached[static_cast<std::size_t>(n)]) return;
        reached[static_cast<std::size_t>(n)] = true;
        todo.push_back(n);
    };
    for (const std::int32_t e : entries) visit(e);
    while (!todo.empty()) {
        const std::int32_t n = todo.back();
        todo.pop_back();
        for (const std::int32_t m : nodes[static_cast<std::size_t>(n)].next) visit(m);
    }
    return reached;
}

void unreachable(const std::vector<Node>& nodes, const std::vector<bool>& reached, std::int32_t count,
                 std::vector<Diagnostic>& out) {
    for (std::int32_t n = 1; n <= count;) {
        if (reached[static_cast<std::size_t>(n)] || nodes[static_cast<std::size_t>(n)].ignored) {
            ++n;
            continue;
        }
        // One warning for a run of lines, the lines that do nothing inside it included.
        std::int32_t last = n;
        for (std::int32_t m = n + 1; m <= count && !reached[static_cast<std::size_t>(m)]; ++m)
            if (!nodes[static_cast<std::size_t>(m)].ignored) last = m;
        out.push_back(
            {n, false,
             last == n ? "no path reaches this line" : "no path reaches lines " + str(n) + " to " + str(last)});
        n = last + 1;
    }
}

// ---- circles of tests -----------------------------------------------------------------------

// Tests and comments that lead round to themselves, each going either way, with nothing between
// that shows something or changes a value: once an advance goes round, it goes round for ever.
// The circles are the strongly connected parts of the lines that read on (Tarjan's method, kept
// on a stack of its own so that a long script cannot overflow the call stack).
void circles(const std::vector<Node>& nodes, std::int32_t count, std::vector<Diagnostic>& out) {
    auto passes = [&](std::int32_t n) {
        return n >= 1 && n <= count && nodes[static_cast<std::size_t>(n)].read.reads_on;
    };
    const std::size_t size = nodes.size();
    std::vector<std::int32_t> index(size, -1), low(size, 0);
    std::vector<bool> on_stack(size, false);
    std::vector<std::int32_t> stack;
    std::int32_t counter = 0;
    struct Frame {
        std::int32_t line;
        std::size_t edge;
    };
    for (std::int32_t root = 1; root <= count; ++root) {
        if (!passes(root) || index[static_cast<std::size_t>(root)] >= 0) continue;
        std::vector<Frame> frames{{root, 0}};
        index[root] = low[root] = counter++;
        stack.push_back(root);
        on_stack[root] = true;
        while (!frames.empty()) {
            Frame& f = frames.back();
            const auto& next = nodes[static_cast<std::size_t>(f.line)].next;
            if (f.edge < next.size()) {
                const std::int32_t m = next[f.edge++];
                if (!passes(m)) continue;
                if (index[m] < 0) {
                    index[m] = low[m] = counter++;
                    stack.push_back(m);
                    on_stack[m] = true;
                    frames.push_back({m, 0});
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
            const auto& own = nodes[static_cast<std::size_t>(n)].next;
            const bool circle = part.size() > 1 || std::find(own.begin(), own.end(), n) != own.end();
            const bool counts = std::any_of(part.begin(), part.end(), [&](std::int32_t k) { return nodes[k].counts; });
            if (circle && !counts) {
                const std::int32_t lowest = *std::min_element(part.begin(), part.end());
                out.push_back({lowest, true, format(message::endless_tests, str(lowest))});
            }
        }
    }
}

void collect_shown(const std::vector<Node>& nodes, const std::vector<bool>& reached, std::int32_t count,
                   std::vector<ShownLine>& shown) {
    for (std::int32_t n = 1; n <= count; ++n) {
        const Node& node = nodes[static_cast<std::size_t>(n)];
        if (node.read.reads_on || (node.header && !reached[static_cast<std::size_t>(n)])) continue;
        ShownLine line{n, {}, node.read.advance.text};
        for (const Action& a : node.read.advance.actions)
            if (a.kind == Kind::picture &&
                std::find(line.pictures.begin(), line.pictures.end(), a.text) == line.pictures.end())
                line.pictures.push_back(a.text);
        const bool empty = std::all_of(line.text.begin(), line.text.end(), [](const auto& r) { return r.empty(); });
        if (!empty || !line.pictures.empty()) shown.push_back(std::move(line));
    }
}

}  // namespace

CheckReport check_script(std::string_view text) {
    CheckReport report;
    auto& out = report.diagnostics;
    if (const std::int32_t line = utf8_japanese_line(text)) {
        out.push_back(
            {line, true, "the file is UTF-8, not Shift-JIS: convert it, e.g. iconv -f UTF-8 -t CP932 FILE > NEW"});
        report.readable = false;
        return report;
    }
    LineBuffer script;
    try {
        script.load(text);
    } catch (const std::runtime_error& e) {
        out.push_back({1, true, e.what()});
        report.readable = false;
        return report;
    }
    lone_lead_bytes(text.substr(0, text.find('\0')), out);

    const auto count = static_cast<std::int32_t>(script.count());
    std::vector<Node> nodes(static_cast<std::size_t>(count) + 1);
    read_lines(script, nodes);
    const std::vector<bool> reached = reach(nodes, entry_lines(script, out), count);
    line_errors(nodes, reached, count, out);
    circles(nodes, count, out);
    unreachable(nodes, reached, count, out);
    collect_shown(nodes, reached, count, report.shown);
    std::stable_sort(out.begin(), out.end(), [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    return report;
}

}  // namespace script

// The line reader: the line-start tests, the commands and the rows of one advance.
#include "script/reader.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "script/bytes.h"
#include "script/error.h"

namespace script {

namespace {

using Kind = Action::Kind;

std::int64_t length_of(const std::string& s) { return static_cast<std::int64_t>(s.size()); }

// The number of a command: from `from` up to the byte before the first "." of the line.
std::int32_t number_before_dot(const std::string& line, std::int32_t from) {
    const std::int32_t dot = bytes::pos(".", line);
    return bytes::to_int(bytes::copy(line, from, std::int64_t{dot} - from));
}

// Removes a command from its keyword at p up to and including the first "." of the line.
void remove_to_dot(std::string& line, std::int32_t p) {
    bytes::remove(line, p, std::int64_t{bytes::pos(".", line)} - p + 1);
}

// Changes of state alone, which the net effect of a run of them may replace.
bool is_state(Kind k) {
    return k == Kind::read || k == Kind::jump || k == Kind::place || k == Kind::story || k == Kind::flag;
}

// Tests that jump in a circle would read for ever. What one read leads to depends only on the
// line about to be read, the sign and flag number carried from earlier tests, the story stage and
// the flags; when all of them come back as they were, the advance is in a circle. Brent's method
// finds that with one remembered state: it is compared with every later one, and replaced after
// 1, 2, 4, 8, ... reads. A way that changes a flag at every turn comes back only after billions of
// reads, if ever; it ends at max_reads_per_advance, named by the lowest line of its second half,
// where by then it goes round.
class CircleWatch {
public:
    struct State {
        std::int32_t mesline, number, story;
        std::string sign;
        Flags flag;
        bool operator==(const State&) const = default;
    };

    // Called before every read with the state it starts from.
    void before_read(const State& now) {
        const std::uint64_t index = m_reads + 1;
        if (index > max_reads_per_advance / 2) m_late_lowest = std::min(m_late_lowest, now.mesline);
        if (index > max_reads_per_advance) throw Error({MessageId::endless_tests, {std::to_string(m_late_lowest)}});
        if (m_circle_ends != 0) {
            // The position stays before the line, so every later click meets the same circle.
            if (index == m_circle_ends) throw Error({MessageId::endless_tests, {std::to_string(m_lowest)}});
            m_lowest = std::min(m_lowest, now.mesline);
        } else if (m_reads > 0 && now == m_remembered) {
            // Once the circle is found it is gone round once more, to name its lowest line; going
            // round brings every flag back to where it stood.
            m_circle_ends = index + (index - m_remembered_at);
            m_lowest = now.mesline;
        } else if (index >= 2 * m_remembered_at) {
            m_remembered = now;
            m_remembered_at = index;
        }
        m_reads = index;
    }

private:
    State m_remembered{};
    std::uint64_t m_reads = 0, m_remembered_at = 0, m_circle_ends = 0;
    std::int32_t m_lowest = 0;
    std::int32_t m_late_lowest = std::numeric_limits<std::int32_t>::max();
};

// Thrown where a line read alone would read another.
struct ReadsOn {};

class Reader {
public:
    Reader(const LineBuffer& script, const Position& start)
        : m_script(script), m_loaded(start.loaded), m_mesline(start.mesline), m_story(start.story), m_flag(start.flag) {
    }

    Advance run() {
        try {
            read();
            commands();
            end_markers();
            cut_rows();
        } catch (const base::Error& e) {
            emit({Kind::fail, 0, 0, {}, e.message()});
        }
        return std::move(m_out);
    }

    LineAlone run_alone(std::int32_t line) {
        LineAlone alone;
        m_alone = &alone;
        m_mesline = wrap_add(line, -1);
        try {
            alone.advance = run();
        } catch (const ReadsOn&) {
            alone.advance = std::move(m_out);
            alone.reads_on = true;
        }
        return alone;
    }

private:
    void emit(Action action) {
        auto& actions = m_out.actions;
        if (is_state(action.kind)) {
            for (auto it = actions.rbegin(); it != actions.rend() && is_state(it->kind); ++it) {
                if (it->kind == action.kind && (action.kind != Kind::flag || it->number == action.number)) {
                    actions.erase(std::next(it).base());
                    break;
                }
            }
        }
        actions.push_back(std::move(action));
    }

    void set_line(Kind kind, std::int32_t n) {
        m_mesline = n;
        emit({kind, n});
    }

    void read() {
        if (m_alone && !m_out.actions.empty()) throw ReadsOn{};
        const std::int32_t next = wrap_add(m_mesline, 1);
        m_circle.before_read({next, m_sign.number, m_story, m_sign.sign, m_flag});
        set_line(Kind::read, next);
        m_line = line_at(m_script, m_loaded, next);
    }

    // Steps 4 to 8: the line-start tests, then the commands; a value command sends the rest of
    // the line back to the line-start tests.
    void commands() {
        for (;;) {
            if (bytes::starts_with(m_line, "//")) {
                read();
                continue;
            }
            if (bytes::starts_with(m_line, "if_story")) {
                story_test();
                read();
                continue;
            }
            if (bytes::starts_with(m_line, "if_flag")) {
                flag_test();
                read();
                continue;
            }
            if (bytes::starts_with(m_line, "slct")) choice_line();
            if (const std::int32_t p = bytes::pos("showplace", m_line)) {
                bytes::remove(m_line, p, 9);
                continue;
            }
            if (const std::int32_t p = bytes::pos("clearplace", m_line)) {
                bytes::remove(m_line, p, 10);
                continue;
            }
            picture_commands();
            if (const std::int32_t p = bytes::pos("goto", m_line)) {
                set_line(Kind::jump, wrap_add(number_before_dot(m_line, p + 4), -1));
                remove_to_dot(m_line, p);
            }
            if (!value_command()) return;
        }
    }

    // Whether a test jumps: when it holds, or always for a line read alone, which then notes where
    // the test would have gone on otherwise.
    bool taken(bool holds) {
        if (!m_alone) return holds;
        m_alone->otherwise.push_back(m_mesline);
        return true;
    }

    // The target after the "/" of a test that holds.
    void jump_to_target(std::int32_t slash) {
        set_line(Kind::jump, wrap_add(bytes::to_int(bytes::copy(m_line, slash + 1, length_of(m_line))), -1));
    }

    // "if_story" sign N "/" T.
    void story_test() {
        m_sign.story(m_line, 9);
        const std::int32_t slash = bytes::pos("/", m_line);
        const std::int32_t n = bytes::to_int(bytes::copy(m_line, 10, std::int64_t{slash} - 10));
        if (taken(compare(m_story, m_sign.sign, n))) jump_to_target(slash);
    }

    // "if_flag" F sign N "/" T.
    void flag_test() {
        m_sign.flag(m_line, 8, "=<>");
        const std::int32_t slash = bytes::pos("/", m_line);
        const std::int32_t n = bytes::to_int(bytes::copy(m_line, 1, slash - 1));
        if (taken(compare(m_flag[static_cast<std::size_t>(flag_number(m_sign.number))], m_sign.sign, n)))
            jump_to_target(slash);
    }

    void choice_line() {
        const Choices choices = cut_choices(bytes::copy(m_line, 5, length_of(m_line)));
        if (m_alone) m_alone->choices_dropped = choices.dropped;
        for (std::int32_t k = 1; k <= choices.count; ++k) {
            const std::int32_t target = k == 1 ? wrap_add(m_mesline, 1) : choices.target[k];
            emit({Kind::choice, k, target, choices.caption[k]});
        }
        emit({Kind::offer});
        m_line.clear();
    }

    void picture_commands() {
        for (;;) {
            if (const std::int32_t p = bytes::pos("bg", m_line)) {
                bytes::remove(m_line, p, 5);
            } else if (const std::int32_t q = bytes::pos("ch", m_line)) {
                const std::string name = bytes::copy(m_line, q, 5);
                if (bytes::copy(name, 3, 3) == "000") {
                    emit({Kind::hide});
                } else {
                    // The name becomes a file name: a NUL would cut it short.
                    if (name.find('\0') != std::string::npos) throw Error({MessageId::bad_picture_name, {name}});
                    emit({Kind::picture, 0, 0, name});
                }
                bytes::remove(m_line, q, 5);
            } else {
                return;
            }
        }
    }

    // "place" N ".", "story=" N "." or "flag" F sign N "."; whether one was taken.
    bool value_command() {
        if (const std::int32_t p = bytes::pos("place", m_line)) {
            emit({Kind::place, number_before_dot(m_line, p + 5)});
            remove_to_dot(m_line, p);
            return true;
        }
        if (const std::int32_t p = bytes::pos("story=", m_line)) {
            m_story = number_before_dot(m_line, p + 6);
            emit({Kind::story, m_story});
            remove_to_dot(m_line, p);
            return true;
        }
        if (const std::int32_t p = bytes::pos("flag", m_line)) {
            std::string command = bytes::copy(m_line, p, std::int64_t{bytes::pos(".", m_line)} - p + 1);
            remove_to_dot(m_line, p);
            flag_command(command);
            return true;
        }
        return false;
    }

    void flag_command(std::string& command) {
        m_sign.flag(command, 5, "=+-");
        const std::int32_t value = bytes::to_int(bytes::copy(command, 1, std::int64_t{bytes::pos(".", command)} - 1));
        const std::int32_t n = flag_number(m_sign.number);
        std::int32_t& f = m_flag[static_cast<std::size_t>(n)];
        if (m_sign.sign == "=")
            f = value;
        else if (m_sign.sign == "+")
            f = wrap_add(f, value);
        else if (m_sign.sign == "-")
            f = wrap_add(f, wrap_add(~value, 1));
        else
            return;
        emit({Kind::flag, n, f});
    }

    void end_markers() {
        if (const std::int32_t p = bytes::pos("demo", m_line)) {
            std::string name = bytes::copy(m_line, p + 4, std::int64_t{bytes::pos(".", m_line)} - p - 4);
            remove_to_dot(m_line, p);
            emit({Kind::demo, 0, 0, std::move(name)});
        }
        if (bytes::starts_with(m_line, "endcl")) {
            emit({Kind::endcl});
            m_line.clear();
        }
        if (bytes::pos("end", m_line) > 0) {
            emit({Kind::end});
            bytes::remove(m_line, length_of(m_line) - 2, 3);
        }
    }

    void cut_rows() {
        constexpr std::string_view bracket = "\x81u";  // "「"
        bool indent = false;
        for (std::string& row : m_out.text) {
            if (const std::int32_t p = bytes::pos("kg0", m_line)) {
                row = bytes::copy(m_line, 1, p - 1);
                m_line = bytes::copy(m_line, p + 3, length_of(m_line));
            } else {
                row = std::move(m_line);
                m_line.clear();
            }
            if (indent) row.insert(0, "  ");
            if (bytes::pos(bracket, row) > 0) indent = true;
        }
        m_out.beyond = std::move(m_line);
    }

    const LineBuffer& m_script;
    bool m_loaded;
    std::int32_t m_mesline, m_story;
    Flags m_flag;
    SignScan m_sign;
    CircleWatch m_circle;
    std::string m_line;
    Advance m_out;
    LineAlone* m_alone = nullptr;
};

}  // namespace

std::string line_at(const LineBuffer& script, bool loaded, std::int32_t mesline) {
    // Before any script was loaded the buffer reads as an end marker.
    if (!loaded) return "end";
    // Past its last line a script ends as an end marker would end it; without this, a script whose
    // end marker was lost (to an error in its line, or to a jump past it) could never be left.
    if (mesline > 0 && static_cast<std::size_t>(mesline) > script.count()) return "end";
    return mesline >= 1 ? std::string(script.line(static_cast<std::size_t>(mesline) - 1)) : std::string();
}

Advance read_advance(const LineBuffer& script, const Position& start) { return Reader(script, start).run(); }

LineAlone read_line_alone(const LineBuffer& script, std::int32_t line, const Position& start) {
    return Reader(script, start).run_alone(line);
}

}  // namespace script

// The line interpreter: one advance of the running script, and the reveal of its text.
#include <algorithm>
#include <array>
#include <map>

#include "app/form.h"
#include "gui/application.h"
#include "gui/error.h"
#include "gui/text.h"
#include "script/bytes.h"
#include "script/parse.h"

namespace {

constexpr std::int32_t rows = 8;

// The busy mark is released however the advance ends: an error in the middle of a line must not
// leave the game deaf to clicks.
class BusyMark {
public:
    explicit BusyMark(std::int32_t& mark) : m_mark(mark) { m_mark = 1; }
    ~BusyMark() { m_mark = 0; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    std::int32_t& m_mark;
};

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

}  // namespace

void TForm1::readstory(std::string& line) {
    // Before any script was loaded the buffer reads as an end marker.
    if (!storyloaded) {
        line = "end";
        return;
    }
    // Past its last line a script ends as an end marker would end it; without this, a script whose
    // end marker was lost (to an error in its line, or to a jump past it) could never be left.
    if (mesline > 0 && static_cast<std::size_t>(mesline) > Memo1.count()) {
        line = "end";
        return;
    }
    line = mesline >= 1 ? Memo1.line(static_cast<std::size_t>(mesline) - 1) : std::string();
}

void TForm1::clickmes() {
    if (gamemode != "mes" || mesbusy != 0) return;

    selectmode.clear();
    bool ended = false;
    BusyMark busy(mesbusy);
    Pagecursor.hide();

    std::string sign;         // shared by the tests and flag commands of one advance
    std::int32_t number = 0;  // likewise the flag number
    std::string line;
    // Tests that jump in a circle would read for ever. What one read leads to depends only on the
    // line about to be read, the sign and flag number carried from earlier tests, the story stage
    // and the flags; when all of them come back as they were, the advance is in a circle. Brent's
    // method finds that with one remembered state: it is compared with every later one, and
    // replaced after 1, 2, 4, 8, ... reads.
    struct State {
        std::int32_t mesline, number, story;
        std::string sign;
        std::array<std::int32_t, 51> flag;
        bool operator==(const State&) const = default;
    };
    State remembered{};
    std::uint64_t reads = 0, remembered_at = 0;
    // Once the circle is found it is gone round once more, to name its lowest line; going round
    // brings every flag back to where it stood.
    std::uint64_t circle_ends = 0;
    std::int32_t lowest = 0;

    // Pictures decoded for the line being read, by file: a line may name the same picture many
    // times, and only the last one named stays shown. Each new line reads its files again.
    std::map<std::string, gui::Bitmap> decoded;

    auto read = [&] {
        const State now{script::wrap_add(mesline, 1), number, story, sign, flag};
        const std::uint64_t index = reads + 1;
        if (circle_ends != 0) {
            // The position stays before the line, so every later click meets the same circle.
            if (index == circle_ends) {
                throw gui::Error(gui::format_message(gui::sjis("%s 行目から先の条件ジャンプが終わりません"),
                                                     std::to_string(lowest)));
            }
            lowest = std::min(lowest, now.mesline);
        } else if (reads > 0 && now == remembered) {
            circle_ends = index + (index - remembered_at);
            lowest = now.mesline;
        } else if (index >= 2 * remembered_at) {
            remembered = now;
            remembered_at = index;
        }
        reads = index;
        mesline = now.mesline;
        readstory(line);
        decoded.clear();
    };

    // A flag test: "if_flag" F, a sign, N "/" T. Each of "=", "<", ">" found in turn becomes the
    // sign and cuts the line after it.
    auto flag_test = [&] {
        for (const char* s : {"=", "<", ">"}) {
            const std::int32_t p = bytes::pos(s, line);
            if (p == 0) continue;
            sign = s;
            number = bytes::to_int(bytes::copy(line, 8, p - 8));
            line = bytes::copy(line, p + 1, length_of(line));
        }
        const std::int32_t slash = bytes::pos("/", line);
        const std::int32_t n = bytes::to_int(bytes::copy(line, 1, slash - 1));
        if (script::compare(flag[static_cast<std::size_t>(script::flag_number(number))], sign, n)) {
            mesline = script::wrap_add(bytes::to_int(bytes::copy(line, slash + 1, length_of(line))), -1);
        }
    };

    auto story_test = [&] {
        const std::string c = bytes::copy(line, 9, 1);
        if (c == "=" || c == "<" || c == ">") sign = c;
        const std::int32_t slash = bytes::pos("/", line);
        const std::int32_t n = bytes::to_int(bytes::copy(line, 10, std::int64_t{slash} - 10));
        if (script::compare(story, sign, n)) {
            mesline = script::wrap_add(bytes::to_int(bytes::copy(line, slash + 1, length_of(line))), -1);
        }
    };

    auto choice_line = [&] {
        const script::Choices choices = script::cut_choices(bytes::copy(line, 5, length_of(line)));
        for (std::int32_t k = 1; k <= choices.count; ++k) {
            comtext[k] = choices.caption[k];
            comid[k] = k == 1 ? script::wrap_add(mesline, 1) : choices.target[k];
        }
        selectmode = "sentaku";
        showcommand();
        line.clear();
    };

    auto picture_commands = [&] {
        for (;;) {
            if (const std::int32_t p = bytes::pos("bg", line)) {
                bytes::remove(line, p, 5);
            } else if (const std::int32_t q = bytes::pos("ch", line)) {
                const std::string name = bytes::copy(line, q, 5);
                const std::string code = bytes::copy(name, 3, 3);
                if (code == "000") {
                    Chara.hide();
                } else {
                    // The code is three bytes of the script: "files/ch" + code + ".bmp" cannot leave
                    // files/, so a code may name a folder, with "\\" read as "/" as the scripts were
                    // written to. A NUL would cut the name short.
                    if (name.find('\0') != std::string::npos) {
                        throw gui::Error(gui::format_message(gui::sjis("画像の名前 \"%s\" は使えません"), name));
                    }
                    const std::string path = "files/" + bytes::with_slashes(name) + ".bmp";
                    // The picture shown already is not read again while its file is unchanged.
                    if (auto found = decoded.find(path); found != decoded.end()) {
                        Chara.show();
                        Chara.set_picture(found->second);
                    } else {
                        Chara.load_file(path);
                        Chara.show();
                        decoded.emplace(path, Chara.picture());
                    }
                }
                bytes::remove(line, q, 5);
            } else {
                return;
            }
        }
    };

    // Steps 4 to 8: the line-start tests, then the commands; a value command sends the rest of
    // the line back to the line-start tests.
    read();
    for (;;) {
        if (bytes::starts_with(line, "//")) {
            read();
            continue;
        }
        if (bytes::starts_with(line, "if_story")) {
            story_test();
            read();
            continue;
        }
        if (bytes::starts_with(line, "if_flag")) {
            flag_test();
            read();
            continue;
        }
        if (bytes::starts_with(line, "slct")) choice_line();

        if (const std::int32_t p = bytes::pos("showplace", line)) {
            bytes::remove(line, p, 9);
            continue;
        }
        if (const std::int32_t p = bytes::pos("clearplace", line)) {
            bytes::remove(line, p, 10);
            continue;
        }

        picture_commands();

        if (const std::int32_t p = bytes::pos("goto", line)) {
            mesline = script::wrap_add(number_before_dot(line, p + 4), -1);
            remove_to_dot(line, p);
        }

        if (const std::int32_t p = bytes::pos("place", line)) {
            place = number_before_dot(line, p + 5);
            remove_to_dot(line, p);
            continue;
        }
        if (const std::int32_t p = bytes::pos("story=", line)) {
            story = number_before_dot(line, p + 6);
            remove_to_dot(line, p);
            continue;
        }
        if (const std::int32_t p = bytes::pos("flag", line)) {
            std::string command = bytes::copy(line, p, std::int64_t{bytes::pos(".", line)} - p + 1);
            remove_to_dot(line, p);
            for (const char* s : {"=", "+", "-"}) {
                const std::int32_t at = bytes::pos(s, command);
                if (at == 0) continue;
                sign = s;
                number = bytes::to_int(bytes::copy(command, 5, at - 5));
                command = bytes::copy(command, at + 1, length_of(command));
            }
            const std::int32_t value =
                bytes::to_int(bytes::copy(command, 1, std::int64_t{bytes::pos(".", command)} - 1));
            std::int32_t& f = flag[static_cast<std::size_t>(script::flag_number(number))];
            if (sign == "=")
                f = value;
            else if (sign == "+")
                f = script::wrap_add(f, value);
            else if (sign == "-")
                f = script::wrap_add(f, script::wrap_add(~value, 1));
            continue;
        }
        break;
    }

    if (const std::int32_t p = bytes::pos("demo", line)) {
        storyname = bytes::copy(line, p + 4, std::int64_t{bytes::pos(".", line)} - p - 4);
        remove_to_dot(line, p);
        Meswin.set_caption("");
        mesline = 0;
    }

    if (bytes::starts_with(line, "endcl")) {
        ended = true;
        Meswin.set_caption("");
        line.clear();
        mesmodeoff();
    }
    if (bytes::pos("end", line) > 0) {
        ended = true;
        bytes::remove(line, length_of(line) - 2, 3);
        mesmodeoff();
    }

    // Rows: cut at "kg0"; once a row holds the opening bracket, every later row is indented.
    const std::string bracket = gui::sjis("「");
    std::array<std::string, rows> source;
    bool indent = false;
    for (std::string& row : source) {
        if (const std::int32_t p = bytes::pos("kg0", line)) {
            row = bytes::copy(line, 1, p - 1);
            line = bytes::copy(line, p + 3, length_of(line));
        } else {
            row = std::move(line);
            line.clear();
        }
        if (indent) row.insert(0, "  ");
        if (bytes::pos(bracket, row) > 0) indent = true;
    }

    // The reveal: two bytes a step, the whole eight-row text set each time, pending events
    // handled, then a pause.
    auto& app = gui::Application::instance();
    std::array<std::string, rows> shown;
    std::string text;
    // A request to close the window ends the reveal at once: the game is over.
    for (std::size_t i = 0; i < rows && !app.terminated(); ++i) {
        for (std::size_t at = 0; at < source[i].size() && !app.terminated(); at += 2) {
            shown[i].append(source[i], at, 2);
            text.clear();
            for (std::size_t r = 0; r < rows; ++r) {
                if (r > 0) text += "\r\n";
                text += shown[r];
            }
            Meswin.set_caption(text);
            app.processmessages();
            app.sleep(6);
        }
    }

    if (!ended && selectmode != "sentaku") Pagecursor.show();
    if (ended) mesline = 0;
}

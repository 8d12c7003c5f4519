// The script checker: the script library's findings, the pictures where the game looks for them,
// and the rows measured in the game's face.
#include "app/check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <utility>

#include "app/authoring.h"
#include "app/edition.h"
#include "app/layout.h"
#include "app/paths.h"
#include "game/scripts.h"
#include "gui/bitmap.h"
#include "gui/files.h"
#include "gui/resources.h"
#include "gui/text.h"
#include "platform/files.h"
#include "script/bytes.h"
#include "script/check.h"
#include "script/linebuffer.h"

namespace {

namespace fs = std::filesystem;

using script::Says;

std::string str(long n) { return std::to_string(n); }

// What the checker says, in the edition's words: Shift-JIS.
std::string says(Says what, const std::vector<std::string>& args = {}) {
    return app::shown_sentence("check", script::english(what), args);
}

// A finding as the edition says it, in UTF-8: the game's own texts as they are.
std::string said(const script::Diagnostic& d) { return gui::to_utf8(d.says ? says(*d.says, d.args) : d.message); }

std::string plural(int n, Says one, Says more) { return says(n == 1 ? one : more, {str(n)}); }

// The rows of a line against the message area: each row's width, and how many rows it shows.
class Measure {
public:
    Measure() {
        try {
            // Every row of every script is measured: the face is read whole, not glyph by glyph.
            const auto font = text_font(gui::Font::Reading::mapped);
            m_rows = meswin_bounds.h / std::max(font->line_skip(), 1);
            m_font = font;
        } catch (const base::Error& e) {
            // Why, in the edition's words.
            m_why = gui::to_utf8(says(Says::widths_unchecked, {app::shown_message(e.message())}));
        } catch (const std::exception& e) {
            m_why = gui::to_utf8(says(Says::widths_unchecked, {e.what()}));
        }
    }
    const std::string& why() const { return m_why; }

    void check(const script::ShownLine& line, std::vector<script::Diagnostic>& out) const {
        if (!m_font) return;
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const int width = m_font->width(line.text[i]);
            if (width > meswin_bounds.w)
                out.push_back(script::finding(line.line, false, Says::row_wide,
                                              {str(static_cast<long>(i + 1)), str(width), str(meswin_bounds.w)}));
        }
        const auto kept = static_cast<int>(script::Advance::rows);
        if (line.rows > kept)
            out.push_back(script::finding(line.line, false, Says::rows_kept, {str(line.rows), str(kept), str(m_rows)}));
        else if (line.rows > m_rows)
            out.push_back(script::finding(line.line, false, Says::rows_shown, {str(line.rows), str(m_rows)}));
        // The slot shows its number before the caption, and cuts off what is wider than itself.
        for (const script::Caption& caption : line.captions) {
            const int width = m_font->width(slot_prefix(caption.slot) + caption.text);
            if (width > slot_bounds.w)
                out.push_back(script::finding(line.line, false, Says::choice_wide,
                                              {str(caption.slot), str(width), str(slot_bounds.w)}, caption.column));
        }
    }

private:
    std::shared_ptr<gui::Font> m_font;
    int m_rows = 0;
    std::string m_why;
};

// Each picture a shown line names, read and decoded where the game would read it, and refused
// for what the game would refuse it for. A script names the same few pictures on line after line,
// so each is read once per check, and its refusal put in UTF-8 once; the answers kept are few
// enough for a script that names thousands of different ones.
class Pictures {
public:
    // Tells `refused` the game's error, in UTF-8, for each picture of the line that it would not show.
    template <typename Refused>
    void check(const script::ShownLine& line, const Refused& refused) {
        constexpr std::size_t most_kept = 4096;
        for (const std::string& name : line.pictures) {
            auto found = m_refused.find(name);
            if (found == m_refused.end()) {
                if (m_refused.size() >= most_kept) m_refused.clear();
                found = m_refused.emplace(name, refusal(name)).first;
            }
            if (!found->second.empty()) refused(found->second);
        }
    }

private:
    static std::string refusal(const std::string& name) {
        try {
            gui::Bitmap::load_file(data_path("files/" + bytes::with_slashes(name) + ".bmp"));
            return {};
        } catch (const std::exception& e) {
            return gui::to_utf8(e.what());
        }
    }

    std::unordered_map<std::string, std::string> m_refused;  // name -> the game's error; empty when it shows
};

// The files to check: each path itself, or the .txt files of a folder in name order. A folder
// that cannot be listed is a problem of its own, given with the system's reason.
struct ScriptFile {
    std::string path;
    std::string unlisted;  // why the folder `path` could not be listed, else empty
};

std::vector<ScriptFile> script_files(const std::vector<std::string>& paths) {
    std::vector<ScriptFile> files;
    for (const std::string& path : paths) {
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            files.push_back({path, {}});
            continue;
        }
        std::vector<std::string> found;
        fs::directory_iterator entry(path, error);
        for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
            std::error_code kind;
            if (entry->path().extension() == ".txt" && !entry->is_directory(kind))
                found.push_back((fs::path(path) / entry->path().filename()).string());
        }
        if (error) {
            files.push_back({path, gui::to_utf8(says(Says::folder_unlisted, {error.message()}))});
            continue;
        }
        std::sort(found.begin(), found.end());
        for (std::string& file : found) files.push_back({std::move(file), {}});
    }
    return files;
}

// The findings of one script, written as they come.
class Report : public script::CheckSink {
public:
    Report(const std::string& file, const Writer& write, CheckTotals& totals, Pictures& pictures,
           const Measure& measure, std::function<void(const script::ShownLine&)> told = {})
        : m_file(gui::path_utf8(file)), m_write(write), m_totals(totals), m_pictures(pictures), m_measure(measure),
          m_told(std::move(told)) {}

    void found(const script::Diagnostic& d) override { write(d.line, d.column, d.error, said(d)); }
    void shown(const script::ShownLine& line) override {
        m_more.clear();
        if (m_english.empty()) {
            m_pictures.check(line, [&](const std::string& refused) { write(line.line, 0, true, refused); });
            m_measure.check(line, m_more);
        } else {
            check_english(line);
        }
        for (const script::Diagnostic& d : m_more) found(d);
        if (m_told) m_told(line);
    }

    // The English edition's rows and captions of the built-in script `name` are measured in
    // place of the Japanese: the rows and the captions as the edition shows them, and the rows
    // at most one more than the Japanese has and never more than three.
    void measure_english(const std::string& name) { m_english = name; }

private:
    void write(std::int32_t line, std::int32_t column, bool error, const std::string& said) {
        m_write(m_file + ":" + str(line) + (column > 0 ? ":" + str(column) : "") +
                (error ? ": error: " : ": warning: ") + said + "\n");
        ++(error ? m_totals.errors : m_totals.warnings);
    }

    void check_english(const script::ShownLine& line) {
        const std::string where = m_english + ":" + str(line.line);
        script::ShownLine english = line;
        const std::vector<std::string> rows = app::shown_rows(where, {line.text.begin(), line.text.end()});
        english.text = {};
        english.rows = 0;
        for (std::size_t i = 0; i < rows.size() && i < english.text.size(); ++i) {
            english.text[i] = rows[i];
            // A row counts when it holds more than the spaces of the indent.
            if (rows[i].find_first_not_of(' ') != std::string::npos) english.rows = static_cast<std::int32_t>(i + 1);
        }
        for (script::Caption& caption : english.captions)
            caption.text = app::shown(where + ":choice" + str(caption.slot), caption.text);
        m_measure.check(english, m_more);
        const std::int32_t most = std::min(line.rows + 1, 3);
        if (line.rows > 0 && english.rows > most)
            m_more.push_back(script::finding(line.line, false,
                                             line.rows == 1 ? Says::english_rows_of_one : Says::english_rows,
                                             {str(english.rows), str(line.rows), str(most)}));
    }

    std::string m_file;
    std::string m_english;  // the built-in script whose English is measured, else empty
    const Writer& m_write;
    CheckTotals& m_totals;
    Pictures& m_pictures;
    const Measure& m_measure;
    std::function<void(const script::ShownLine&)> m_told;  // told each shown line, after its findings
    std::vector<script::Diagnostic> m_more;
};

}  // namespace

CheckTotals check_scripts(const std::vector<std::string>& paths, const Writer& write, std::string& note,
                          const CheckReading& reading) {
    CheckTotals totals;
    const Measure measure;
    Pictures pictures;
    note = measure.why();
    for (const ScriptFile& file : script_files(paths)) {
        if (!file.unlisted.empty()) {
            write(gui::path_utf8(file.path) + ": error: " + file.unlisted + "\n");
            ++totals.errors;
            continue;
        }
        ++totals.scripts;
        std::string text;
        try {
            // A script piped to the checker is waited for, where the game would take what is there.
            const gui::FileBytes read = gui::read_file(file.path, LineBuffer::max_text + 1, reading.wait);
            text.assign(read.data.get(), read.size);
        } catch (const std::exception& e) {
            write(gui::path_utf8(file.path) + ": error: " + gui::to_utf8(e.what()) + "\n");
            ++totals.errors;
            continue;
        }
        Report report(file.path, write, totals, pictures, measure, reading.shown);
        const fs::path name(file.path);
        if (name.extension() != ".txt" || !game::is_script(name.stem().string()))
            report.found(script::finding(1, false, Says::not_game_script,
                                         {gui::path_text(name.stem().string()), game::script_list()}));
        script::check_script(text, report);
    }
    return totals;
}

CheckTotals check_english(const Writer& write, std::string& note) {
    CheckTotals totals;
    const Measure measure;
    Pictures pictures;
    note = measure.why();
    for (const std::string& name : game::script_names()) {
        const std::span<const std::uint8_t> bytes = gui::find_resource("TEXT", name);
        ++totals.scripts;
        Report report(name + " (English)", write, totals, pictures, measure);
        report.measure_english(name);
        script::check_script({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, report);
    }
    return totals;
}

CheckTotals check_scripts(const std::vector<std::string>& paths, std::string& out, std::string& note) {
    return check_scripts(
        paths, [&out](const std::string& line) { out += line; }, note);
}

std::string check_summary(const CheckTotals& totals, bool english) {
    return gui::to_utf8(says(english ? Says::summary_english : Says::summary,
                             {english ? plural(totals.scripts, Says::builtin_script, Says::builtin_scripts)
                                      : plural(totals.scripts, Says::script, Says::scripts),
                              plural(totals.errors, Says::error, Says::errors),
                              plural(totals.warnings, Says::warning, Says::warnings)}));
}

std::string left_out(int count, bool errors) {
    return gui::to_utf8(errors ? plural(count, Says::more_error, Says::more_errors)
                               : plural(count, Says::more_warning, Says::more_warnings));
}

int check_command(const std::vector<std::string>& paths, const std::string& player_folder) {
    // A path that is not there is a mistake in the command, not a script with a problem: nothing is
    // checked, and nothing counted.
    bool missing = false;
    for (const std::string& path : paths) {
        if (int error = 0; platform::kind_of(path, true, &error) == platform::Kind::nothing) {
            std::fprintf(stderr, "nugaroll: --check: %s: %s\n", gui::path_utf8(path).c_str(), std::strerror(error));
            missing = true;
        }
    }
    if (missing) return 2;
    std::vector<std::string> checked = paths;
    if (checked.empty()) {
        std::error_code error;
        // Run in the player's folder, the working folder's text/ is the player's: checked once.
        for (const std::string& folder : {std::string("text"), player_folder.empty() ? "" : player_folder + "/text"})
            if (!folder.empty() && fs::is_directory(folder, error) &&
                std::none_of(checked.begin(), checked.end(),
                             [&](const std::string& other) { return fs::equivalent(folder, other, error); }))
                checked.push_back(folder);
        if (checked.empty())
            std::fprintf(
                stderr, "nugaroll: %s\n",
                gui::to_utf8(says(Says::no_text_folder,
                                  {player_folder.empty() ? says(Says::no_data_folder) : gui::path_text(player_folder)}))
                    .c_str());
    }
    std::string note;
    const Writer print = [](const std::string& line) { std::fputs(line.c_str(), stdout); };
    CheckTotals totals = check_scripts(checked, print, note);
    if (!note.empty()) std::fprintf(stderr, "nugaroll: %s\n", note.c_str());
    std::printf("%s\n", check_summary(totals).c_str());
    // With the text folders, the built-in scripts too as the English edition shows them: their
    // English rows, which it shows in place of the Japanese. Without its catalogue there is no
    // English to check: that is the error (said when the catalogue was read).
    if (app::edition() == app::Edition::english && paths.empty()) {
        CheckTotals english;
        if (app::catalogue_problem().empty())
            english = check_english(print, note);
        else
            english.errors = 1;
        std::printf("%s\n", check_summary(english, true).c_str());
        totals.errors += english.errors;
    }
    return totals.errors > 0 ? 1 : 0;
}

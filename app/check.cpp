// The script checker: the script library's findings, the pictures where the game looks for them,
// and the rows measured in the game's face.
#include "app/check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "app/authoring.h"
#include "app/layout.h"
#include "app/paths.h"
#include "gui/files.h"
#include "gui/text.h"
#include "script/bytes.h"
#include "script/check.h"
#include "script/linebuffer.h"

namespace {

namespace fs = std::filesystem;

std::string str(long n) { return std::to_string(n); }

std::string plural(int n, const char* word) { return str(n) + " " + word + (n == 1 ? "" : "s"); }

// The rows of a line against the message area: each row's width, and how many rows it shows.
class Measure {
public:
    Measure() {
        try {
            // Every row of every script is measured: the face is read whole, not glyph by glyph.
            const auto font = text_font(gui::Font::Reading::mapped);
            m_rows = meswin_bounds.h / std::max(font->line_skip(), 1);
            m_font = font;
        } catch (const std::exception& e) {
            m_why = std::string("row widths not checked: ") + e.what();
        }
    }
    const std::string& why() const { return m_why; }

    void check(const script::ShownLine& line, std::vector<script::Diagnostic>& out) const {
        if (!m_font) return;
        std::size_t used = 0;
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const std::string& row = line.text[i];
            // A row holding only the indentation shows nothing.
            if (row.find_first_not_of(' ') != std::string::npos) used = i + 1;
            const int width = m_font->width(row);
            if (width > meswin_bounds.w)
                out.push_back({line.line, false,
                               "row " + str(static_cast<long>(i + 1)) + " is " + str(width) +
                                   " px wide; the message area is " + str(meswin_bounds.w) + " px"});
        }
        if (used > static_cast<std::size_t>(m_rows))
            out.push_back(
                {line.line, false,
                 "the text has " + str(static_cast<long>(used)) + " rows; the message area shows " + str(m_rows)});
    }

private:
    std::shared_ptr<gui::Font> m_font;
    int m_rows = 0;
    std::string m_why;
};

// Each picture a shown line names, where the game would open it. A script names the same few
// pictures on line after line, so each path is looked up once per check.
class Pictures {
public:
    void check(const script::ShownLine& line, std::vector<script::Diagnostic>& out) {
        for (const std::string& name : line.pictures) {
            auto found = m_missing.find(name);
            if (found == m_missing.end()) {
                const std::string path = data_path("files/" + bytes::with_slashes(name) + ".bmp");
                found = m_missing.emplace(name, gui::file_exists(path) ? std::string() : path).first;
            }
            if (!found->second.empty()) out.push_back({line.line, true, gui::file_open_message(found->second, ENOENT)});
        }
    }

private:
    std::unordered_map<std::string, std::string> m_missing;  // name -> the path it is missing from; empty when found
};

// The files to check: each path itself, or the .txt files of a folder in name order.
std::vector<std::string> script_files(const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(path, error))
            if (entry.path().extension() == ".txt" && !entry.is_directory(error))
                found.push_back((fs::path(path) / entry.path().filename()).string());
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

}  // namespace

CheckTotals check_scripts(const std::vector<std::string>& paths, std::string& out, std::string& note) {
    CheckTotals totals;
    const Measure measure;
    Pictures pictures;
    note = measure.why();
    for (const std::string& file : script_files(paths)) {
        ++totals.scripts;
        const std::string shown = gui::path_utf8(file);
        std::string text;
        try {
            const gui::FileBytes read = gui::read_file(file, LineBuffer::max_text + 1);
            text.assign(read.data.get(), read.size);
        } catch (const std::exception& e) {
            out += shown + ": error: " + gui::to_utf8(e.what()) + "\n";
            ++totals.errors;
            continue;
        }
        script::CheckReport report = script::check_script(text);
        auto& found = report.diagnostics;
        const fs::path name(file);
        if (name.extension() != ".txt" || !is_game_script(name.stem().string()))
            found.insert(found.begin(), {1, false,
                                         "the game loads no script named \"" + gui::path_text(name.stem().string()) +
                                             "\": it reads text/<name>.txt for " + game_script_list});
        for (const script::ShownLine& line : report.shown) {
            pictures.check(line, found);
            measure.check(line, found);
        }
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
        for (const script::Diagnostic& d : found) {
            out += shown + ":" + str(d.line) + (d.error ? ": error: " : ": warning: ") + gui::to_utf8(d.message) + "\n";
            ++(d.error ? totals.errors : totals.warnings);
        }
    }
    return totals;
}

std::string check_summary(const CheckTotals& totals) {
    return plural(totals.scripts, "script") + " checked: " + plural(totals.errors, "error") + ", " +
           plural(totals.warnings, "warning");
}

int check_command(const std::vector<std::string>& paths, const std::string& player_folder) {
    std::vector<std::string> checked = paths;
    if (checked.empty()) {
        std::error_code error;
        for (const std::string& folder : {std::string("text"), player_folder.empty() ? "" : player_folder + "/text"})
            if (!folder.empty() && fs::is_directory(folder, error)) checked.push_back(folder);
        if (checked.empty())
            std::fprintf(stderr, "nugaroll: no text folder to check, in the working folder or in %s\n",
                         player_folder.empty() ? "(no data folder)" : gui::path_utf8(player_folder).c_str());
    }
    std::string report, note;
    const CheckTotals totals = check_scripts(checked, report, note);
    std::fputs(report.c_str(), stdout);
    if (!note.empty()) std::fprintf(stderr, "nugaroll: %s\n", note.c_str());
    std::printf("%s\n", check_summary(totals).c_str());
    return totals.errors > 0 ? 1 : 0;
}

// For script authors: the names the game loads, the built-in scripts written out, and a script
// tried straight from the start.
#include "app/authoring.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "app/check.h"
#include "app/form.h"
#include "app/paths.h"
#include "game/scripts.h"
#include "gui/application.h"
#include "gui/bitmap.h"
#include "gui/files.h"
#include "gui/resources.h"
#include "gui/text.h"
#include "gui/watch.h"
#include "platform/files.h"
#include "script/bytes.h"
#include "script/check.h"
#include "script/linebuffer.h"

namespace {

std::string_view bytes_of(std::span<const std::uint8_t> data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

std::string script_path(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / (name + ".txt")).string();
}

// What stands at a script's name in the folder to export into; on an error, errno says why.
enum class Found { nothing, same, differs, link, not_a_file, error };

Found look_at(const std::string& path, std::string_view builtin) {
    int error = 0;
    switch (platform::kind_of(path, false, &error)) {
    case platform::Kind::nothing: errno = error; return error == ENOENT ? Found::nothing : Found::error;
    case platform::Kind::link: return Found::link;
    case platform::Kind::file: break;
    default: return Found::not_a_file;
    }
    platform::ReadingFile file(path, false);
    if (!file.is_open()) {
        errno = file.error();
        return errno == ELOOP ? Found::link : Found::error;
    }
    // One byte more than the script tells a longer file.
    std::string old(builtin.size() + 1, '\0');
    const std::ptrdiff_t have = file.read_fully(old.data(), old.size());
    if (have < 0) {
        errno = file.error();
        return Found::error;
    }
    old.resize(static_cast<std::size_t>(have));
    return old == builtin ? Found::same : Found::differs;
}

// The start of the hidden name a script is written into before it is renamed to its own, where
// the folder cannot hold a file without a name: ".<name>.txt." (six letters or digits follow).
std::string hidden_stem(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / ("." + name + ".txt.")).string();
}

bool is_temporary_of(std::string_view file, const std::string& name) {
    const std::string stem = "." + name + ".txt.";
    return file.size() == stem.size() + 6 && file.starts_with(stem) &&
           std::all_of(file.begin() + static_cast<std::ptrdiff_t>(stem.size()), file.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// What an export that was ended while it wrote left in the folder, where the folder cannot hold a
// file without a name (or an older export of the game's): a file at the temporary name of a script
// that holds the first bytes of that script, no more, and that no export is writing now (each
// holds a lock on the file it writes). Only those are removed; anything else is an author's.
void remove_what_was_left(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        const auto name = std::find_if(game::script_names().begin(), game::script_names().end(),
                                       [&](const std::string& n) { return is_temporary_of(file, n); });
        if (name == game::script_names().end()) continue;
        const std::string_view builtin = bytes_of(gui::find_resource("TEXT", *name));
        platform::remove_if_abandoned(entry.path().string(), builtin.size(),
                                      [&](std::string_view held) { return builtin.starts_with(held); });
    }
}

// Writes a script where none is, so that a full disk or a kill meanwhile never leaves a part of a
// script at the name, where the game would play it (platform::write_new_file). 0, else the
// system's error number.
int write_new(const std::string& folder, const std::string& name, std::string_view data) {
    return platform::write_new_file(folder, script_path(folder, name), hidden_stem(folder, name), data);
}

}  // namespace

int export_scripts(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "nugaroll: cannot make the folder '%s': %s\n", gui::path_utf8(folder).c_str(),
                     (error ? error : std::make_error_code(std::errc::not_a_directory)).message().c_str());
        return 1;
    }
    // An existing file that differs may hold an author's changes, and a link may lead anywhere:
    // nothing is overwritten, nothing followed. A script already there as built in is left be.
    std::vector<std::string> missing;
    int refused = 0;
    for (const std::string& name : game::script_names()) {
        const std::string path = script_path(folder, name);
        const std::string shown = gui::path_utf8(path);
        switch (const Found found = look_at(path, bytes_of(gui::find_resource("TEXT", name)))) {
        case Found::nothing: missing.push_back(name); break;
        case Found::same: break;
        case Found::differs:
        case Found::link:
        case Found::not_a_file:
            std::fprintf(stderr, "nugaroll: %s is there already and %s\n", shown.c_str(),
                         found == Found::differs ? "differs from the built-in script"
                         : found == Found::link  ? "is a symbolic link"
                                                 : "is not a file");
            ++refused;
            break;
        case Found::error:
            std::fprintf(stderr, "nugaroll: cannot read %s: %s\n", shown.c_str(), std::strerror(errno));
            return 1;
        }
    }
    if (refused > 0) {
        std::fprintf(stderr, "nugaroll: nothing written; move those files away, or export into another folder\n");
        return 1;
    }
    remove_what_was_left(folder);
    for (const std::string& name : missing) {
        const std::string path = script_path(folder, name);
        if (const int failed = write_new(folder, name, bytes_of(gui::find_resource("TEXT", name)))) {
            std::fprintf(stderr, "nugaroll: cannot write %s: %s\n", gui::path_utf8(path).c_str(),
                         failed == EEXIST ? "something else was put there meanwhile" : std::strerror(failed));
            return 1;
        }
    }
    const std::size_t there = game::script_names().size() - missing.size();
    const std::string shown = gui::path_utf8(folder);
    if (there == 0)
        std::printf("%zu scripts written to %s\n", missing.size(), shown.c_str());
    else
        std::printf("%zu scripts written to %s (%zu there already)\n", missing.size(), shown.c_str(), there);
    return 0;
}

std::string unknown_script(const std::string& name) {
    return "the game loads no script named '" + name + "' (it loads " + game::script_list() + ")";
}

void try_script(TForm1& form, const Trying& trying) {
    gui::Application::instance().guard([&] {
        // The window first, so that the first line is revealed on the screen.
        form.view.form.show();
        // Without a stage given, the core plays the script at the stage its menu would.
        form.send({game::Input::Kind::trying, 0, trying.name, trying.stage, trying.flags});
    });
}

TryWatch::TryWatch(TForm1& form, Trying trying)
    : m_form(form), m_trying(std::move(trying)),
      m_watch(std::make_unique<gui::FileWatch>(
          [this] { start(); },
          [](const std::string& why) {
              std::fprintf(stderr, "nugaroll: --watch: saves are not watched: %s\n", why.c_str());
          })) {
    start();
}

TryWatch::~TryWatch() = default;

namespace {

// The findings of one check as far as they are shown: the first errors for the box, the first
// lines of the report for the terminal, and how many more of each there were. A script of a
// megabyte can hold an error on every picture of every line, each naming the whole path of its
// file: only what is shown is kept.
class ShownFindings {
public:
    // As many errors as a box no taller than the game's window holds, a line each.
    static constexpr int box_most = 20;
    // And lines of the report on the terminal, on every save.
    static constexpr int terminal_most = 100;

    void add(const std::string& line) {
        const bool error = line.find(": error: ") != std::string::npos;
        if (m_lines < terminal_most) {
            std::fputs(line.c_str(), stderr);
            ++m_lines;
        } else {
            ++(error ? m_unwritten_errors : m_unwritten_warnings);
        }
        if (!error) return;
        if (m_errors < box_most)
            m_box += (m_errors == 0 ? "" : "\n") + line.substr(0, line.find_last_not_of('\n') + 1);
        else
            ++m_unboxed;
        ++m_errors;
    }

    // What the terminal was not given, said after what it was.
    void finish_terminal() const {
        if (m_unwritten_errors > 0) std::fprintf(stderr, "%s\n", left_out(m_unwritten_errors, true).c_str());
        if (m_unwritten_warnings > 0) std::fprintf(stderr, "%s\n", left_out(m_unwritten_warnings, false).c_str());
    }
    // The box's text, UTF-8, and whether its last line says how many errors it leaves out.
    std::string box() const { return m_unboxed > 0 ? m_box + "\n" + left_out(m_unboxed, true) : m_box; }
    bool box_says_more() const { return m_unboxed > 0; }

private:
    std::string m_box;
    int m_lines = 0, m_errors = 0, m_unboxed = 0, m_unwritten_errors = 0, m_unwritten_warnings = 0;
};

// The script at `path` (where the game will read it) checked as a try checks it, the pictures its
// lines show added to `pictures`; how many errors it has.
int check_for_try(const std::string& path, std::set<std::string>& pictures, ShownFindings& shown) {
    if (!gui::file_exists(path)) return 0;
    std::string note;
    CheckReading reading;
    // Read as the game reads it: a pipe at the script's name gives what it holds, and is never
    // waited on.
    reading.wait = false;
    reading.shown = [&](const script::ShownLine& line) { pictures.insert(line.pictures.begin(), line.pictures.end()); };
    const CheckTotals totals = check_scripts(
        {path}, [&](const std::string& line) { shown.add(line); }, note, reading);
    shown.finish_terminal();
    return totals.errors;
}

// The errors, each with its place, in the box over the window; the game waits for the next try.
void show_findings(TForm1& form, const ShownFindings& shown) {
    form.view.form.show();
    form.narrator.speak_box(gui::sjis(shown.box()));
    gui::Application::instance().show_error(gui::sjis(shown.box()), shown.box_says_more());
    form.narrator.box_closed(true);
}

// A box of the game's own saying `text` (UTF-8), spoken as the game's boxes are.
void say_in_box(TForm1& form, const std::string& text) {
    form.view.form.show();
    form.narrator.speak_box(gui::sjis(text));
    gui::Application::instance().show_error(gui::sjis(text));
    form.narrator.box_closed(true);
}

}  // namespace

void TryWatch::start() {
    // The script where the game will read it, and the pictures it shows where the game will find
    // them: each is watched, the script too when it is not there yet (the built-in one plays).
    const std::string path = data_path("text/" + m_trying.name + ".txt");
    std::set<std::string> pictures;
    ShownFindings shown;
    const int errors = check_for_try(path, pictures, shown);
    std::vector<std::string> watched{path};
    for (const std::string& picture : pictures)
        watched.push_back(data_path("files/" + bytes::with_slashes(picture) + ".bmp"));
    m_watch->watch(watched);
    if (errors > 0)
        show_findings(m_form, shown);
    else
        try_script(m_form, m_trying);
}

void DroppedTries::try_again(const Trying& trying) {
    std::set<std::string> pictures;
    ShownFindings shown;
    if (check_for_try(data_path("text/" + trying.name + ".txt"), pictures, shown) > 0)
        show_findings(m_form, shown);
    else
        try_script(m_form, trying);
}

void DroppedTries::dropped(const std::string& game_path) {
    const std::string name = game_path.substr(game_path.rfind('/') + 1);
    // The page puts a script in text/ and a picture in files/ whatever the case of its ending.
    if (game_path.starts_with("text/") && name.size() > 4) {
        Trying trying;
        trying.name = name.substr(0, name.size() - 4);
        if (!game::is_script(trying.name)) {
            say_in_box(m_form, unknown_script(trying.name));
            return;
        }
        m_last = trying;
        try_again(trying);
        return;
    }
    if (game_path.starts_with("files/")) {
        // Read as the game reads a picture it shows: a refusal is the game's error box.
        bool shows = false;
        gui::Application::instance().guard([&] {
            gui::Bitmap::load_file(data_path(game_path));
            shows = true;
        });
        if (shows && m_last) try_again(*m_last);
        return;
    }
    say_in_box(m_form, "'" + gui::path_utf8(name) + "' is neither a script (.txt) nor a picture (.bmp)");
}

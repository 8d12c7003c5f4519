// For script authors: the names the game loads, the built-in scripts written out, and a script
// tried straight from the start.
#include "app/authoring.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/check.h"
#include "app/form.h"
#include "app/paths.h"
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

// The command menu's groups: each is drawn as its stem and a number from 1 to its count.
struct Group {
    const char* stem;
    int count;
};
constexpr Group groups[] = {{"call", 3}, {"name", 5}, {"talk", 10}, {"touch", 5}, {"sayonara", 3}};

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
    std::size_t have = 0;
    while (have < old.size()) {
        const std::ptrdiff_t n = file.read(old.data() + have, old.size() - have);
        if (n < 0) {
            errno = file.error();
            return Found::error;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    old.resize(have);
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
        const auto name = std::find_if(game_script_names().begin(), game_script_names().end(),
                                       [&](const std::string& n) { return is_temporary_of(file, n); });
        if (name == game_script_names().end()) continue;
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

const char* const game_script_list = "call1-3, name1-5, talk1-10, touch1-5, sayonara1-3 and sugusayonara";

const std::vector<std::string>& game_script_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Group& g : groups)
            for (int n = 1; n <= g.count; ++n) out.push_back(g.stem + std::to_string(n));
        out.push_back("sugusayonara");
        return out;
    }();
    return names;
}

bool is_game_script(std::string_view name) {
    const auto& names = game_script_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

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
    for (const std::string& name : game_script_names()) {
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
    const std::size_t there = game_script_names().size() - missing.size();
    const std::string shown = gui::path_utf8(folder);
    if (there == 0)
        std::printf("%zu scripts written to %s\n", missing.size(), shown.c_str());
    else
        std::printf("%zu scripts written to %s (%zu there already)\n", missing.size(), shown.c_str(), there);
    return 0;
}

void try_script(TForm1& form, const Trying& trying) {
    gui::Application::instance().guard([&] {
        // The window first, so that the first line is revealed on the screen.
        form.form.show();
        // The call scripts are played before she is there, every other one at stage 1.
        const std::int32_t stage = trying.stage.value_or(trying.name.starts_with("call") ? 0 : 1);
        form.send({game::Input::Kind::trying, 0, trying.name, stage, trying.flags});
    });
}

TryWatch::TryWatch(TForm1& form, Trying trying)
    : m_form(form), m_trying(std::move(trying)), m_watch(std::make_unique<gui::FileWatch>([this] { start(); })) {
    start();
}

TryWatch::~TryWatch() = default;

void TryWatch::start() {
    // The script where the game will read it, and the pictures it shows where the game will find
    // them: each is watched, the script too when it is not there yet (the built-in one plays).
    const std::string path = data_path("text/" + m_trying.name + ".txt");
    std::vector<std::string> watched{path};
    std::string report, note;
    CheckTotals totals;
    if (gui::file_exists(path)) {
        try {
            const gui::FileBytes read = gui::read_file(path, LineBuffer::max_text + 1);
            for (const script::ShownLine& line :
                 script::check_script(std::string_view(read.data.get(), read.size)).shown)
                for (const std::string& picture : line.pictures)
                    watched.push_back(data_path("files/" + bytes::with_slashes(picture) + ".bmp"));
        } catch (const std::exception&) {
            // The check says what cannot be read.
        }
        totals = check_scripts({path}, report, note);
    }
    m_watch->watch(watched);
    if (!report.empty()) std::fputs(report.c_str(), stderr);
    if (totals.errors > 0) {
        // The errors, each with its place, in the box over the window; the game waits for the next
        // save.
        m_form.form.show();
        std::string errors;
        std::size_t at = 0;
        for (std::size_t end; (end = report.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = report.substr(at, end - at);
            if (line.find(": error: ") != std::string::npos) errors += (errors.empty() ? "" : "\n") + line;
        }
        m_form.speak_box(gui::sjis(errors));
        gui::Application::instance().show_error(gui::sjis(errors));
        return;
    }
    try_script(m_form, m_trying);
}

// For script authors: the names the game loads, the built-in scripts written out, and a script
// tried straight from the start.
#include "app/authoring.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/form.h"
#include "gui/application.h"
#include "gui/files.h"
#include "gui/resources.h"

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
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
        std::fprintf(stderr, "nugaroll: cannot make the folder '%s': %s\n", folder.c_str(),
                     (error ? error : std::make_error_code(std::errc::not_a_directory)).message().c_str());
        return 1;
    }
    // An existing file that differs may hold an author's changes: nothing is overwritten.
    int differing = 0;
    for (const std::string& name : game_script_names()) {
        const fs::path path = fs::path(folder) / (name + ".txt");
        if (!fs::exists(path)) continue;
        std::string old;
        try {
            const gui::FileBytes read = gui::read_file(path.string(), 1 << 20);
            old.assign(read.data.get(), read.size);
        } catch (const std::exception&) {
        }
        if (old != bytes_of(gui::find_resource("TEXT", name))) {
            std::fprintf(stderr, "nugaroll: %s is there already and differs from the built-in script\n", path.c_str());
            ++differing;
        }
    }
    if (differing > 0) {
        std::fprintf(stderr, "nugaroll: nothing written; move those files away, or export into another folder\n");
        return 1;
    }
    for (const std::string& name : game_script_names()) {
        const fs::path path = fs::path(folder) / (name + ".txt");
        const std::string_view data = bytes_of(gui::find_resource("TEXT", name));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "nugaroll: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%zu scripts written to %s\n", game_script_names().size(), folder.c_str());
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

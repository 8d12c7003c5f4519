// The game as the program entry builds it, stopped at a point bench/run measures from outside:
//   game_probe frame [N] - start as the game does (at scale N, 1 by default), present the first
//                          frame of the title, say so, end.
//   game_probe play   - play every built-in script to its end (pauses taken out), then print the
//                       peak resident memory.
//   game_probe pad    - start as the game does with a game controller plugged in (SDL's virtual
//                       one), say so once it is open, and sit on the title until ended.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/form.h"
#include "app/startup.h"
#include "content/resources.h"
#include "gui/application.h"
#include "gui/event.h"
#include "gui/resources.h"
#include "gui/text.h"
#include "tests/support/pad.h"

namespace {

// Read with stdio: the streams library would add its own code to the memory being measured.
std::string peak_resident() {
    std::string found = "VmHWM: unknown";
    char line[256];
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0) found.assign(line, std::strcspn(line, "\n"));
        std::fclose(status);
    }
    return found;
}

// Every built-in script, at the stage it is played at, answering its choices in turn.
int play_all(TForm1& form) {
    auto& app = gui::Application::instance();
    auto send = [&](const game::Input& input) {
        app.guard([&] { form.send(input); });
        app.settle();
    };
    const game::State& state = form.core.state();
    int played = 0;
    send({game::Input::Kind::advance});
    for (const gui::Resource& r : content::builtin_resources()) {
        if (std::string_view(r.type) != "TEXT") continue;
        std::string name = r.name;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (std::int32_t flag2 : {-1, 0, 1, 3}) {
            send({game::Input::Kind::trying,
                  0,
                  name,
                  name.rfind("call", 0) == 0 ? 0 : 1,
                  {{1, name == "sugusayonara" ? 0 : 1}, {2, flag2}}});
            for (int step = 0; step < 100 && state.gamemode == game::Gamemode::mes; ++step) {
                if (state.selectmode == game::Selectmode::sentaku)
                    send({game::Input::Kind::choose, 1 + (step + flag2 + 1) % 2});
                else
                    send({game::Input::Kind::advance});
            }
            ++played;
        }
    }
    return played;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode != "frame" && mode != "play" && mode != "pad") {
        std::fprintf(stderr, "usage: game_probe frame|play|pad\n");
        return 2;
    }
    // What app/main.cpp does, up to the loop.
    auto& app = gui::Application::instance();
    const auto started = app::start_up();
    TForm1& form = *started;
    if (mode == "frame") {
        if (argc > 2) form.view.form.set_scale(std::atoi(argv[2]));
        // The start of Application::run: the window shown and its first frame presented.
        app.guard([&] { form.view.form.show(); });
        form.view.form.repaint();
        std::printf("presented\n");
        std::fflush(stdout);
        return 0;
    }
    if (mode == "pad") {
        // The pad is plugged in before the loop starts, as one there when the game starts is.
        if (!gui::start_controllers()) return 1;
        test_support::VirtualPad pad;
        if (!pad.plugged()) return 1;
        app.guard([&] { form.view.form.show(); });
        form.view.form.repaint();
        for (int tries = 0; tries < 400 && gui::controllers_open() == 0; ++tries) {
            app.settle();
            SDL_Delay(5);
        }
        if (gui::controllers_open() == 0) return 1;
        std::printf("plugged\n");
        std::fflush(stdout);
        app.run();
        return 0;
    }
    std::string errors;
    app.box_presenter = [&](gui::BoxKind, const std::string&, const std::string& text) { errors += text + "\n"; };
    app.sleeper = [](int) {};
    app.guard([&] { form.view.form.show(); });
    form.view.form.repaint();
    const int played = play_all(form);
    std::printf("played %d\n%s\n", played, peak_resident().c_str());
    if (!errors.empty()) std::printf("errors: %s", gui::to_utf8(errors).c_str());
    return 0;
}

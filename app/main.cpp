// The program entry: the application, its title, the one window, the event loop.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/authoring.h"
#include "app/check.h"
#include "app/edition.h"
#include "app/options.h"
#include "app/paths.h"
#include "app/reading.h"
#include "app/startup.h"
#include "content/resources.h"
#include "gui/application.h"
#include "gui/news.h"
#include "gui/resources.h"
#include "gui/scale.h"
#include "platform/languages.h"
#include "platform/program.h"
#include "platform/screen_reader.h"

int main(int argc, char** argv) {
    platform::attach_console();
    const std::string player = player_data_folder("nugaroll");
    const std::string installed = installed_data_folder(NUGAROLL_DATA_FROM_PROGRAM);
    Options options;
    // The command line's words in UTF-8 (on Windows read again in UTF-16), as getopt takes them.
    std::vector<std::string> words = platform::program_arguments(argc, argv);
    std::vector<char*> word_starts;
    for (std::string& word : words) word_starts.push_back(word.data());
    word_starts.push_back(nullptr);
    if (const int code = command_line(static_cast<int>(words.size()), word_starts.data(), options); code >= 0)
        return code;
    // The edition: --lang, else the locale's, whether or not that locale is installed here. Its
    // catalogue lies beside the program as its data does; one that cannot be read is said, and the
    // text is then shown as written. It is chosen before the command line is answered, which it
    // translates too.
    bool language_named = false;
    const app::Edition edition = app::choose_edition(options.lang, platform::language_setting, &language_named);
    std::string problem;
    app::Catalogue catalogue;
    if (language_named) catalogue = app::read_catalogue(locale_folder(NUGAROLL_LOCALE_FROM_PROGRAM), edition, problem);
    if (!problem.empty()) std::fprintf(stderr, "nugaroll: %s\n", problem.c_str());
    app::set_edition(edition, std::move(catalogue), problem);
    // The readings the Japanese voice says are read when speech first wants them.
    app::set_readings_folder(locale_folder(NUGAROLL_LOCALE_FROM_PROGRAM));
    if (const int code = answer(options, player, installed, guide_folder(NUGAROLL_GUIDE_FROM_PROGRAM)); code >= 0)
        return code;
    set_data_folders(player, installed);
    // The authors' tools need no window, only the built-in resources, which the game's start
    // gives the toolkit otherwise.
    if (options.action == Options::Action::check || options.action == Options::Action::export_scripts) {
        gui::set_resources(content::builtin_resources());
        if (options.action == Options::Action::check) return finish_output(check_command(options.paths, player));
        return finish_output(export_scripts(options.paths[0]));
    }

    auto& app = gui::Application::instance();
    // What cannot be handled (no display, no Japanese face) ends the program with one line on the
    // terminal and exit code 1, never an abort.
    try {
        const auto form = app::start_up();
        const int scale =
            gui::screen_scale(options.scale, form->view.form.client_width(), form->view.form.client_height());
        if (options.scale && scale < *options.scale)
            std::fprintf(stderr, "nugaroll: --scale %d does not fit the screen; drawing at %d\n", *options.scale,
                         scale);
        form->view.form.set_scale(scale);
        // An author's try goes straight to the script: the title is never on the screen.
        const bool title = options.action != Options::Action::try_script;
        if (options.speak.value_or(false)) form->narrator.set_speaking(true, title);
        // Neither --speak nor --no-speak: speech starts on, as --speak starts it, for a player whose
        // screen reader runs. The system is asked once the first frame is up, which the question
        // must not hold back; the answer comes to the main loop.
        std::unique_ptr<platform::ScreenReaderQuery> screen_reader;
        if (!options.speak)
            app.on_first_frame = [&screen_reader, narrator = &form->narrator, title] {
                screen_reader = std::make_unique<platform::ScreenReaderQuery>([narrator, title](bool running) {
                    if (running)
                        gui::post_news([narrator, title] {
                            if (!narrator->speaking()) narrator->set_speaking(true, title);
                        });
                });
            };
        // A script or a picture dropped onto the window is tried as an override, for this run.
        DroppedTries dropped(*form);
        app.file_dropped = [&dropped](const std::string& game_path) { dropped.dropped(game_path); };
        std::unique_ptr<TryWatch> watch;
        if (options.action == Options::Action::try_script && options.watch)
            watch = std::make_unique<TryWatch>(*form, options.trying);
        else if (options.action == Options::Action::try_script)
            try_script(*form, options.trying);
        app.run();
        app.on_first_frame = nullptr;
    } catch (const base::Error& e) {
        app.fail(app::shown_message(e.message()));
    } catch (const std::exception& e) {
        app.fail(e.what());
    } catch (...) {
        app.fail("unknown error");
    }
    app.shutdown();
    return app.failed() ? 1 : 0;
}

// The program entry: the application, its title, the one window, the event loop.
#include <exception>

#include "app/options.h"
#include "app/paths.h"
#include "app/startup.h"
#include "gui/application.h"

int main(int argc, char** argv) {
    const std::string player = player_data_folder("nugaroll");
    const std::string installed = installed_data_folder(NUGAROLL_DATA_FROM_PROGRAM);
    if (const int code = command_line(argc, argv, player, installed); code >= 0) return code;
    set_data_folders(player, installed);

    auto& app = gui::Application::instance();
    // What cannot be handled (no display, no Japanese face) ends the program with one line on the
    // terminal and exit code 1, never an abort.
    try {
        const auto form = game::start_up();
        app.run();
    } catch (const std::exception& e) {
        app.fail(e.what());
    } catch (...) {
        app.fail("unknown error");
    }
    app.shutdown();
    return app.failed() ? 1 : 0;
}

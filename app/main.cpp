// The program entry: the application, its title, the one window, the event loop.
#include <exception>

#include "app/form.h"
#include "app/options.h"
#include "app/paths.h"
#include "content/resources.h"
#include "gui/application.h"
#include "gui/resources.h"
#include "gui/scale.h"
#include "gui/text.h"

int main(int argc, char** argv) {
    const std::string player = player_data_folder("nugaroll");
    const std::string installed = installed_data_folder(NUGAROLL_DATA_FROM_PROGRAM);
    std::optional<int> scale;
    if (const int code = take_scale_option(argc, argv, scale); code >= 0) return code;
    if (const int code = command_line(argc, argv, player, installed); code >= 0) return code;
    set_data_folders(player, installed);

    auto& app = gui::Application::instance();
    // What cannot be handled (no display, no Japanese face) ends the program with one line on the
    // terminal and exit code 1, never an abort.
    try {
        app.initialize();
        gui::set_resources(content::builtin_resources());
        app.set_title(gui::sjis("NUGAROLL GIRL"));
        {
            TForm1 form;
            form.form.set_scale(gui::screen_scale(scale, form.form.client_width(), form.form.client_height()));
            app.set_main_window(&form.form);
            app.run();
        }
    } catch (const std::exception& e) {
        app.fail(e.what());
    } catch (...) {
        app.fail("unknown error");
    }
    app.shutdown();
    return app.failed() ? 1 : 0;
}

// The program entry: the application, its title, the one window, the event loop.
#include "app/form.h"
#include "content/resources.h"
#include "gui/application.h"
#include "gui/resources.h"
#include "gui/text.h"

int main() {
    auto& app = gui::Application::instance();
    app.initialize();
    gui::set_resources(content::builtin_resources());
    app.set_title(gui::sjis("NUGAROLL GIRL"));
    {
        TForm1 form;
        app.set_main_window(&form.form);
        app.run();
    }
    app.shutdown();
    return 0;
}

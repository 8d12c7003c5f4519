// The game's start.
#include "app/startup.h"

#include <utility>

#include "app/edition.h"
#include "app/layout.h"
#include "content/resources.h"
#include "gui/application.h"
#include "gui/resources.h"
#include "gui/text.h"

namespace app {

// Sets up the shared application first, from its wording to its box font, and only then builds the
// form and registers its window.
std::unique_ptr<TForm1> start_up(game::Random random) {
    auto& app = gui::Application::instance();
    // The toolkit's messages are put into the edition's words.
    app.set_words([](const base::Message& message) { return app::shown_message(message); });
    app.initialize();
    gui::set_resources(content::builtin_resources());
    app.set_title(gui::sjis("NUGAROLL GIRL"));
    app.set_box_font(text_face_families(), text_face_height);
    auto form = std::make_unique<TForm1>(std::move(random));
    // The application gets a pointer into the form; returning the unique_ptr moves ownership, not
    // the form, so the address stays valid.
    app.set_main_window(&form->view.form);
    return form;
}

}  // namespace app

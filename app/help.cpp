// F1 (a pad's Back): the keys and buttons of the screen the player is on, said aloud and shown in
// the game's plain box, which the game waits on as on its other boxes.
#include "app/form.h"
#include "app/speech.h"
#include "gui/application.h"
#include "gui/text.h"

namespace {

app::HelpScreen screen_of(const game::State& state) {
    switch (state.gamemode) {
    case game::Gamemode::title: return app::HelpScreen::title;
    case game::Gamemode::main: return app::HelpScreen::menu;
    case game::Gamemode::end: return app::HelpScreen::ending;
    case game::Gamemode::mes: break;
    }
    return state.selectmode == game::Selectmode::sentaku ? app::HelpScreen::choices : app::HelpScreen::line;
}

}  // namespace

void TForm1::help() {
    const app::HelpScreen screen = screen_of(core.state());
    narrator.speak_help(screen);
    gui::Application::instance().message_box(gui::sjis(app::help_text(screen)));
    // The box is closed: what it said stops with it.
    narrator.cancel();
}

// Creation, the mode machine and the routing of clicks and keys.
#include <cstdio>
#include <cstdlib>

#include "app/form.h"
#include "gui/application.h"
#include "gui/resources.h"
#include "gui/text.h"

void TForm1::FormCreate() {
    Backimg.load_dib(gui::find_resource("BITMAP", "title"));
    // The window is built with a fixed size and no maximise button, which is what the shortened
    // system menu (no Size, no Maximize) amounts to here.
    mesbusy = 0;
    gamemode = Gamemode::title;
    clearcommand();
    Com1.set_caption("");
    Com2.set_caption("");
    Com3.set_caption("");
    Com4.set_caption("");
    form.bring_to_front(Clicklabel);
}

void TForm1::ClicklabelClick(gui::Control&) {
    if (gamemode == Gamemode::title) {
        gamestart();
    } else if (gamemode == Gamemode::end) {
        gameclose();
    } else if (gamemode == Gamemode::mes && selectmode != Selectmode::sentaku) {
        clickmes();
    }
}

void TForm1::FormKeyPress(char& Key) {
    if (Key == 13 || Key == ' ') {
        if (gamemode == Gamemode::title) {
            gamestart();
        } else if (gamemode == Gamemode::end) {
            gameclose();
        } else if (selectmode != Selectmode::sentaku) {
            clickmes();
        }
    }
    if (Key >= '1' && Key <= '4') {
        const std::int32_t slot = Key - '0';
        if (com(slot).enabled()) commanddecide(slot);
    }
}

void TForm1::gamestart() {
    Backimg.set_picture(gui::Bitmap::from_jpeg(gui::find_resource("JPEG", "back")));
    gamemode = Gamemode::main;
    story = 0;
    koudouon();
}

void TForm1::koudouon() {
    gamemode = Gamemode::main;
    maincommand();
    showcommand();
    selectmode = Selectmode::none;
}

void TForm1::mesmodeon() {
    form.bring_to_front(Clicklabel);
    setmeswin();
    mesline = 0;
    window.show();
    gamemode = Gamemode::mes;
}

void TForm1::mesmodeoff() {
    mesline = 0;
    Pagecursor.hide();
    if (story == 99) {
        Backimg.load_dib(gui::find_resource("BITMAP", "nuga"));
        form.bring_to_front(Backimg);
        form.bring_to_front(Clicklabel);
        gamemode = Gamemode::end;
    } else {
        koudouon();
    }
}

void TForm1::gameclose() {
    gui::Application::instance().message_box(gui::sjis("また遊びに来てくださいね"));
    form.close();
}

const char* mode_name(Gamemode mode) {
    switch (mode) {
    case Gamemode::title: return "title";
    case Gamemode::main: return "main";
    case Gamemode::mes: return "mes";
    case Gamemode::end: return "end";
    }
    return "?";
}

const char* mode_name(Selectmode mode) { return mode == Selectmode::sentaku ? "sentaku" : ""; }

std::string TForm1::idle_fault() const {
    const std::string state = std::string(mode_name(gamemode)) + "/" + mode_name(selectmode);
    if (mesbusy != 0) return "busy mark left set in " + state;
    if (selectmode == Selectmode::sentaku && gamemode != Gamemode::mes) return "choices on offer in " + state;
    for (std::int32_t k = 1; k <= 4; ++k) {
        const gui::Label& slot = com(k);
        const std::string which = "slot " + std::to_string(k);
        if (slot.enabled() != (!comtext[k].empty() && slot.visible()))
            return which + (slot.enabled() ? " enabled" : " disabled") + " with text '" + gui::to_utf8(comtext[k]) +
                   "' in " + state;
        // Commands are live only on the main screen and while choices are on offer.
        if (slot.enabled() && gamemode != Gamemode::main && selectmode != Selectmode::sentaku)
            return which + " enabled in " + state;
    }
    if (selectmode == Selectmode::sentaku && !Com1.enabled()) return "choices without slot 1";
    return {};
}

TForm1::Running::Running(TForm1& form, bool input) : m_form(form), m_input(input) { ++m_form.m_running; }

TForm1::Running::~Running() {
    if (--m_form.m_running > 0 || !m_input) return;
#ifndef NDEBUG
    if (const std::string fault = m_form.idle_fault(); !fault.empty()) {
        std::fprintf(stderr, "the game is in no state to wait for input: %s\n", fault.c_str());
        std::abort();
    }
#endif
}

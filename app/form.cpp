// Creation, the mode machine and the routing of clicks and keys.
#include "app/form.h"
#include "gui/application.h"
#include "gui/resources.h"
#include "gui/text.h"

void TForm1::FormCreate() {
    Backimg.load_dib(gui::find_resource("BITMAP", "title"));
    // The window is built with a fixed size and no maximise button, which is what the shortened
    // system menu (no Size, no Maximize) amounts to here.
    mesbusy = 0;
    gamemode = "title";
    clearcommand();
    Com1.set_caption("");
    Com2.set_caption("");
    Com3.set_caption("");
    Com4.set_caption("");
    form.bring_to_front(Clicklabel);
}

void TForm1::ClicklabelClick(gui::Control&) {
    if (gamemode == "title") {
        gamestart();
    } else if (gamemode == "end") {
        gameclose();
    } else if (gamemode == "mes" && selectmode != "sentaku") {
        clickmes();
    }
}

void TForm1::FormKeyPress(char& Key) {
    if (Key == 13 || Key == ' ') {
        if (gamemode == "title") {
            gamestart();
        } else if (gamemode == "end") {
            gameclose();
        } else if (selectmode != "sentaku") {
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
    gamemode = "main";
    story = 0;
    koudouon();
}

void TForm1::koudouon() {
    gamemode = "main";
    maincommand();
    showcommand();
    selectmode.clear();
}

void TForm1::mesmodeon() {
    form.bring_to_front(Clicklabel);
    setmeswin();
    mesline = 0;
    window.show();
    gamemode = "mes";
}

void TForm1::mesmodeoff() {
    mesline = 0;
    Pagecursor.hide();
    if (story == 99) {
        Backimg.load_dib(gui::find_resource("BITMAP", "nuga"));
        form.bring_to_front(Backimg);
        form.bring_to_front(Clicklabel);
        gamemode = "end";
    } else {
        koudouon();
    }
}

void TForm1::gameclose() {
    gui::Application::instance().message_box(gui::sjis("また遊びに来てくださいね"));
    form.close();
}

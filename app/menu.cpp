// The command menu: the slots of each story stage, choices, and the draw of a script per action.
#include <array>
#include <string_view>

#include "app/form.h"
#include "app/random.h"
#include "gui/text.h"
#include "script/bytes.h"
#include "script/parse.h"

namespace {

struct MenuEntry {
    const char* word;  // UTF-8 here; Shift-JIS on screen
    std::int32_t action;
};

// The menu of story stage 1; stage 0 offers only the call.
constexpr std::array<MenuEntry, 4> stage1_menu = {{{"はなす", 2}, {"よぶ", 3}, {"さわる", 4}, {"さよなら", 9}}};

std::string numbered(std::string_view stem, std::int32_t number) { return std::string(stem) + std::to_string(number); }

}  // namespace

// An ideographic space, the slot's digit, a colon and a space: five bytes before the words.
std::string slot_prefix(std::int32_t slot) { return gui::sjis("　") + static_cast<char>('0' + slot) + ": "; }

void TForm1::maincommand() {
    if (story == 0) {
        comtext[1] = gui::sjis("よぶ");
        comid[1] = 1;
    } else if (story == 1) {
        for (std::size_t k = 0; k < stage1_menu.size(); ++k) {
            comtext[k + 1] = gui::sjis(stage1_menu[k].word);
            comid[k + 1] = stage1_menu[k].action;
        }
    }
}

void TForm1::showcommand() {
    for (std::int32_t k = 1; k <= 4; ++k) {
        if (comtext[k].empty()) continue;
        gui::Label& slot = com(k);
        slot.set_caption(slot_prefix(k) + comtext[k]);
        slot.show();
        slot.set_enabled(true);
    }
    form.send_to_back(Clicklabel);
}

void TForm1::clearcommand() {
    for (std::int32_t k = 1; k <= 4; ++k) {
        comtext[k].clear();
        comid[k] = 0;
    }
    for (gui::Label* slot : {&Com1, &Com2, &Com3, &Com4}) {
        slot->hide();
        slot->set_enabled(false);
    }
    form.bring_to_front(Clicklabel);
}

void TForm1::commandclick(gui::Control& Sender) {
    // The slot number is the fourth character of the label's name: the "1" of Com1.
    commanddecide(bytes::to_int(bytes::copy(Sender.name(), 4, 1)));
}

void TForm1::commanddecide(std::int32_t slot) {
    // Advances never overlap: a command taken while a line is still being revealed (the menu is
    // live during the reveal of text standing after an end marker) would start the next script
    // inside the running advance, so it is dropped like a click on the window.
    if (mesbusy != 0 || slot < 1 || slot > 4) return;
    if (gamemode == Gamemode::main) {
        maincommandclick(comid[slot]);
    } else if (selectmode == Selectmode::sentaku) {
        mesline = script::wrap_add(comid[slot], -1);
        clearcommand();
        clickmes();
    }
}

void TForm1::maincommandclick(std::int32_t action) {
    game::randomize();
    switch (action) {
    case 1: storyname = numbered("call", game::random(3) + 1); break;
    case 2:
        flag[1] = 1;
        storyname = numbered("talk", game::random(10) + 1);
        break;
    case 3:
        flag[1] = 1;
        storyname = numbered("name", game::random(5) + 1);
        break;
    case 4:
        flag[1] = 1;
        flag[3] = script::wrap_add(flag[3], 1);
        storyname = numbered("touch", game::random(flag[3] > 10 ? 5 : 4) + 1);
        break;
    case 9: storyname = flag[1] == 0 ? "sugusayonara" : numbered("sayonara", game::random(3) + 1); break;
    default: break;
    }
    messagestart();
}

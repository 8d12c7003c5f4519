// What she said, again: R (a pad's X) says what is on the screen, her line and the slots offered;
// PageUp, the wheel turned up or a pad's left shoulder opens the history on her newest line. In it
// Up and PageUp (the wheel up, the left shoulder, the d-pad) go to older lines, Down to newer ones;
// PageDown (the wheel down, the right shoulder) past the newest closes it, as Esc, a pad's B and a
// click do. While it is open the game is held where it is: its reveal waits, and no input reaches
// the core; closing it gives back the screen as it was, said again.
#include "app/form.h"

bool TForm1::ReviewKeyPress(const gui::Event& key) {
    if (!history.is_open()) {
        if (key.key == "R") {
            if (!key.repeat) repeat_screen();
            return true;
        }
        if (key.key == "PageUp") {
            open_history();
            return true;
        }
        return false;
    }
    if (key.key == "Up" || key.key == "PageUp")
        move_history(history.older());
    else if (key.key == "Down")
        move_history(history.newer(false));
    else if (key.key == "PageDown")
        move_history(history.newer(true));
    else if (key.key == "Escape")
        close_history();
    else if (key.key == "R")
        move_history(app::History::Move::stayed);
    else
        // Speech may still be turned on and off; nothing else is for the game while it is open.
        return key.key != "V";
    return true;
}

bool TForm1::ReviewPad(const gui::Event& pad) {
    if (pad.type != gui::Event::Type::controller_button) return history.is_open();
    const std::string& b = pad.button_name;
    if (!history.is_open()) {
        if (b == "X") {
            repeat_screen();
            return true;
        }
        if (b == "Left shoulder") {
            open_history();
            return true;
        }
        return false;
    }
    if (b == "Left shoulder" || b == "Up")
        move_history(history.older());
    else if (b == "Down")
        move_history(history.newer(false));
    else if (b == "Right shoulder")
        move_history(history.newer(true));
    else if (b == "B")
        close_history();
    else if (b == "X")
        move_history(app::History::Move::stayed);
    else
        return b != "Y" && b != "Start";
    return true;
}

void TForm1::FormWheel(const gui::Event& wheel) {
    if (!history.is_open()) {
        if (wheel.value > 0) open_history();
        return;
    }
    move_history(wheel.value > 0 ? history.older() : history.newer(true));
}

// Asked for again, what is on the screen is said from its start.
void TForm1::repeat_screen() {
    narrator.cancel();
    narrator.speak_screen();
}

void TForm1::open_history() {
    if (!history.open()) return;
    view.pause_reveal();
    view.show_history(history);
    narrator.speak_line(history.shown());
}

// The line the player has moved to is drawn and said; at either end the same line is said again.
void TForm1::move_history(app::History::Move move) {
    if (move == app::History::Move::closed) {
        close_history();
        return;
    }
    if (move == app::History::Move::moved) view.show_history(history);
    narrator.speak_line(history.shown());
}

void TForm1::close_history(bool say_screen) {
    history.close();
    view.hide_history();
    view.resume_reveal();
    narrator.cancel();
    if (say_screen) narrator.speak_screen();
}

// For script authors: the names of the scripts the game loads, the built-in scripts written out to
// start from, and the game started straight into one script.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TForm1;
namespace gui {
class FileWatch;
}

// Writes every built-in script into `folder` (made if missing) as <name>.txt, byte for byte, each
// whole or not at all. A file there that differs is an author's work, and a link or a folder at a
// script's name is not ours to follow or replace: then nothing is written. A script already there
// as built in is left as it is. Messages go to the terminal; the exit code.
int export_scripts(const std::string& folder);

// A script to start in, with the story stage and flags it is to meet.
struct Trying {
    std::string name;
    std::vector<std::pair<std::int32_t, std::int32_t>> flags;  // flag number 1 to 50, value
    std::optional<std::int32_t> stage;                         // when not given, the stage the menu plays it at
};

// Leaves the title as a click would, sets the stage and flags, and starts the script; the game then
// goes on as usual. An error shows the game's error box, as it would in play. Called again, it
// starts the script over from wherever the game is, the window as it is: the flags, the stage, the
// message and her picture as at the first start.
void try_script(TForm1& form, const Trying& trying);

// The mistake of a script name the game does not load, as --try says it: "the game loads no script
// named 'NAME' (it loads talk1, ...)".
std::string unknown_script(const std::string& name);

// --try with --watch: the script is checked and tried, then again each time its file, or a picture
// it shows, is saved. A script that does not check shows its errors in the error box instead, and
// the next save tries again. The findings go to the terminal too. Lives as long as the game runs.
class TryWatch {
public:
    TryWatch(TForm1& form, Trying trying);
    ~TryWatch();
    TryWatch(const TryWatch&) = delete;
    TryWatch& operator=(const TryWatch&) = delete;

private:
    void start();

    TForm1& m_form;
    Trying m_trying;
    std::unique_ptr<gui::FileWatch> m_watch;
};

// Files dropped onto the window, each put for this run where the game reads it (platform/loop.h):
// a script, "text/<name>.txt", is checked and tried as --try --watch tries it at each save, its
// errors in the error box; a picture, "files/<name>.bmp", is read as the game would show it, a
// picture it refuses said in the error box, and the script tried last, if any, tried again with
// it. A script the game does not load is said as --try says it, and so is a file that is neither.
class DroppedTries {
public:
    explicit DroppedTries(TForm1& form) : m_form(form) {}
    void dropped(const std::string& game_path);

private:
    void try_again(const Trying& trying);

    TForm1& m_form;
    std::optional<Trying> m_last;
};

// The game's rules: the inputs the game knows, and what follows from each as data, the new state
// and the effects the window is to show in their order. Nothing here draws, reads a file or waits:
// the window applies the effects, the library reads scripts and pictures, and the main loop runs
// the reveal and says when it is over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/message.h"
#include "game/random.h"
#include "game/state.h"
#include "script/reader.h"

namespace game {

// What the player (or the window) did.
struct Input {
    enum class Kind {
        advance,   // a click on the window, Enter or Space: starts the game on the title, goes on
                   // with a script, ends the game on the ending
        choose,    // command slot `slot` taken: a click on it, or its digit
        close,     // the window is to close: the game ends at once, in the middle of a reveal too
        revealed,  // the main loop has revealed the last text given and paused after its last step
        trying,    // an author starts script `name` at stage `stage` (by default the one the menu
                   // plays it at, starting_stage) with `flags`, or starts it over from wherever the
                   // game is
    };
    Kind kind;
    std::int32_t slot = 0;
    std::string name{};
    std::optional<std::int32_t> stage{};
    std::vector<std::pair<std::int32_t, std::int32_t>> flags{};  // flag number 1 to 50, value
};

// One thing the window is to do. Effects are applied in their order.
struct Effect {
    enum class Kind {
        background,          // the scene's picture `text`: "title", "back" or "nuga"
        ending,              // the background brought over the whole scene, under the click area
        clicks_to_window,    // every click goes to the window: the click area over everything
        clicks_to_commands,  // the commands take their clicks: the click area under everything
        chara_show,          // she shows, with the picture she has
        chara_picture,       // she takes the picture the library holds, named `text`; shown or not
        chara_hide,
        message_place,     // the message text's corner at x, y; its frame 10 pixels around it, the
                           // page cursor at x + 199, y + 58
        message_show,      // the message frame shown
        message_clear,     // the message text emptied
        reveal,            // `rows` revealed two bytes at a time; then the input `revealed`. `text` says
                           // where they stand: "<script>:<line>", the line counted from 1
        commands,          // the command slots: `slots` those offered, each with its number and its
                           // words, the others hidden; `text` says where they stand: "menu", or the
                           // line of the choices
        page_cursor_show,  // the page cursor
        page_cursor_hide,
        reveal_stop,      // the reveal running stops where it is
        chara_forget,     // she lets her picture go
        background_back,  // the background back under the whole scene
        message_box,      // the plain box with `text`, waited on
        error_box,        // the error box with `message`, waited on
        close,            // the game is over: the window closes
    };
    // A command slot offered: its number, 1 to 4, and its words (Shift-JIS).
    struct Slot {
        std::int32_t number = 0;
        std::string words;
        bool operator==(const Slot&) const = default;
    };
    Kind kind;
    std::int32_t x = 0, y = 0;
    std::string text{};
    std::vector<std::string> rows{};
    std::vector<Slot> slots{};
    base::Message message{};
    bool operator==(const Effect&) const = default;
};
using Effects = std::vector<Effect>;

// Where the game reads its scripts and pictures. Each answer is why it failed, or nothing when all
// went well.
class Library {
public:
    virtual ~Library() = default;
    // Loads the script named `storyname` into `into`; a failed load leaves `into` as it was.
    virtual std::optional<base::Message> load_script(const std::string& storyname, LineBuffer& into) = 0;
    // Reads the pictures a run of picture commands names (the five bytes of each), in their order,
    // each file once a line, and holds the one named last. A picture that cannot be read stops the
    // run there, the one named before it held: how many were named before (all of them when none
    // failed), and the message.
    struct PicturesRead {
        std::size_t named = 0;
        std::optional<base::Message> error{};
    };
    virtual PicturesRead read_pictures(const std::vector<std::string>& names) = 0;
    // A new line is read: its pictures are read from their files again.
    virtual void new_line() {}
};

class Game {
public:
    Game(Library& library, Random random = Random{});

    // The game as it starts: the title.
    Effects FormCreate();
    // What follows from one input. When the game then rests (no reveal running), its state must
    // be one it may rest in (idle_fault), or the program stops, naming the fault.
    Effects handle(const Input& input);

    const State& state() const { return m_state; }
    // The state to change by hand: for a test of the rule of rest, and nothing else.
    State& state_for_test() { return m_state; }
    // Whether the main loop is revealing the text of the running advance.
    bool revealing() const { return m_revealing; }

private:
    // The game's own functions, by their names: reached only through handle.
    void gamestart();
    void koudouon();
    void mesmodeon();
    void mesmodeoff();
    void gameclose();
    void maincommand();
    void showcommand();
    void clearcommand();
    void commanddecide(std::int32_t slot);
    void maincommandclick(std::int32_t action);
    void setmeswin();
    void messagestart();
    void clickmes();

    void advance();
    void start_over();
    void load_script();
    bool apply(const std::vector<script::Action>& actions);
    void show_pictures(std::vector<script::Action>::const_iterator begin,
                       std::vector<script::Action>::const_iterator end);
    void end_advance();
    void emit(Effect effect) { m_out.push_back(std::move(effect)); }
    void check_rest() const;
    // Where the line read last stands: "<script>:<line>".
    std::string where() const;

    Library& m_library;
    Random m_random;
    State m_state;
    bool m_revealing = false;
    bool m_ended = false;     // the running advance ended its script
    std::string m_script;     // the name of the script loaded last
    std::int32_t m_line = 0;  // the line read last
    Effects m_out;
};

}  // namespace game

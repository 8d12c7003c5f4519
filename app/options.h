// The command line, read as GNU programs read theirs: options in any order, long ones with their
// value after "=" or in the next argument. The game itself takes only --scale; --help and --version
// answer and end the program; the authors' options check scripts, write out the built-in ones, or
// start the game in one. A mistake is said in one line, with where to find the help.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/authoring.h"

struct Options {
    enum class Action { play, check, export_scripts, try_script };
    Action action = Action::play;
    std::vector<std::string> paths;  // the scripts to check, or the one folder to export into
    Trying trying;
    bool watch = false;        // with --try: start the script again whenever it is saved
    std::optional<int> scale;  // the window's scale asked for, 1 to 4
    // --speak: speech on from the start; --no-speak: off until V, screen reader or not; neither:
    // on once a running screen reader is found.
    std::optional<bool> speak;
    enum class Answer { none, help, version };
    Answer answer = Answer::none;     // the first of --help and --version: said, nothing else done
    std::optional<std::string> lang;  // --lang: "ja" or "en"
};

// Reads the command line once, into `options`: 2 after saying a mistake, else -1 to go on. Once
// --help or --version is given, what follows is read only for --lang, the language to answer in;
// a mistake there ends the reading.
int command_line(int argc, char** argv, Options& options);

// Says the answer that `options` asks for, in the edition chosen: the exit code (0, or 1 when the
// answer could not be written), or -1 when there is none to say. `player` and `installed` are the
// data folders the help names, `guide` the folder of the guide to the script language (may be
// empty).
int answer(const Options& options, const std::string& player, const std::string& installed, const std::string& guide);

// Ends the program's own output: whatever could not be written to the standard output (a full
// disk, a closed pipe) is said on the error stream. Returns `code`, or 1 after such an error.
int finish_output(int code);

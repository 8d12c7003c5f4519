// The command line. The game itself takes no argument: --help and --version answer and end the
// program; the authors' options check scripts, write out the built-in ones, or start the game in
// one; anything else is refused with the usage.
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
};

// The exit code when the program is to end here (0 for an answer, 2 for a bad argument), or -1
// to go on with `options`. `player` and `installed` are the data folders the help names.
int command_line(int argc, char** argv, const std::string& player, const std::string& installed, Options& options);

// Takes "--scale N" (or "--scale=N") out of the arguments, N the window's scale from 1 to 4, so
// that command_line reads the rest. Returns 2 after a message when N is missing or out of range,
// else -1.
int take_scale_option(int& argc, char** argv, std::optional<int>& scale);

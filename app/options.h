// The command line. The game itself takes no argument: --help and --version answer and end the
// program, anything else is refused with the usage.
#pragma once

#include <string>

// The exit code when the program is to end here (0 for an answer, 2 for a bad argument), or -1
// to play. `player` and `installed` are the data folders the help names.
int command_line(int argc, char** argv, const std::string& player, const std::string& installed);

// The program's name in the browser: the page runs one program, the game.
#include "platform/program.h"

namespace platform {

std::string program_name() { return "nugaroll"; }

// The page's output is the browser's console already.
void attach_console() {}

std::vector<std::string> program_arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace platform

// The program's name in the browser: the page runs one program, the game.
#include "platform/program.h"

namespace platform {

std::string program_name() { return "nugaroll"; }

}  // namespace platform

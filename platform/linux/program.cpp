// The running program, as the GNU C library knows it.
#include "platform/program.h"

#include <cerrno>

namespace platform {

std::string program_name() { return program_invocation_short_name; }

// A program on Linux writes to the terminal it was started from as it is.
void attach_console() {}

std::vector<std::string> program_arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace platform

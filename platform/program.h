// What the system says of the running program itself.
#pragma once

#include <string>

namespace platform {

// The name the program was started by, without its folder, as it signs the lines it writes to the
// terminal ("nugaroll: ...").
std::string program_name();

}  // namespace platform

// What POSIX systems (Linux, the browser's Emscripten) share of platform/files.h, for their own
// files.cpp: the kind of a file from its mode.
#pragma once

#include <sys/types.h>

#include "platform/files.h"

namespace platform::posix {

Kind kind_of_mode(mode_t mode);

}  // namespace platform::posix

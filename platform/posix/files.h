// What POSIX systems (Linux, the browser's Emscripten) share of platform/files.h, for their own
// files.cpp: the kind of a file from its mode, and a file opened for reading with its status.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/files.h"

namespace platform::posix {

Kind kind_of_mode(mode_t mode);

// Opens `path` with `flags` and reads its status into `st`: the open handle, else -1 with the
// system's error number in `error` (nothing left open).
int open_with_status(const std::string& path, int flags, struct stat& st, int& error);

}  // namespace platform::posix

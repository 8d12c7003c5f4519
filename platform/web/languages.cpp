// The languages in the browser: the environment Emscripten gives the page, whose LANG is the
// browser's first language.
#include "platform/languages.h"

#include <cstdlib>

namespace platform {

const char* language_setting(const char* name) { return std::getenv(name); }

}  // namespace platform

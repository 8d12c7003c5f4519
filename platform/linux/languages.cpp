// The languages on Linux: the locale's variables of the environment, as GNU gettext reads them.
#include "platform/languages.h"

#include <cstdlib>

namespace platform {

const char* language_setting(const char* name) { return std::getenv(name); }

}  // namespace platform

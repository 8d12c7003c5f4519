// The languages on Windows: the locale's variables of the environment, where the player or a
// launcher sets them; with none set the game is in Japanese.
#include "platform/languages.h"

#include <cstdlib>

namespace platform {

const char* language_setting(const char* name) { return std::getenv(name); }

}  // namespace platform

// A source of a library whose includes climb out of it or name the system, beside some that do not.
// clang-format off
#include "gui/control.h"

#include <algorithm>

#include "../game/state.h"
#  include <gui/../app/form.h>
#include <sys/inotify.h>
#include <X11/Xlib.h>

// A comment that names "../game/state.h" is no include.
const char* const shown = "#include \"../app/form.h\"";
// clang-format on

// A source of a library whose includes climb out of it, beside some that do not.
#include "gui/control.h"

#include <algorithm>

#include "../game/state.h"
#  include <gui/../app/form.h>

// A comment that names "../game/state.h" is no include.
const char* const shown = "#include \"../app/form.h\"";

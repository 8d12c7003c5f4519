// A source that includes the circle and is no part of it.
#include "game/third.h"
#include "app/first.h"

// A source that includes the circle and is no part of it.
#include "app/first.h"
#include "game/third.h"

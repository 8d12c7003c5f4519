// A header of a circle: it includes the one that includes it.
#pragma once

#include "gui/second.h"

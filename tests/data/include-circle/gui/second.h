// The other header of the circle, named beside the first one.
#pragma once

#include "../app/first.h"

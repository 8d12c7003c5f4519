// The other header of the circle, which includes the first.
#pragma once

#include "app/first.h"

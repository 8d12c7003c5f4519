// A header that includes nothing of the circle.
#pragma once

#include <string>

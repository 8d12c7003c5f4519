// The game's built-in resources: pictures, icon and scripts embedded in the executable.
#pragma once

#include <span>

#include "gui/resources.h"

namespace content {

std::span<const gui::Resource> builtin_resources();

}  // namespace content

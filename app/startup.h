// The game's start, the same for the program, its tests, its benchmarks and its fuzz targets.
#pragma once

#include <memory>

#include "app/form.h"

namespace app {

// Opens the display (a FatalError saying why not), gives the toolkit the built-in resources, the
// game's title and the face of its boxes, then builds the form as the application's main window,
// not yet shown. Whatever seams a caller sets on the application beforehand (boxes, sleep) are in
// place while the form is created. The game draws its random numbers from `random`.
std::unique_ptr<TForm1> start_up(game::Random random = game::Random{});

}  // namespace app

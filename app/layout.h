// The message area as the layout draws it, for whatever must fit text into it.
#pragma once

#include <memory>

#include "gui/control.h"
#include "gui/text.h"

// The message text's place in its first spot: the setting moves it, never sizes it.
inline constexpr gui::Rect meswin_bounds{40, 305, 220, 50};

// The text face: a proportional Japanese Gothic at 13 pixels.
std::shared_ptr<gui::Font> text_font(gui::Font::Reading reading = gui::Font::Reading::as_needed);

// The message area as the layout draws it, for whatever must fit text into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "gui/control.h"
#include "gui/text.h"

// The message text's place in its first spot: the setting moves it, never sizes it.
inline constexpr gui::Rect meswin_bounds{40, 305, 220, 50};

// A command slot's place (the first of the four; the others are below it), and the words before
// its text: "　1: " for slot 1.
inline constexpr gui::Rect slot_bounds{456, 248, 114, 27};
std::string slot_prefix(std::int32_t slot);

// The game's text face, in its window and its boxes: a proportional Japanese Gothic by the names it
// goes by, 13 pixels high.
const std::vector<std::string>& text_face_families();
constexpr int text_face_height = 13;
// The text face opened.
std::shared_ptr<gui::Font> text_font(gui::Font::Reading reading = gui::Font::Reading::as_needed);

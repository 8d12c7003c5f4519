// What the Japanese edition's voice says of the game's own texts: each in kana, from the readings
// (po/ja-Kana.po, compiled beside the translations), keyed as they are by where the text stands. A
// Japanese voice reads no kanji; a player's own scripts have no readings and are said as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/edition.h"
#include "base/message.h"

namespace app {

// The readings' catalogue under the locale folder: <folder>/ja/LC_MESSAGES/nugaroll-kana.mo.
std::string readings_path(const std::string& locale_folder);

// Where the readings are read from when speech first wants them: the locale folder beside the
// program, "" when none was found. Until it is set none are read, and every text is said as written.
void set_readings_folder(std::string locale_folder);

// The readings, read the first time they are asked for in the Japanese edition once the folder is
// set; when they cannot be read, one line on the error stream says so ("nugaroll: cannot read the
// readings PATH: REASON") and every text is said as written.
const Catalogue& readings();

// Puts `readings` in use, as read elsewhere.
void set_readings(Catalogue readings);

// The reading (UTF-8) of the Japanese `text` (UTF-8) in `context` ("menu", "farewell", "speech",
// "talk1:2:choice3"), in the Japanese edition; nothing in the English one or where there is none.
std::optional<std::string> reading(std::string_view context, std::string_view text);

// The reading of a line's rows (Shift-JIS, as the game shows them) in `context` ("talk1:3"): its
// rows, each a line of the reading; nothing in the English edition or where there is none.
std::optional<std::string> line_reading(std::string_view context, const std::vector<std::string>& rows);

// The reading of a message of the game in the Japanese edition, in Shift-JIS as a box shows it: its
// form's reading (context "error") with what the message holds in each "%s", as it holds it;
// nothing for a reason the system gives in its own words, or where the readings have none.
std::optional<std::string> message_reading(const base::Message& message);

// The symbols that only decorate a text (♪ ♥ ☆ …), which a voice would say by their names.
const std::vector<std::string_view>& decoration_symbols();

// `text` (UTF-8) without its decoration symbols.
std::string without_decoration(std::string_view text);

}  // namespace app

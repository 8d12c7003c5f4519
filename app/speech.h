// What the game says aloud, through the desktop's speech service: the title, each line as its
// reveal begins, the menu and the choices, a slot as it is pointed at, every box. Off unless the
// player asks for it (--speak, or V in play): then, and only then, the speaker is made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/message.h"
#include "platform/speaker.h"

namespace app {

// The language of the edition being played, "ja" or "en": the language of what is spoken and of
// the voice.
std::string edition_language();

// The words the game says of its own, in the edition's language.
std::string title_words();
std::string speech_on_words();
std::string speech_off_words();
// The words of the ending picture, said as it shows; a box's button, said after the box.
std::string ending_words();
std::string ok_button_words();
// Said after the title: how to hear the keys ("F1 for help.").
std::string help_hint_words();

// The screens whose keys and buttons the help names.
enum class HelpScreen { title, menu, line, choices, ending };
// The keys and buttons of `screen` (UTF-8, a line each), as the help's box shows them: in the
// edition's language.
std::string help_text(HelpScreen screen);
// The same, as said aloud: in Japanese in its reading, the lines joined.
std::string spoken_help(HelpScreen screen);

// A slot's words (UTF-8) as they are said: a built-in choice's or a menu word's reading where it
// has one. `where` is where the slots stand ("menu", or a choice line), `k` the slot, `builtin`
// whether the script is a built-in one.
std::string spoken_words(const std::string& where, std::int32_t k, const std::string& words, bool builtin);
// A line's rows (Shift-JIS) as one text to speak (UTF-8): the rows joined, the brackets 「」 gone.
std::string spoken_line(const std::vector<std::string>& rows);
// Rows in UTF-8, one a line, as one text to speak: joined with a space between them in English and
// none in Japanese, the brackets 「」 and the decoration symbols gone, the blanks between words one
// space.
std::string spoken_text(std::string_view rows);

// A message of the game as it is said (UTF-8), in the edition's language: a file by its name alone,
// without its folders, and the reason the system gave for it in the edition's words where the game
// has them (no such file, no permission, a folder, too large), else in English only in the English
// edition; the Japanese in its reading. The box shows the message whole.
std::string spoken_message(const base::Message& message);

class Voice {
public:
    bool on() const { return m_on; }
    // Turns speech on or off; the first time on, the speaker connects to the service.
    void set_on(bool on);

    // `text` (UTF-8), after what is being said; nothing while speech is off.
    void say(const std::string& text);
    // Shift-JIS text, after what is being said.
    void say_sjis(const std::string& text);
    // What is being said stops.
    void cancel();
    // What is being said stops, and the speaker says goodbye to the service.
    void end();

private:
    bool m_on = false;
    std::unique_ptr<platform::Speaker> m_speaker;
};

}  // namespace app

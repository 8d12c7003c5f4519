// The game's voice: the speaker made when speech is first turned on, the words the game says of its
// own in the edition's language, and a line's text made ready to speak.
#include "app/speech.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "app/edition.h"
#include "gui/text.h"

namespace app {

namespace {

// The game's own words (UTF-8), in the edition's language: the catalogue's, context "speech".
std::string spoken(std::string_view japanese) {
    const auto found = edition() == Edition::japanese ? std::nullopt : catalogue().find("speech", japanese);
    return std::string(found ? *found : japanese);
}

}  // namespace

std::string edition_language() { return edition_code(edition()); }

std::string title_words() { return spoken("ヌガロールガール。クリック、Enter、Space で始めます。"); }

std::string speech_on_words() { return spoken("読み上げ オン"); }

std::string speech_off_words() { return spoken("読み上げ オフ"); }

std::string spoken_line(const std::vector<std::string>& rows) {
    std::string joined;
    for (const std::string& row : rows) joined += gui::to_utf8(row) + ' ';
    // UTF-8 never holds one character's bytes inside another's: the brackets and the ideographic
    // spaces are found where they are. The rows' indentation and the blanks that pad them are one
    // space between words, none at either end.
    std::string text;
    bool blank = false;
    for (std::size_t at = 0; at < joined.size();) {
        const std::string_view rest = std::string_view(joined).substr(at);
        if (rest.starts_with("「") || rest.starts_with("」")) {
            at += std::string_view("「").size();
        } else if (rest.starts_with("　") || rest[0] == ' ' || rest[0] == '\t') {
            blank = true;
            at += rest[0] == ' ' || rest[0] == '\t' ? 1 : std::string_view("　").size();
        } else {
            if (blank && !text.empty()) text += ' ';
            blank = false;
            text += rest[0];
            ++at;
        }
    }
    return text;
}

void Voice::set_on(bool on) {
    m_on = on;
    if (!on || (m_speaker && !m_speaker->failed())) return;
    // Each time speech is asked for and cannot be had, one line says why; the game plays on silent.
    m_speaker = std::make_unique<gui::Speaker>(
        "nugaroll", [](const std::string& why) { std::fprintf(stderr, "nugaroll: no speech: %s\n", why.c_str()); });
}

void Voice::say(const std::string& text) {
    if (m_on && m_speaker && !text.empty()) m_speaker->say(text, edition_language());
}

void Voice::say_sjis(const std::string& text) {
    if (m_on) say(gui::to_utf8(text));
}

void Voice::cancel() {
    if (m_on && m_speaker) m_speaker->cancel();
}

void Voice::end() {
    if (m_speaker) m_speaker->quit();
}

}  // namespace app

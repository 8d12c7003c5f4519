// The library of scripts and pictures the game reads through: an override script in text/, else the
// built-in one, and her pictures from files/. It also says what the player reads of its scripts in
// the edition: a built-in script's rows and choices in the edition's language, an override's as
// written.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/game.h"
#include "gui/picture.h"

namespace app {

class Library : public game::Library {
public:
    std::optional<base::Message> load_script(const std::string& storyname, LineBuffer& into) override;
    PicturesRead read_pictures(const std::vector<std::string>& names) override;
    void new_line() override;

    // Whether the script loaded last is a built-in one, not an override.
    bool builtin_script() const { return m_builtin_script; }
    // The picture read last, which she takes.
    const gui::Bitmap& held() const { return m_reader.picture(); }

    // What the player reads of an effect, in the edition: a built-in script's rows and choices are
    // looked up by where they stand, an override's are shown as written; the menu always.
    std::vector<std::string> shown_rows(const game::Effect& e) const;
    // A slot's words, without its number, where the slots stand.
    std::string shown_words(const std::string& where, const game::Effect::Slot& slot) const;

private:
    // The picture files read for the line being read: a line may name the same picture many times,
    // and reads its file once.
    std::set<std::string> m_read;
    // Reads her pictures and holds the one named last, which she takes; never shown itself.
    gui::Picture m_reader{"reader", {}};
    bool m_builtin_script = true;  // whether the script loaded last is the built-in one, not an override
};

// The text of a box effect in the edition: the farewell, or a message worded.
std::string shown_box(const game::Effect& e);

}  // namespace app

// The library: where the game reads its scripts and her pictures (override files in the data
// folders, else the built-in scripts), and what the player reads of its scripts in the edition.
#include "app/library.h"

#include <exception>
#include <optional>
#include <utility>

#include "app/edition.h"
#include "app/paths.h"
#include "gui/bitmap.h"
#include "gui/error.h"
#include "gui/files.h"
#include "gui/resources.h"
#include "script/bytes.h"

namespace app {

std::optional<base::Message> Library::load_script(const std::string& storyname, LineBuffer& into) {
    try {
        // The game spells the override ".\text\" + name + ".txt": the folder text in the working
        // directory, else in the player's data folder.
        const std::string path = data_path("text/" + storyname + ".txt");
        if (gui::file_exists(path)) {
            gui::FileBytes text = gui::read_file(path, LineBuffer::max_text + 1);
            into.load(std::move(text.data), text.size);
            m_builtin_script = false;
        } else {
            const auto data = gui::find_resource("TEXT", storyname);
            into.load(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            m_builtin_script = true;
        }
    } catch (const gui::FatalError&) {
        throw;
    } catch (const base::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return base::Message{base::MessageId::system, {e.what()}};
    }
    return std::nullopt;
}

// Each picture named is read from its file where it stands, once a line. Only the last one named
// stays shown, so only that one is kept beside the one she holds: a line naming 800 distinct
// pictures of 640 × 480 would otherwise hold a gigabyte at once.
Library::PicturesRead Library::read_pictures(const std::vector<std::string>& names) {
    // The name is five bytes of the script: "files/" + name + ".bmp" cannot leave files/, so a
    // code may name a folder, with "\\" read as "/" as the scripts were written to.
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(data_path("files/" + bytes::with_slashes(name) + ".bmp"));
    const std::string& last = paths.back();
    std::optional<gui::DecodingRun> decoding;
    if (paths.size() > 1) decoding.emplace();
    std::string named, held;  // the picture named last, and the one the reader holds
    gui::Bitmap kept;         // the run's last picture, once read
    // The reader takes the picture named last. One read before in the line but let go since is
    // read again; that happens only before a picture not read yet, which may stop the line with
    // the one named before it held.
    auto settle = [&] {
        if (named == held) return;
        if (named == last && !kept.empty())
            m_reader.set_picture(kept);
        else
            m_reader.load_file(named);
        held = named;
    };
    std::size_t count = 0;
    try {
        for (const std::string& path : paths) {
            if (!m_read.contains(path)) {
                settle();
                m_reader.load_file(path);
                m_read.insert(path);
                held = path;
                if (path == last) kept = m_reader.picture();
            }
            named = path;
            ++count;
        }
        settle();
    } catch (const gui::FatalError&) {
        throw;
    } catch (const base::Error& e) {
        return {count, e.message()};
    } catch (const std::exception& e) {
        return {count, base::Message{base::MessageId::system, {e.what()}}};
    }
    return {count, std::nullopt};
}

// Each new line reads its files again, so an edited picture shows at once.
void Library::new_line() { m_read.clear(); }

std::vector<std::string> Library::shown_rows(const game::Effect& e) const {
    return m_builtin_script ? app::shown_rows(e.text, e.rows) : e.rows;
}

std::string Library::shown_words(const std::string& where, const game::Effect::Slot& slot) const {
    if (where != "menu" && !m_builtin_script) return slot.words;
    return app::shown(where == "menu" ? where : where + ":choice" + std::to_string(slot.number), slot.words);
}

std::string shown_box(const game::Effect& e) {
    return e.kind == game::Effect::Kind::message_box ? app::shown("farewell", e.text) : app::shown_message(e.message);
}

}  // namespace app

// Where the game reads its scripts and her pictures: override files in the data folders, else the
// built-in scripts.
#include <exception>
#include <utility>

#include "app/form.h"
#include "app/paths.h"
#include "gui/error.h"
#include "gui/files.h"
#include "gui/resources.h"
#include "script/bytes.h"

std::string TForm1::load_script(const std::string& storyname, LineBuffer& into) {
    try {
        // The game spells the override ".\text\" + name + ".txt": the folder text in the working
        // directory, else in the player's data folder.
        const std::string path = data_path("text/" + storyname + ".txt");
        if (gui::file_exists(path)) {
            gui::FileBytes text = gui::read_file(path, LineBuffer::max_text + 1);
            into.load(std::move(text.data), text.size);
        } else {
            const auto data = gui::find_resource("TEXT", storyname);
            into.load(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        }
    } catch (const gui::FatalError&) {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

std::string TForm1::load_picture(const std::string& name) {
    // The name is five bytes of the script: "files/" + name + ".bmp" cannot leave files/, so a
    // code may name a folder, with "\\" read as "/" as the scripts were written to.
    const std::string path = data_path("files/" + bytes::with_slashes(name) + ".bmp");
    // The picture read already for this line is not read again.
    if (auto found = m_decoded.find(path); found != m_decoded.end()) {
        m_picture = found->second;
        return {};
    }
    try {
        // The reader keeps the picture it read last while its file is unchanged, undecoded.
        m_reader.load_file(path);
        m_picture = m_reader.picture();
    } catch (const gui::FatalError&) {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    }
    m_decoded.emplace(path, m_picture);
    return {};
}

// Each new line reads its files again, so an edited picture shows at once.
void TForm1::new_line() { m_decoded.clear(); }

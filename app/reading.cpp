// The readings: read once, looked up by where a text stands, and the decoration left out.
#include "app/reading.h"

#include <cstdio>
#include <utility>

#include "gui/text.h"

namespace app {

namespace {

// Keeps one catalogue of kana readings for the process and answers every lookup from it. The
// lookups go through readings(), which loads the file on first need; a lookup by rows or by
// message first reduces its argument to a catalogue key. Stripping decoration is separate and
// touches none of this state.
std::optional<std::string> g_folder;  // where to read the readings from; unset: never read
bool g_read = false;                  // whether they have been read (or given)
Catalogue g_readings;

}  // namespace

std::string readings_path(const std::string& locale_folder) {
    return locale_folder + "/ja/LC_MESSAGES/nugaroll-kana.mo";
}

void set_readings_folder(std::string locale_folder) {
    g_folder = std::move(locale_folder);
    g_read = false;
    g_readings = {};
}

const Catalogue& readings() {
    // The English edition returns before the flag is set, so a later switch to Japanese still
    // loads the file.
    if (g_read || !g_folder || edition() != Edition::japanese) return g_readings;
    // Set before the attempt, so a failed load is reported once and not retried until
    // set_readings_folder() clears the flag.
    g_read = true;
    if (g_folder->empty())
        std::fprintf(stderr,
                     "nugaroll: cannot read the readings: no folder of catalogues was found beside the program\n");
    else if (const std::string path = readings_path(*g_folder); !g_readings.load(path))
        std::fprintf(stderr, "nugaroll: cannot read the readings %s: %s\n", gui::path_utf8(path).c_str(),
                     g_readings.error().c_str());
    return g_readings;
}

void set_readings(Catalogue readings) {
    g_readings = std::move(readings);
    // Keeps readings() from loading the folder's file over these.
    g_read = true;
}

std::optional<std::string> reading(std::string_view context, std::string_view text) {
    if (edition() != Edition::japanese) return std::nullopt;
    const auto found = readings().find(context, text);
    if (!found) return std::nullopt;
    return std::string(*found);
}

std::optional<std::string> line_reading(std::string_view context, const std::vector<std::string>& rows) {
    return reading(context, catalogue_key(rows));
}

std::optional<std::string> message_reading(const base::Message& message) {
    if (message.id == base::MessageId::system) return std::nullopt;
    // The lookup uses the form with its "%s" unfilled, since that is the key; the arguments go in
    // afterwards.
    const auto read = reading("error", gui::to_utf8(base::form_of(message.id)));
    if (!read) return std::nullopt;
    return fill(gui::sjis(*read), message.args);
}

const std::vector<std::string_view>& decoration_symbols() {
    // Notes, hearts and stars: what a line sets after a word for its mood.
    static const std::vector<std::string_view> symbols = {"♪", "♫", "♬", "♩", "♥", "♡", "❤", "☆", "★"};
    return symbols;
}

std::string without_decoration(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        bool decoration = false;
        for (const std::string_view symbol : decoration_symbols()) {
            if (text.starts_with(symbol)) {
                text.remove_prefix(symbol.size());
                decoration = true;
                break;
            }
        }
        if (decoration) continue;
        // Copying single bytes is sound in UTF-8, where no symbol can match inside another
        // character: "好き♪" copies six bytes and drops three.
        out += text.front();
        text.remove_prefix(1);
    }
    return out;
}

}  // namespace app

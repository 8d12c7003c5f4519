// The edition the player reads: Japanese, as the game was written, or English. Chosen by --lang,
// else by the locale in the order GNU gettext reads it. What the player reads in English is looked
// up in a catalogue compiled by msgfmt (po/en.po), keyed by where the text stands; what is not
// there is shown as written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/message.h"
#include "base/text.h"

namespace app {

enum class Edition { japanese, english };

// The edition for `lang` ("ja" or "en", given with --lang), else for the environment `env` reads
// (a variable's value, or null when it is not set): the first entry of LANGUAGE that has an
// edition, unless the locale is "C" or "POSIX", in which gettext reads no LANGUAGE; then the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty. Japanese for "ja…", and for
// "C", "C.UTF-8", "POSIX" or nothing set; English for any other language. `explicit_language`, when
// given, is set to whether a language was named at all (not "C", "POSIX" or nothing).
Edition choose_edition(const std::optional<std::string>& lang, const std::function<const char*(const char*)>& env,
                       bool* explicit_language = nullptr);

// The code of an edition in the catalogues' folder: "ja" or "en".
const char* edition_code(Edition edition);

// A catalogue compiled by msgfmt (the GNU .mo format): every translation by its context and its
// original text. It keeps one copy of the file's bytes and looks each text up in the file's own
// table of originals, sorted as msgfmt sorts it: its memory is the file's size and a few words an
// entry, however the file's strings overlap.
class Catalogue {
public:
    // Reads the .mo file at `path`; false (and an empty catalogue) when it cannot be read or is not
    // a catalogue, `error()` then saying why.
    bool load(const std::string& path);
    // Reads a catalogue from its bytes; false when they are not one.
    bool read(std::string_view bytes);
    // The translation of `msgid` (UTF-8) in `context`, or nothing.
    std::optional<std::string_view> find(std::string_view context, std::string_view msgid) const;
    // The count of entries with a translation, the header not counted.
    std::size_t size() const { return m_size; }
    // Why the last load or read failed, in English: the system's reason, or what is wrong with the
    // file; empty after a success.
    const std::string& error() const { return m_error; }

private:
    // Reads the catalogue in `bytes`, kept as they are.
    bool take(std::shared_ptr<const std::string> bytes);

    struct Entry {
        std::string_view original, translation;  // into m_bytes; an original is context "\x04" msgid
    };
    std::shared_ptr<const std::string> m_bytes;  // shared by copies, so that the views stay valid
    std::vector<Entry> m_entries;                // in the file's order
    std::size_t m_size = 0;
    std::string m_error;
};

// The edition the game is played in and its catalogue; Japanese and empty until set. `problem`
// says why the catalogue that was to be read could not be (as `read_catalogue` says it), or is empty.
void set_edition(Edition edition, Catalogue catalogue = {}, std::string problem = {});
Edition edition();
const Catalogue& catalogue();
const std::string& catalogue_problem();

// The path of an edition's catalogue under the locale folder: <folder>/<code>/LC_MESSAGES/nugaroll.mo.
std::string catalogue_path(const std::string& locale_folder, Edition edition);

// The edition's catalogue from the locale folder (empty when none was found beside the program).
// When it cannot be read, `problem` says which and why in one sentence, in English ("cannot read
// the English catalogue PATH: REASON"), and the catalogue is empty.
Catalogue read_catalogue(const std::string& locale_folder, Edition edition, std::string& problem);

// The text the player reads, in the edition: the catalogue's translation of `sjis` (Shift-JIS)
// in `context`, as Shift-JIS; `sjis` itself when there is none or the edition is Japanese.
std::string shown(std::string_view context, const std::string& sjis);

// The key of a line's rows (Shift-JIS, the indent after a 「 as the game sets it) in a catalogue:
// the rows as the script writes them, in UTF-8, joined by "\n", without empty rows at the end.
std::string catalogue_key(const std::vector<std::string>& sjis);

// The rows of a line the player reads, in the edition: the catalogue's translation of the rows
// `sjis` (Shift-JIS, the indent after a 「 as the game sets it) in `context`, one row a line of the
// translation, set without indent; `sjis` itself when there is none or the edition is Japanese.
std::vector<std::string> shown_rows(std::string_view context, const std::vector<std::string>& sjis);

// A message of the game, the toolkit or the script language as the edition shows it (Shift-JIS):
// the catalogue's translation of its form (context "error", base/message.h), else the form itself,
// with what the message holds in place of each "%s", byte for byte. A reason the system gave in
// its own words is shown as it gave it.
std::string shown_message(const base::Message& message);

// A text of the program's own (UTF-8) in the edition's catalogue, a paragraph at a time: each
// paragraph (the text between blank lines) translated in `context` where the catalogue has it.
std::string shown_paragraphs(std::string_view context, std::string_view text);

// A sentence of the program's own (Shift-JIS, "%s" where it holds a number, a name or a quoted
// line) as the edition says it, in Shift-JIS: the catalogue's translation in `context` where it has
// one, else the sentence itself, with `args` in place of each "%s", byte for byte.
std::string shown_sentence(std::string_view context, std::string_view sjis_form, const std::vector<std::string>& args);

// Each "%s" of a form filled in turn, as the game's messages are (base/text.h).
using base::fill;

}  // namespace app

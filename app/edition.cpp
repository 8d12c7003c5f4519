// The edition: the choice from the locale, the catalogue reader and the lookup.
#include "app/edition.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "gui/text.h"
#include "platform/files.h"

namespace app {

namespace {

// The language of a locale name or a LANGUAGE entry: its letters before "_", "." or "@".
std::string_view language_of(std::string_view locale) { return locale.substr(0, locale.find_first_of("_.@")); }

bool is_c_locale(std::string_view locale) { return locale.empty() || language_of(locale) == "C" || locale == "POSIX"; }

std::optional<Edition> edition_of(std::string_view language) {
    if (language == "ja") return Edition::japanese;
    if (language == "en") return Edition::english;
    return std::nullopt;
}

Edition g_edition = Edition::japanese;
Catalogue g_catalogue;
std::string g_problem;

std::uint32_t word(std::string_view bytes, std::size_t at, bool swapped) {
    std::uint32_t w = 0;
    std::memcpy(&w, bytes.data() + at, 4);
    return swapped ? __builtin_bswap32(w) : w;
}

}  // namespace

Edition choose_edition(const std::optional<std::string>& lang, const std::function<const char*(const char*)>& env,
                       bool* explicit_language) {
    if (explicit_language) *explicit_language = true;
    if (lang) return *lang == "en" ? Edition::english : Edition::japanese;
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = env(name); value && *value) {
            locale = value;
            break;
        }
    }
    // LANGUAGE, a list separated by colons, counts unless the locale is the plain C one; its first
    // entry that has an edition wins.
    if (const char* value = env("LANGUAGE"); value && *value && !locale.empty() && locale != "C" && locale != "POSIX") {
        for (std::string_view list = value; !list.empty();) {
            const std::string_view entry = list.substr(0, list.find(':'));
            if (const auto found = edition_of(language_of(entry))) return *found;
            list.remove_prefix(std::min(list.size(), entry.size() + 1));
        }
    }
    if (is_c_locale(locale)) {
        if (explicit_language) *explicit_language = false;
        return Edition::japanese;
    }
    return language_of(locale) == "ja" ? Edition::japanese : Edition::english;
}

const char* edition_code(Edition edition) { return edition == Edition::english ? "en" : "ja"; }

bool Catalogue::load(const std::string& path) {
    *this = {};
    // Read with the system's own calls, so that why it failed is said in the program's words.
    platform::ReadingFile file(path);
    if (!file.is_open()) {
        m_error = std::strerror(file.error());
        return false;
    }
    constexpr std::size_t most = 16 << 20;
    auto bytes = std::make_shared<std::string>();
    if (file.kind() != platform::Kind::file)
        m_error = "not a file";
    else if (file.size() > most)
        m_error = "larger than a catalogue may be (16 MiB)";
    else {
        bytes->resize(file.size());
        std::size_t have = 0;
        while (have < bytes->size()) {
            const std::ptrdiff_t n = file.read(bytes->data() + have, bytes->size() - have);
            if (n <= 0) {
                m_error = n < 0 ? std::strerror(file.error()) : "cut short while it was read";
                break;
            }
            have += static_cast<std::size_t>(n);
        }
    }
    if (!m_error.empty()) return false;
    return take(std::move(bytes));
}

// The .mo format: a magic number (which also gives the byte order), the revision, the count of
// strings, the offsets of the table of originals and of translations; each table a length and an
// offset a string, each string ended by a NUL. A context stands before its original, ended by 0x04.
// The originals are sorted byte by byte. Nothing is copied but the file, and nothing is scanned but
// the tables: strings that overlap, each as long as the file, cost no more than short ones.
bool Catalogue::read(std::string_view bytes) { return take(std::make_shared<const std::string>(bytes)); }

bool Catalogue::take(std::shared_ptr<const std::string> copy) {
    *this = {};
    m_error = "not a catalogue of the GNU .mo format";
    const std::string_view bytes = *copy;
    if (bytes.size() < 20) return false;
    const std::uint32_t magic = word(bytes, 0, false);
    if (magic != 0x950412deU && magic != 0xde120495U) return false;
    const bool swapped = magic == 0xde120495U;
    if (word(bytes, 4, swapped) >> 16 != 0) return false;
    const std::uint64_t count = word(bytes, 8, swapped);
    const std::uint64_t originals = word(bytes, 12, swapped), translations = word(bytes, 16, swapped);
    if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size()) return false;
    std::vector<Entry> entries;
    entries.reserve(count);
    std::size_t size = 0;
    const auto string_at = [&](std::uint64_t table, std::uint64_t k, std::string_view& out) {
        const std::uint64_t length = word(bytes, table + k * 8, swapped), at = word(bytes, table + k * 8 + 4, swapped);
        if (at + length >= bytes.size() || bytes[at + length] != '\0') return false;
        out = bytes.substr(at, length);
        return true;
    };
    for (std::uint64_t k = 0; k < count; ++k) {
        Entry entry;
        if (!string_at(originals, k, entry.original) || !string_at(translations, k, entry.translation)) return false;
        // The translation of the header (the empty original) is not one.
        if (!entry.original.empty()) ++size;
        entries.push_back(entry);
    }
    m_bytes = std::move(copy);
    m_entries = std::move(entries);
    m_size = size;
    m_error.clear();
    return true;
}

std::optional<std::string_view> Catalogue::find(std::string_view context, std::string_view msgid) const {
    std::string key;
    key.reserve(context.size() + 1 + msgid.size());
    key.append(context).append(1, '\x04').append(msgid);
    // Each comparison reads no further than the key: an original with plural forms holds a NUL
    // after its text, and matches no key.
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), std::string_view(key),
                                        [](const Entry& e, std::string_view k) { return e.original < k; });
    if (found == m_entries.end() || found->original != key) return std::nullopt;
    // Plural forms are not used: the first translation only.
    const std::string_view translation = found->translation.substr(0, found->translation.find('\0'));
    if (translation.empty()) return std::nullopt;
    return translation;
}

void set_edition(Edition edition, Catalogue catalogue, std::string problem) {
    g_edition = edition;
    g_catalogue = std::move(catalogue);
    g_problem = std::move(problem);
}

Edition edition() { return g_edition; }

const Catalogue& catalogue() { return g_catalogue; }

const std::string& catalogue_problem() { return g_problem; }

std::string catalogue_path(const std::string& locale_folder, Edition edition) {
    return locale_folder + "/" + edition_code(edition) + "/LC_MESSAGES/nugaroll.mo";
}

Catalogue read_catalogue(const std::string& locale_folder, Edition edition, std::string& problem) {
    const std::string which =
        std::string("cannot read the ") + (edition == Edition::english ? "English" : "Japanese") + " catalogue";
    Catalogue catalogue;
    problem.clear();
    if (locale_folder.empty())
        problem = which + ": no folder of catalogues was found beside the program";
    else if (const std::string path = catalogue_path(locale_folder, edition); !catalogue.load(path))
        problem = which + " " + gui::path_utf8(path) + ": " + catalogue.error();
    return catalogue;
}

std::string shown(std::string_view context, const std::string& sjis) {
    if (g_edition == Edition::japanese) return sjis;
    const auto found = g_catalogue.find(context, gui::to_utf8(sjis));
    return found ? gui::sjis(*found) : sjis;
}

std::string catalogue_key(const std::vector<std::string>& sjis) {
    // The catalogue keys a line by its rows as the script writes them: without the two spaces the
    // game puts before each row after the one that holds a 「, and without empty rows at the end.
    std::vector<std::string_view> rows;
    bool bracket = false;
    for (std::string_view row : sjis) {
        if (bracket && row.starts_with("  ")) row.remove_prefix(2);
        bracket = bracket || row.find("\x81u") != std::string_view::npos;  // 「
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string msgid;
    for (std::size_t k = 0; k < rows.size(); ++k) msgid += (k > 0 ? "\n" : "") + gui::to_utf8(rows[k]);
    return msgid;
}

std::vector<std::string> shown_rows(std::string_view context, const std::vector<std::string>& sjis) {
    if (g_edition == Edition::japanese) return sjis;
    const auto found = g_catalogue.find(context, catalogue_key(sjis));
    if (!found) return sjis;
    std::vector<std::string> out;
    for (std::string_view rest = *found;;) {
        const std::size_t end = rest.find('\n');
        out.push_back(gui::sjis(rest.substr(0, end)));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return out;
}

std::string shown_sentence(std::string_view context, std::string_view sjis_form, const std::vector<std::string>& args) {
    const auto found = g_catalogue.size() > 0 ? g_catalogue.find(context, gui::to_utf8(sjis_form)) : std::nullopt;
    return fill(found ? gui::sjis(*found) : std::string(sjis_form), args);
}

std::string shown_paragraphs(std::string_view context, std::string_view text) {
    std::string out;
    for (std::string_view rest = text;;) {
        const std::size_t end = rest.find("\n\n");
        // A paragraph is keyed with its own line break at the end.
        const std::string_view paragraph = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        const auto found = g_catalogue.find(context, paragraph);
        out.append(found ? *found : paragraph);
        if (end == std::string_view::npos) break;
        out += '\n';
        rest.remove_prefix(end + 2);
    }
    return out;
}

std::string shown_message(const base::Message& message) {
    const std::string_view form = base::form_of(message.id);
    const bool words = message.id != base::MessageId::system && g_catalogue.size() > 0;
    const auto translation = words ? g_catalogue.find("error", gui::to_utf8(form)) : std::nullopt;
    return fill(translation ? gui::sjis(*translation) : std::string(form), message.args);
}

}  // namespace app

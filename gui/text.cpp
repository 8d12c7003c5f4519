// Shift-JIS text for drawing (conversion to and from UTF-8) and the fonts that draw it.
#include "gui/text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include "base/cp932.h"
#include "base/text.h"
#include "gui/error.h"
#include "platform/faces.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/memory.h"
#include "platform/program.h"

namespace gui {

namespace {

std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The length of the well-formed UTF-8 character that starts `text` and is not ASCII; 0 when
// there is none (a stray, overlong or unfinished sequence, a surrogate, beyond U+10FFFF).
std::size_t utf8_character(std::string_view text) {
    if (text.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = b(0);
    if (lead < 0xC2 || lead > 0xF4) return 0;
    const std::size_t n = utf8_length(lead);
    if (text.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    if ((lead == 0xE0 && b(1) < 0xA0) || (lead == 0xED && b(1) > 0x9F)) return 0;
    if ((lead == 0xF0 && b(1) < 0x90) || (lead == 0xF4 && b(1) > 0x8F)) return 0;
    return n;
}

void escape_byte(std::string& out, unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}

// The code point of one well-formed UTF-8 character.
char32_t code_point(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character.front());
    if (character.size() == 1) return lead;
    char32_t c = lead & (0x7F >> character.size());
    for (std::size_t i = 1; i < character.size(); ++i) c = c << 6 | (static_cast<unsigned char>(character[i]) & 0x3F);
    return c;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {  // code page 932 has nothing beyond U+FFFF
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Whether `text`, which starts with no whole UTF-8 character, is cut off at its end: a lead byte
// (C2 to FD, the old five- and six-byte forms included) followed only by fewer continuation bytes
// than it asks for. Such a tail is dropped, as a converter leaves an unfinished character unread;
// anything else is a bad character.
bool unfinished_utf8(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0xC2 || lead > 0xFD) return false;
    const std::size_t wanted = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
    if (text.size() >= wanted) return false;
    for (std::size_t i = 1; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return false;
    return true;
}

}  // namespace

std::string to_utf8(std::string_view sjis_text) {
    std::string out;
    out.reserve(sjis_text.size() * 3 / 2);
    for (std::size_t i = 0; i < sjis_text.size();) {
        const std::string_view rest = sjis_text.substr(i);
        const base::Cp932Character c = base::cp932_decode(rest);
        if (c.code_point == base::cp932_unfinished) break;  // a lead byte at the very end
        if (c.code_point != base::cp932_none) {
            append_utf8(out, c.code_point);
            i += c.length;
        } else if (const std::size_t n = rest.front() == path_mark ? utf8_character(rest.substr(1)) : 0) {
            out += rest.substr(1, n);
            i += n + 1;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string sjis(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::string_view rest = utf8.substr(i);
        const auto lead = static_cast<unsigned char>(rest.front());
        const std::size_t n = lead < 0x80 ? 1 : utf8_character(rest);
        if (n == 0 && unfinished_utf8(rest)) break;  // a character cut off at the very end
        char bytes[2];
        const int written = n == 0 ? -1 : base::cp932_encode(code_point(rest.substr(0, n)), bytes);
        if (written >= 0) {
            out.append(bytes, static_cast<std::size_t>(written));
            i += n;
        } else {
            out += '?';
            i += std::min(utf8_length(lead), rest.size());
        }
    }
    return out;
}

std::string path_text(std::string_view game_path) {
    const std::string system_path = platform::shown_path(std::string(game_path));
    const std::string_view path = system_path;
    std::string out;
    for (std::size_t i = 0; i < path.size();) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || c == 0x7F) {
            escape_byte(out, c);
            ++i;
        } else if (c < 0x80) {
            out += path[i++];
        } else if (const std::size_t n = utf8_character(path.substr(i))) {
            const std::string_view character = path.substr(i, n);
            // C1 controls are escaped as the C0 ones are; a character is given in Shift-JIS only
            // when it comes back the same (code page 932 reads U+301C and U+FF5E both as 0x8160).
            const bool control = n == 2 && c == 0xC2 && static_cast<unsigned char>(path[i + 1]) < 0xA0;
            const std::string converted = control ? std::string() : sjis(character);
            if (control) {
                for (std::size_t k = 0; k < n; ++k) escape_byte(out, static_cast<unsigned char>(path[i + k]));
            } else if (to_utf8(converted) == character) {
                out += converted;
            } else {
                out += path_mark;
                out += character;
            }
            i += n;
        } else {
            escape_byte(out, c);
            ++i;
        }
    }
    return out;
}

std::string path_utf8(std::string_view path) { return to_utf8(path_text(path)); }

void print_error(std::string_view sjis_text) {
    std::string line = platform::program_name();
    line += ": ";
    const std::string utf8 = to_utf8(sjis_text);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        line += utf8[i] == '\r' ? '\n' : utf8[i];
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Fonts --------------------------------------------------------------------------------------------

std::shared_ptr<Font> Font::open(const std::vector<std::string>& families, int pixel_height, Reading reading) {
    static std::map<std::tuple<std::vector<std::string>, int, Reading>, std::shared_ptr<Font>> cache;
    auto key = std::make_tuple(families, pixel_height, reading);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<Font> font(new Font(families, pixel_height, reading));
    cache.emplace(std::move(key), font);
    return font;
}

Font::Font(std::vector<std::string> families, int pixel_height, Reading reading)
    : m_families(std::move(families)), m_pixel_height(pixel_height), m_reading(reading) {}

Font::~Font() {
    if (m_font) TTF_CloseFont(m_font);
    if (m_mapped) platform::unmap_file({m_mapped, m_mapped_size});
}

_TTF_Font* Font::ttf() const {
    if (m_font) return m_font;
    if (!TTF_WasInit() && TTF_Init() != 0) throw FatalError(TTF_GetError());
    platform::FaceFile found;
    const platform::FaceLookup lookup = platform::find_japanese_face(m_families, found);
    if (lookup == platform::FaceLookup::no_configuration)
        throw FatalError(base::Message{base::MessageId::font_settings_unread});
    // Without a face the game can show none of its text, nor the error box: it cannot go on. The
    // message is plain ASCII, as the system's own box that reports it may have no Japanese face.
    if (lookup == platform::FaceLookup::none) throw FatalError(base::Message{base::MessageId::no_japanese_face});
    TTF_Font* ttf = nullptr;
    // A face the system handed over in memory is read from there, kept for as long as it is open.
    if (found.data) {
        if (found.data->size() <= static_cast<std::size_t>(INT_MAX))
            ttf = TTF_OpenFontIndexRW(SDL_RWFromConstMem(found.data->data(), static_cast<int>(found.data->size())), 1,
                                      m_pixel_height, found.index);
        if (!ttf) throw FatalError(base::Message{base::MessageId::font_not_opened, {path_text(found.file)}});
        m_data = std::move(found.data);
    }
    // Mapped read-only, as FreeType maps the files it opens itself. Read through stdio instead,
    // every glyph missing from SDL_ttf's small cache costs a seek and a read, and Japanese text has
    // more distinct glyphs than that cache holds. SDL's memory reader counts in int.
    const platform::MappedFile mapped =
        !ttf && m_reading == Reading::mapped ? platform::map_file(found.file, INT_MAX) : platform::MappedFile{};
    if (mapped.data) {
        ttf = TTF_OpenFontIndexRW(SDL_RWFromConstMem(mapped.data, static_cast<int>(mapped.size)), 1, m_pixel_height,
                                  found.index);
        if (ttf) {
            m_mapped = mapped.data;
            m_mapped_size = mapped.size;
        } else {
            platform::unmap_file(mapped);
        }
    }
    if (!ttf) ttf = TTF_OpenFontIndex(found.file.c_str(), m_pixel_height, found.index);
    if (!ttf) throw FatalError(base::Message{base::MessageId::font_not_opened, {path_text(found.file)}});
    m_font = ttf;
    m_file = std::move(found.file);
    // The same for the text's libraries, loaded and linked just now, and the lookup of the face.
    platform::give_back_file_pages();
    return m_font;
}

const std::string& Font::file() const {
    ttf();
    return m_file;
}

// Rows at most 1.25 em apart. The game's own faces set theirs 1 em apart; the system's UI faces
// that may stand in for them on Windows leave room for accents (Meiryo UI 1.5 em, Yu Gothic UI
// 1.34 em), and would push the message window's third row out of it.
int Font::line_skip() const { return std::min(TTF_FontLineSkip(ttf()), m_pixel_height * 5 / 4); }

int Font::width(std::string_view sjis_text) const {
    int w = 0, h = 0;
    if (sjis_text.empty() || TTF_SizeUTF8(ttf(), to_utf8(sjis_text).c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace gui

// Shift-JIS text for drawing (conversion to UTF-8) and the fonts that draw it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;

namespace gui {

// CP932 bytes to UTF-8, through the game's own table (base/cp932.h). An incomplete trailing
// double-byte character is dropped; an invalid byte becomes U+FFFD and is skipped, but for the path
// mark (below) before a UTF-8 character, which becomes that character. Never throws.
std::string to_utf8(std::string_view sjis);

// File names are the system's bytes, UTF-8 text, while messages are Shift-JIS. A path goes into a
// message through path_text, in the form the system shows (platform::shown_path): each character that code page 932 has
// is written in it; one that it lacks ("é", an emoji) is written as path_mark, a byte no Shift-JIS text holds, followed
// by the character's UTF-8 bytes, which to_utf8 turns back into the character; a byte that is not UTF-8, and a control
// character, is written as the text "\xNN". Shown, the path is the system's text with only its bad bytes escaped.
inline constexpr char path_mark = '\xFF';
std::string path_text(std::string_view path);
// A path for the terminal: UTF-8, escaped as in a message.
std::string path_utf8(std::string_view path);

// UTF-8 (a literal in our source) to CP932 bytes (base/cp932.h). Characters CP932 lacks, and bytes
// that are not UTF-8, become "?"; a character cut off at the end is dropped.
std::string sjis(std::string_view utf8);

// Writes a Shift-JIS text to the terminal (standard error) in UTF-8, after the program's name,
// each of its line breaks as one newline.
void print_error(std::string_view sjis_text);

// A face the system finds (platform/faces.h): the first of `families` that is installed and has Japanese
// glyphs, else any Japanese proportional face, else any Japanese face. One per (families, height),
// shared. The face is looked for when it is first used, not when it is asked for: reading the
// font configuration takes a good part of the program's start, and the title draws no text.
// A face that cannot be found or opened fails at that first use, and again at each later one,
// with a FatalError: the game can draw none of its text without it.
class Font {
public:
    // How the face's file is read.
    enum class Reading {
        // Each glyph from the file as it is first met, through a small cache: the least memory,
        // for a window that draws a few hundred characters a page.
        as_needed,
        // The whole file mapped into memory: no system call for each glyph, for measuring many
        // texts at once, at the cost of about a megabyte more resident.
        mapped,
    };
    static std::shared_ptr<Font> open(const std::vector<std::string>& families, int pixel_height,
                                      Reading reading = Reading::as_needed);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    _TTF_Font* ttf() const;
    // Whether the face has been found and opened already.
    bool ready() const { return m_font != nullptr; }
    const std::string& file() const;
    int pixel_height() const { return m_pixel_height; }
    const std::vector<std::string>& families() const { return m_families; }
    int line_skip() const;
    // The width in pixels of one line of Shift-JIS text, as drawn.
    int width(std::string_view sjis_text) const;

private:
    Font(std::vector<std::string> families, int pixel_height, Reading reading);
    std::vector<std::string> m_families;
    int m_pixel_height;
    Reading m_reading;
    mutable _TTF_Font* m_font = nullptr;
    mutable std::string m_file;
    // The face's file when it is read mapped, for as long as the face is open.
    mutable const void* m_mapped = nullptr;
    mutable std::size_t m_mapped_size = 0;
    // The face's bytes, where the system handed them over rather than a file.
    mutable std::shared_ptr<const std::string> m_data;
};

}  // namespace gui

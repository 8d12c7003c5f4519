// The line buffer: the loaded script as numbered byte lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class LineBuffer {
public:
    // The largest script text accepted, 1 MiB: the longest built-in script is under 1 KiB, and the
    // limit keeps a stray file dropped into text/ from taking the memory.
    static constexpr std::size_t max_text = 1 << 20;
    // A fetch gives at most this many bytes of a line.
    static constexpr std::size_t max_line = 4096;

    // Replaces the content. CR LF, a lone CR and a lone LF each end a line; the text ends at its
    // first NUL byte. A text over max_text (counted before the NUL) is refused with
    // "文字列の大きさがメモの制限を越えました" and the old content stays.
    void load(std::string_view text);

    // Entry `index` from 0: at most max_line bytes (longer lines are cut when loaded); empty past
    // the last line.
    std::string line(std::size_t index) const;
    std::size_t count() const { return m_lines.size(); }

private:
    std::vector<std::string> m_lines;
};

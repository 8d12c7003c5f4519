// The line buffer: the loaded script as numbered byte lines, held as one text with the place where
// each line starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // "文字列の大きさがメモの制限を越えました" and the old content stays; a text accepted lets
    // the old content go before its lines are found.
    void load(std::string_view text);
    // The same for `size` bytes at `text`, taken over instead of copied (a refused text is freed).
    void load(std::unique_ptr<char[]> text, std::size_t size);

    // Entry `index` from 0: at most max_line bytes (longer lines are cut); empty past the last
    // line. The view holds until the next load.
    std::string_view line(std::size_t index) const;
    std::size_t count() const { return m_starts.size(); }

private:
    std::unique_ptr<char[]> m_text;
    std::size_t m_size = 0;               // the text's bytes, up to its first NUL
    std::vector<std::uint32_t> m_starts;  // where each line starts in m_text
};

// The line buffer.
#include "script/linebuffer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "script/error.h"

namespace {

// The length of the text up to its first NUL byte; refuses one over the limit.
std::size_t accepted_size(const char* text, std::size_t size) {
    if (const void* nul = std::memchr(text, '\0', size))
        size = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    if (size > LineBuffer::max_text) throw script::Error({script::MessageId::text_too_large});
    return size;
}

bool is_break(char c) { return c == '\r' || c == '\n'; }

// Calls at(start) for the start of every line. A text that ends with a line break has no empty
// line after it.
template <class At>
void each_line_start(std::string_view text, At at) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_break(text[i])) continue;
        at(start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) at(start);
}

}  // namespace

void LineBuffer::load(std::string_view text) {
    const std::size_t size = accepted_size(text.data(), text.size());
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text.data(), size);
    load(std::move(copy), size);
}

void LineBuffer::load(std::unique_ptr<char[]> text, std::size_t size) {
    size = accepted_size(text.get(), size);
    // The old script goes first: the new one's line starts are the only memory still to be found.
    m_starts = std::vector<std::uint32_t>();
    m_text = std::move(text);
    m_size = size;
    const std::string_view whole(m_text.get(), m_size);
    std::size_t lines = 0;
    each_line_start(whole, [&](std::size_t) { ++lines; });
    m_starts.reserve(lines);
    // max_text fits 32 bits.
    each_line_start(whole, [&](std::size_t start) { m_starts.push_back(static_cast<std::uint32_t>(start)); });
}

std::string_view LineBuffer::line(std::size_t index) const {
    if (index >= m_starts.size()) return {};
    const std::size_t start = m_starts[index];
    const std::size_t next = index + 1 < m_starts.size() ? m_starts[index + 1] : m_size;
    // A line holds no break of its own: what it ends with is the one (CR, LF or CR LF) that ends it.
    std::string_view line(m_text.get() + start, next - start);
    while (!line.empty() && is_break(line.back())) line.remove_suffix(1);
    return line.substr(0, max_line);
}

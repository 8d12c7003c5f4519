// The line buffer.
#include "script/linebuffer.h"

#include <algorithm>

#include "script/error.h"

void LineBuffer::load(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.size() > max_text) throw script::Error(std::string(script::message::text_too_large));

    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, std::min(i - start, max_line)));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A text that ends with a line break has no empty line after it.
    if (start < text.size()) lines.emplace_back(text.substr(start, max_line));
    m_lines = std::move(lines);
}

std::string LineBuffer::line(std::size_t index) const {
    return index < m_lines.size() ? m_lines[index] : std::string();
}

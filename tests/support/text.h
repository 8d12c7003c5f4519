// Text as the tests take it apart.
#pragma once

#include <string_view>
#include <vector>

namespace test_support {

// The pieces of `text` between each `separator`: one piece more than separators, empty ones kept.
inline std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace test_support

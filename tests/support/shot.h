// A picture as tests read it back: rows of 8-bit RGB pixels, from the top.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace test_support {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

struct Shot {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Rgb at(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? Rgb{} : px[y * w + x]; }
    bool empty() const { return px.empty(); }
};

}  // namespace test_support

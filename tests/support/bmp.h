// Windows bitmap files made by tests: 24 bits a pixel, rows stored bottom-up, each pixel's colour
// given by a function of its column and its row counted from the top.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace test_support {

template <typename ColourAt>
void write_bmp24(const std::filesystem::path& path, int w, int h, ColourAt colour_at) {
    const int stride = (w * 3 + 3) & ~3;
    const auto image = static_cast<std::uint32_t>(stride * h);
    std::vector<std::uint8_t> data(54 + image, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, 54 + image);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    data[26] = 1;
    data[28] = 24;
    put32(34, image);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto c = colour_at(x, y);
            const std::size_t at = 54 + static_cast<std::size_t>((h - 1 - y) * stride + x * 3);
            data[at] = c.b;
            data[at + 1] = c.g;
            data[at + 2] = c.r;
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

}  // namespace test_support

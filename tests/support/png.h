// PNG files of pictures read back, for looking at what a failing test saw.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/shot.h"

namespace test_support {

// An uncompressed PNG (stored deflate blocks): enough for looking at a failing step.
inline void save_png(const std::filesystem::path& path, const Shot& s) {
    std::string raw;
    for (int y = 0; y < s.h; ++y) {
        // Each row starts with filter type 0, so its pixel bytes stand unfiltered: raw holds h *
        // (1 + 3 * w) bytes, 14 for a 2 × 2 picture.
        raw += '\0';
        for (int x = 0; x < s.w; ++x) {
            const Rgb c = s.at(x, y);
            raw += static_cast<char>(c.r);
            raw += static_cast<char>(c.g);
            raw += static_cast<char>(c.b);
        }
    }
    auto be32 = [](std::string& out, std::uint32_t v) {
        for (int i = 3; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
    };
    std::string z = "\x78\x01";
    std::size_t pos = 0;
    // A stored block's length has 16 bits, so 70000 bytes make a block of 65535 with flag 0 and a
    // last one of 4465 with flag 1. The test comes at the end so that a picture without rows still
    // gets its final block.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        z += static_cast<char>(pos + n == raw.size() ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 covers the bytes before they are packed, hence raw and not z, and goes most
    // significant byte first, unlike the block lengths.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, b << 16 | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    auto chunk = [&](const char* type, const std::string& data) {
        be32(png, static_cast<std::uint32_t>(data.size()));
        // The CRC covers the type and the data but not the length.
        const std::string body = type + data;
        std::uint32_t crc = 0xFFFFFFFF;
        for (unsigned char c : body) {
            crc ^= c;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        png += body;
        be32(png, ~crc);
    };
    std::string ihdr;
    be32(ihdr, static_cast<std::uint32_t>(s.w));
    be32(ihdr, static_cast<std::uint32_t>(s.h));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", "");
    std::ofstream(path, std::ios::binary) << png;
}

}  // namespace test_support

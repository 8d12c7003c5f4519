// The CP932 table against glibc's converter: every byte, every pair of bytes, every code point.
#include <gtest/gtest.h>

#include <string>

#include "base/cp932.h"
#include "base/text.h"
#include "tests/support/iconv.h"

namespace {

std::string utf32(char32_t c) {
    std::string s(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) s[i] = static_cast<char>(c >> (8 * i) & 0xFF);
    return s;
}

TEST(BaseCp932, LeadBytesAreTheOnesEveryLayerTests) {
    for (int b = 0; b < 256; ++b) {
        const char byte[] = {static_cast<char>(b), 'A'};
        EXPECT_EQ(base::cp932_decode({byte, 1}).code_point == base::cp932_unfinished,
                  base::is_lead(static_cast<unsigned char>(b)))
            << b;
    }
}

#if __has_include(<iconv.h>)

// Each byte and each pair decodes to what glibc gives: the same characters, no character where
// glibc rejects a byte (and goes on at the next), and nothing for a lead byte at the very end.
TEST(BaseCp932, DecodesEveryByteAndPairAsGlibcDoes) {
    const test_support::Iconv decode("UTF-32LE", "CP932");
    ASSERT_TRUE(decode.ok());
    const std::string rejected = utf32(0xFFFFFFFF);
    int differences = 0;
    for (int b = 0; b < 256; ++b) {
        for (int t = -1; t < 256; ++t) {
            std::string in(1, static_cast<char>(b));
            if (t >= 0) in += static_cast<char>(t);
            const std::string glibc = decode.convert(in, [&](std::string& out, std::string_view) {
                out += rejected;
                return std::size_t{1};
            });
            std::string ours;
            for (std::size_t i = 0; i < in.size();) {
                const base::Cp932Character c = base::cp932_decode(std::string_view(in).substr(i));
                if (c.code_point == base::cp932_unfinished) break;
                ours += c.code_point == base::cp932_none ? rejected : utf32(c.code_point);
                i += c.length;
            }
            if (ours != glibc && ++differences < 10) ADD_FAILURE() << "bytes " << b << " " << t;
        }
    }
    EXPECT_EQ(differences, 0);
}

// Each code point encodes to the bytes glibc writes, its choice where several decode to it; a code
// point glibc cannot write has no bytes, and one it drops is written as nothing.
TEST(BaseCp932, EncodesEveryCodePointAsGlibcDoes) {
    const test_support::Iconv encode("CP932", "UTF-32LE");
    ASSERT_TRUE(encode.ok());
    int differences = 0, written = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        bool took_all = false;
        const std::string glibc = encode.whole(utf32(c), took_all);
        char bytes[2];
        const int n = base::cp932_encode(c, bytes);
        if ((n >= 0) != took_all || (n >= 0 && std::string(bytes, static_cast<std::size_t>(n)) != glibc)) {
            if (++differences < 10) ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
        }
        written += n > 0;
    }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(written, 7000);  // the table is not empty: CP932 has some nine thousand characters
    char bytes[2];
    ASSERT_EQ(base::cp932_encode(0x2252, bytes), 2);  // ≒ is both 0x81E0 and 0x8790: glibc writes 0x81E0
    EXPECT_EQ(std::string(bytes, 2), "\x81\xE0");
}

#else

TEST(BaseCp932, DecodesEveryByteAndPairAsGlibcDoes) { GTEST_SKIP() << "no iconv here to compare with"; }

#endif

}  // namespace

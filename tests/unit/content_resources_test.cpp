// The built-in pictures and the icon in the formats their readers expect, and the
// character pictures in files/ as keyed Windows bitmaps that fit the character area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "content/resources.h"
#include "gui/bitmap.h"
#include "gui/resources.h"

namespace {

std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | b[at + 1] << 8; }

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// How many of the whole pages inside the bytes are in this process's memory (/proc/self/pagemap:
// bit 63 of each page's entry).
std::size_t pages_present(std::span<const std::uint8_t> b) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(b.data());
    const std::uintptr_t first = (begin + page - 1) / page, last = (begin + b.size()) / page;
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t present = 0;
    for (std::uintptr_t p = first; p < last; ++p) {
        std::uint64_t entry = 0;
        if (pread(fd, &entry, sizeof entry, static_cast<off_t>(p * sizeof entry)) == sizeof entry)
            present += entry >> 63;
    }
    close(fd);
    return present;
}

std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] << 8 | b[at + 1]; }

// The fields of a 40-byte BITMAPINFOHEADER starting at `at`.
struct InfoHeader {
    std::uint32_t size;
    std::int32_t width, height;
    std::uint32_t planes, bitcount, compression, image_size;
    std::int32_t xppm, yppm;
    std::uint32_t clr_used;
};

InfoHeader info_header(std::span<const std::uint8_t> b, std::size_t at) {
    return {le32(b, at),
            static_cast<std::int32_t>(le32(b, at + 4)),
            static_cast<std::int32_t>(le32(b, at + 8)),
            le16(b, at + 12),
            le16(b, at + 14),
            le32(b, at + 16),
            le32(b, at + 20),
            static_cast<std::int32_t>(le32(b, at + 24)),
            static_cast<std::int32_t>(le32(b, at + 28)),
            le32(b, at + 32)};
}

void expect_screen_dib(std::span<const std::uint8_t> b) {
    ASSERT_EQ(b.size(), 756040u);
    const InfoHeader h = info_header(b, 0);
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 600);
    EXPECT_EQ(h.height, 420);  // positive: rows stored bottom-up
    EXPECT_EQ(h.planes, 1u);
    EXPECT_EQ(h.bitcount, 24u);
    EXPECT_EQ(h.compression, 0u);  // BI_RGB
    EXPECT_EQ(h.image_size, 420u * 1800u);
    EXPECT_EQ(h.xppm, 2834);
    EXPECT_EQ(h.yppm, 2834);
    EXPECT_EQ(h.clr_used, 0u);
}

void expect_back_jpeg(std::span<const std::uint8_t> b) {
    ASSERT_GT(b.size(), 20u);
    EXPECT_EQ(be16(b, 0), 0xFFD8u);  // SOI
    // JFIF 1.02 APP0 first, pixel aspect 1:1.
    ASSERT_EQ(be16(b, 2), 0xFFE0u);
    EXPECT_EQ(std::string(b.begin() + 6, b.begin() + 11), std::string("JFIF\0", 5));
    EXPECT_EQ(b[11], 1);
    EXPECT_EQ(b[12], 2);
    EXPECT_EQ(b[13], 0);  // no density units
    EXPECT_EQ(be16(b, 14), be16(b, 16));
    // Walk the segments to the frame header: it must be baseline (SOF0), no other frame kind.
    std::size_t at = 2;
    bool found = false;
    while (at + 4 <= b.size() && !found) {
        ASSERT_EQ(b[at], 0xFF) << "segment marker expected at " << at;
        const std::uint8_t marker = b[at + 1];
        ASSERT_FALSE(marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            << "not a baseline frame: marker " << int(marker);
        ASSERT_NE(marker, 0xDA) << "scan before any frame header";
        const std::size_t length = be16(b, at + 2);
        if (marker == 0xC0) {
            ASSERT_GE(at + 2 + length, at + 19);
            ASSERT_LE(at + 2 + length, b.size());
            EXPECT_EQ(b[at + 4], 8);           // sample precision
            EXPECT_EQ(be16(b, at + 5), 420u);  // height
            EXPECT_EQ(be16(b, at + 7), 600u);  // width
            ASSERT_EQ(b[at + 9], 3);           // components
            EXPECT_EQ(b[at + 11], 0x22);       // luminance 2 x 2
            EXPECT_EQ(b[at + 14], 0x11);       // both chroma 1 x 1
            EXPECT_EQ(b[at + 17], 0x11);
            found = true;
        }
        at += 2 + length;
    }
    EXPECT_TRUE(found) << "no SOF0 frame header";
    EXPECT_EQ(be16(b, b.size() - 2), 0xFFD9u);  // EOI
}

void expect_icon_image(std::span<const std::uint8_t> b) {
    ASSERT_EQ(b.size(), 3752u);
    const InfoHeader h = info_header(b, 0);
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 48);
    EXPECT_EQ(h.height, 96);  // the colour rows and the AND mask
    EXPECT_EQ(h.planes, 1u);
    EXPECT_EQ(h.bitcount, 8u);
    EXPECT_EQ(h.compression, 0u);
    EXPECT_EQ(h.image_size, 2304u + 384u);
    EXPECT_TRUE(h.clr_used == 256u || h.clr_used == 0u);
    // 40 + 256 * 4 palette + 48 * 48 indexes, then the mask: all zero, nothing transparent.
    const auto mask = b.subspan(40 + 1024 + 2304);
    ASSERT_EQ(mask.size(), 384u);
    for (std::size_t i = 0; i < mask.size(); ++i) ASSERT_EQ(mask[i], 0) << "mask byte " << i;
}

TEST(ContentResources, BuiltInPicturesAndIconHaveTheirFormats) {
    gui::set_resources(content::builtin_resources());
    struct Case {
        const char* type;
        const char* name;
        void (*check)(std::span<const std::uint8_t>);
    };
    // Asked for in lower case, as the game asks.
    const Case cases[] = {
        {"bitmap", "title", expect_screen_dib},
        {"bitmap", "nuga", expect_screen_dib},
        {"jpeg", "back", expect_back_jpeg},
        {"icon", "mainicon", expect_icon_image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(gui::find_resource(c.type, c.name));
    }
    // The ending of the English edition.
    SCOPED_TRACE("nuga_en");
    expect_screen_dib(gui::find_resource("bitmap", "nuga_en"));
}

TEST(ContentResources, CharacterPicturesAreKeyedBitmapsThatFitTheCharacterArea) {
    for (int n = 1; n <= 8; ++n) {
        const std::string path = std::string(NUGAROLL_SOURCE_DIR) + "/files/ch00" + std::to_string(n) + ".bmp";
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "missing";
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        const std::span<const std::uint8_t> b(file);
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 2), b.size());
        const std::uint32_t offset = le32(b, 10);
        const InfoHeader h = info_header(b, 14);
        EXPECT_EQ(h.size, 40u);
        ASSERT_GT(h.width, 0);
        ASSERT_GT(h.height, 0);  // bottom-up: the first stored row is the bottom one
        EXPECT_LE(h.width, 185);
        EXPECT_LE(h.height, 306);
        ASSERT_EQ(h.bitcount, 24u);
        ASSERT_EQ(h.compression, 0u);
        const std::size_t stride = (static_cast<std::size_t>(h.width) * 3 + 3) / 4 * 4;
        ASSERT_LE(offset + stride * h.height, b.size());

        // The key colour is the bottom-left pixel: it fills the background around her,
        // and she is drawn in other colours.
        const auto key = b.subspan(offset, 3);
        std::size_t keyed = 0;
        for (std::int32_t y = 0; y < h.height; ++y)
            for (std::int32_t x = 0; x < h.width; ++x) {
                const auto px = b.subspan(offset + y * stride + x * 3, 3);
                keyed += std::equal(px.begin(), px.end(), key.begin());
            }
        const std::size_t total = static_cast<std::size_t>(h.width) * h.height;
        EXPECT_GT(keyed, total / 4);
        EXPECT_LT(keyed, total * 3 / 4);
    }
}

// Decoding a picture shipped in the program gives its pages back; they read the same when touched
// again. Bytes of a table in writable memory are never given back (that would zero them).
TEST(ContentResources, DecodedPicturesGiveTheirPagesBackAndReadTheSame) {
    gui::set_resources(content::builtin_resources());
    const auto title = gui::find_resource("bitmap", "title");
    const std::vector<std::uint8_t> copy(title.begin(), title.end());
    const std::size_t pages = pages_present(title);
    ASSERT_GT(pages, 100u);  // the copy above touched every one

    const gui::Bitmap first = gui::Bitmap::from_dib(title);
    EXPECT_EQ(pages_present(title), 0u);
    EXPECT_TRUE(std::equal(title.begin(), title.end(), copy.begin(), copy.end()));
    const gui::Bitmap again = gui::Bitmap::from_dib(title);
    for (int y = 0; y < first.height(); y += 7)
        for (int x = 0; x < first.width(); x += 7) ASSERT_EQ(again.pixel(x, y), first.pixel(x, y)) << x << "," << y;

    std::vector<std::uint8_t> writable(copy);
    const gui::Resource table[] = {{"BITMAP", "TITLE", writable.data(), writable.data() + writable.size()}};
    gui::set_resources(table);
    gui::release_resource_pages(writable);
    (void)gui::Bitmap::from_dib(gui::find_resource("bitmap", "title"));
    EXPECT_EQ(writable, copy);
    gui::set_resources(content::builtin_resources());
}

// The flags the system keeps for the mapping that holds an address, from /proc/self/smaps.
std::string mapping_flags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long begin = 0, end = 0;
        char dash = 0;
        if (std::sscanf(line.c_str(), "%lx%c%lx", &begin, &dash, &end) == 3 && dash == '-')
            inside = begin <= at && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return "";
}

// The system may bring in many pages of the program file at one touch of any of them, so that
// reading a script could bring back a picture beside it, decoded and given back long before.
// Handing the table over gives back the resource pages already in memory and asks the system to
// bring each in only when it is touched.
TEST(ContentResources, ResourcePagesComeInOnlyWhenTouched) {
    const auto& table = content::builtin_resources();
    const gui::Resource* nuga = nullptr;
    std::uint32_t sum = 0;
    for (const gui::Resource& r : table) {
        if (std::string_view(r.name) == "NUGA") nuga = &r;
    }
    ASSERT_NE(nuga, nullptr);
    const std::span<const std::uint8_t> bytes(nuga->begin, nuga->end);
    for (std::uint8_t b : bytes) sum += b;
    EXPECT_NE(sum, 0u);
    ASSERT_GT(pages_present(bytes), 100u);

    gui::set_resources(table);
    EXPECT_EQ(pages_present(bytes), 0u);
    const std::string flags = mapping_flags(bytes.data() + bytes.size() / 2);
    EXPECT_NE(flags.find(" rr"), std::string::npos) << flags;
}

}  // namespace

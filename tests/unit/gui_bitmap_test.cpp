// Pictures: bitmap files and resources through our checks and SDL's reader, JPEG data through
// libjpeg, and the errors each gives.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/bitmap.h"
#include "gui/error.h"
#include "gui/text.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A DIB: a 40-byte information header, the palette (0xRRGGBB entries) and the rows as stored
// (bottom row first unless the height is negative), each padded to four bytes.
struct Dib {
    int width = 1, height = 1, bits = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette;
    std::vector<Bytes> rows;  // for RLE data, one row holding the whole stream

    Bytes bytes() const {
        Bytes b;
        put32(b, 40);
        put32(b, static_cast<std::uint32_t>(width));
        put32(b, static_cast<std::uint32_t>(height));
        put16(b, 1);
        put16(b, static_cast<std::uint32_t>(bits));
        put32(b, compression);
        put32(b, 0);
        put32(b, 2835);
        put32(b, 2835);
        put32(b, static_cast<std::uint32_t>(palette.size()));
        put32(b, 0);
        for (std::uint32_t c : palette) put32(b, c);
        for (const Bytes& row : rows) {
            b.insert(b.end(), row.begin(), row.end());
            if (compression == 0) b.resize(b.size() + (4 - row.size() % 4) % 4);
        }
        return b;
    }

    // With the 14-byte file header in front.
    Bytes file() const {
        const Bytes dib = bytes();
        Bytes b{'B', 'M'};
        put32(b, static_cast<std::uint32_t>(14 + dib.size()));
        put32(b, 0);
        put32(b, static_cast<std::uint32_t>(14 + 40 + 4 * palette.size()));
        b.insert(b.end(), dib.begin(), dib.end());
        return b;
    }
};

// 3 × 2, 24 bits: top row red, green, blue; bottom row white, black, grey (stored first).
Dib rgb24() {
    Dib d;
    d.width = 3;
    d.height = 2;
    d.rows = {{0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0x80, 0x80}, {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0}};
    return d;
}

using gui::Color;

std::string message_of(const std::function<void()>& load) {
    try {
        load();
    } catch (const gui::Error& e) {
        return e.what();
    }
    return "(no error)";
}

const std::string invalid_bitmap = gui::sjis("ビットマップイメージが不正です");
const std::string read_error = gui::sjis("ストリームからの読み込みエラー");

TEST(GuiBitmap, ReadsTwentyFourBitRowsBottomUp) {
    const gui::Bitmap b = gui::Bitmap::from_bmp_bytes(rgb24().file());
    ASSERT_EQ(b.width(), 3);
    ASSERT_EQ(b.height(), 2);
    EXPECT_FALSE(b.monochrome());
    EXPECT_EQ(b.pixel(0, 0), (Color{255, 0, 0}));
    EXPECT_EQ(b.pixel(1, 0), (Color{0, 255, 0}));
    EXPECT_EQ(b.pixel(2, 0), (Color{0, 0, 255}));
    EXPECT_EQ(b.pixel(0, 1), (Color{255, 255, 255}));
    EXPECT_EQ(b.pixel(2, 1), (Color{128, 128, 128}));
    EXPECT_EQ(b.key_color(), (Color{255, 255, 255}));  // first column, last row

    Dib top_down = rgb24();
    top_down.height = -2;
    const gui::Bitmap t = gui::Bitmap::from_bmp_bytes(top_down.file());
    EXPECT_EQ(t.pixel(0, 0), (Color{255, 255, 255}));
    EXPECT_EQ(t.key_color(), (Color{255, 0, 0}));
}

// A picture replacing one of its size is decoded into the memory of the old one, but only when
// nothing else shares that memory and only once the new picture has passed every check.
TEST(GuiBitmap, ADibOfTheSameSizeIsDecodedIntoThePictureItReplaces) {
    Dib other = rgb24();
    std::reverse(other.rows.begin(), other.rows.end());  // the same picture upside down
    const Bytes next = other.bytes();
    auto expect_next = [](const gui::Bitmap& b) {
        EXPECT_EQ(b.pixel(0, 0), (Color{255, 255, 255}));
        EXPECT_EQ(b.pixel(2, 1), (Color{0, 0, 255}));
    };
    auto expect_first = [](const gui::Bitmap& b) {
        EXPECT_EQ(b.pixel(0, 0), (Color{255, 0, 0}));
        EXPECT_EQ(b.pixel(2, 1), (Color{128, 128, 128}));
    };

    gui::Bitmap alone = gui::Bitmap::from_dib(rgb24().bytes());
    SDL_Surface* memory = alone.surface();
    const gui::Bitmap replaced = gui::Bitmap::from_dib(next, &alone);
    EXPECT_EQ(replaced.surface(), memory);
    expect_next(replaced);

    gui::Bitmap shared = gui::Bitmap::from_dib(rgb24().bytes());
    const gui::Bitmap copy = shared;
    const gui::Bitmap beside = gui::Bitmap::from_dib(next, &shared);
    EXPECT_NE(beside.surface(), copy.surface());
    expect_next(beside);
    expect_first(copy);

    Dib one_pixel;
    one_pixel.rows = {{1, 2, 3}};
    gui::Bitmap smaller = gui::Bitmap::from_dib(one_pixel.bytes());
    const gui::Bitmap resized = gui::Bitmap::from_dib(next, &smaller);
    EXPECT_EQ(resized.width(), 3);
    EXPECT_EQ(smaller.width(), 1);

    gui::Bitmap kept = gui::Bitmap::from_dib(rgb24().bytes());
    Bytes short_rows = next;
    short_rows.resize(short_rows.size() - 1);
    EXPECT_EQ(message_of([&] { gui::Bitmap::from_dib(short_rows, &kept); }), read_error);
    expect_first(kept);
}

TEST(GuiBitmap, ReadsPaletteBitmaps) {
    Dib d;
    d.width = 3;
    d.height = 2;
    d.bits = 8;
    d.palette = {0x102030, 0x405060, 0xA0B0C0};
    d.rows = {{2, 1, 0}, {0, 0, 1}};
    const gui::Bitmap b = gui::Bitmap::from_bmp_bytes(d.file());
    EXPECT_EQ(b.pixel(0, 0), (Color{0x10, 0x20, 0x30}));
    EXPECT_EQ(b.pixel(2, 0), (Color{0x40, 0x50, 0x60}));
    EXPECT_EQ(b.pixel(0, 1), (Color{0xA0, 0xB0, 0xC0}));
    EXPECT_FALSE(b.monochrome());

    // A resource has no file header; the palette must still be found in front of the pixels.
    const gui::Bitmap r = gui::Bitmap::from_dib(d.bytes());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(r.pixel(x, y), b.pixel(x, y)) << x << "," << y;
}

TEST(GuiBitmap, OneBitBitmapIsMonochrome) {
    Dib d;
    d.width = 10;
    d.height = 2;
    d.bits = 1;
    d.palette = {0x000000, 0xFFFFFF};
    d.rows = {{0b1010'0000, 0b0100'0000}, {0b1111'1111, 0b1100'0000}};
    const gui::Bitmap b = gui::Bitmap::from_bmp_bytes(d.file());
    EXPECT_TRUE(b.monochrome());
    EXPECT_EQ(b.pixel(0, 1), (Color{255, 255, 255}));
    EXPECT_EQ(b.pixel(1, 1), (Color{0, 0, 0}));
    EXPECT_EQ(b.pixel(9, 1), (Color{255, 255, 255}));
    EXPECT_EQ(b.pixel(8, 1), (Color{0, 0, 0}));
    EXPECT_EQ(b.pixel(9, 0), (Color{255, 255, 255}));
}

TEST(GuiBitmap, ReadsBitFieldsAndIconColourRows) {
    Dib d;
    d.width = 2;
    d.height = 1;
    d.bits = 16;
    d.compression = 3;
    // The three masks follow a 40-byte header; Dib counts them like palette entries.
    d.palette = {0xF800, 0x07E0, 0x001F};
    d.rows = {{0x00, 0xF8, 0x1F, 0x00}};  // pure red, pure blue in 5-6-5
    const gui::Bitmap b = gui::Bitmap::from_bmp_bytes(d.file());
    EXPECT_EQ(b.pixel(0, 0), (Color{255, 0, 0}));
    EXPECT_EQ(b.pixel(1, 0), (Color{0, 0, 255}));

    // An icon image: the header's height counts the colour rows and the mask rows after them.
    Dib icon = rgb24();
    icon.height = 4;
    icon.rows.push_back({0xFF, 0, 0, 0});  // mask rows, 1 bit each, read as colour if misread
    icon.rows.push_back({0xFF, 0, 0, 0});
    const gui::Bitmap i = gui::Bitmap::from_icon_dib(icon.bytes());
    ASSERT_EQ(i.height(), 2);
    ASSERT_EQ(i.width(), 3);
    EXPECT_EQ(i.pixel(0, 0), (Color{255, 0, 0}));
    EXPECT_EQ(i.pixel(2, 1), (Color{128, 128, 128}));
}

TEST(GuiBitmap, PaletteIndexesBeyondThePaletteDoNotCrash) {
    Dib plain;
    plain.width = 2;
    plain.height = 1;
    plain.bits = 8;
    plain.palette = {0x000000, 0x00FF00};
    plain.rows = {{7, 1}};
    EXPECT_EQ(message_of([&] { gui::Bitmap::from_bmp_bytes(plain.file()); }), invalid_bitmap);

    // Run-length data: a run of two pixels of index 9, end of line, then two of index 0, end.
    Dib rle;
    rle.width = 2;
    rle.height = 2;
    rle.bits = 8;
    rle.compression = 1;
    rle.palette = {0x000000, 0x00FF00};
    rle.rows = {{2, 9, 0, 0, 2, 0, 0, 1}};
    const gui::Bitmap b = gui::Bitmap::from_bmp_bytes(rle.file());
    EXPECT_EQ(b.pixel(0, 1), (Color{0, 255, 0}));  // taken as the last entry
    EXPECT_EQ(b.pixel(1, 0), (Color{0, 0, 0}));
}

// RLE4: a run alternates the two nibbles of its byte and goes on past the end of its row into
// the row's padding; pixels given one by one follow; a nibble beyond the palette takes the last
// entry.
TEST(GuiBitmap, ReadsFourBitRuns) {
    Dib rle;
    rle.width = 5;
    rle.height = 2;
    rle.bits = 4;
    rle.compression = 2;
    rle.palette = {0x000000, 0x00FF00, 0x0000FF};
    // Bottom row: seven pixels of 1, F, 1, F, …; end of line. Top row: three pixels given one by
    // one (2, 1, 0), a run of two from 0x12; end of picture.
    rle.rows = {{7, 0x1F, 0, 0, 0, 3, 0x21, 0x00, 2, 0x12, 0, 1}};
    const gui::Bitmap b = gui::Bitmap::from_bmp_bytes(rle.file());
    const Color black{0, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    const Color bottom[] = {green, blue, green, blue, green};
    const Color top[] = {blue, green, black, green, blue};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(b.pixel(x, 1), bottom[x]) << "bottom row, x " << x;
        EXPECT_EQ(b.pixel(x, 0), top[x]) << "top row, x " << x;
    }
}

TEST(GuiBitmap, RefusesBrokenDataWithItsMessage) {
    struct Case {
        const char* what;
        Bytes data;
        const std::string& message;
    };
    const Bytes good = rgb24().file();
    auto with = [&](std::size_t at, std::uint32_t v, int size = 4) {
        Bytes b = good;
        for (int i = 0; i < size; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    Dib two_bit = rgb24();
    two_bit.bits = 2;
    two_bit.palette = {0, 0, 0, 0};
    Dib short_palette;
    short_palette.bits = 8;
    short_palette.palette = {0, 0};
    Bytes cut_palette = short_palette.file();
    Dib long_runs;  // a pixel needs at most four bytes, a row two more for its end, and the end mark two
    long_runs.bits = 8;
    long_runs.compression = 1;
    long_runs.palette = {0, 0};
    long_runs.rows = {{0, 0, 0, 0, 0, 0, 1, 0, 0, 1}};
    set32(cut_palette, 14 + 32, 200);  // says 200 entries: past the end of the data

    const Case cases[] = {
        {"text",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!'},
         invalid_bitmap},
        {"empty", {}, invalid_bitmap},
        {"signature only", {'B', 'M'}, read_error},
        {"file header only", Bytes(good.begin(), good.begin() + 14), read_error},
        {"half an information header", Bytes(good.begin(), good.begin() + 30), read_error},
        {"pixels cut short", Bytes(good.begin(), good.end() - 1), read_error},
        {"pixel offset past the end", with(10, 60), read_error},
        {"palette cut short", cut_palette, read_error},
        {"header size 20", with(14, 20), invalid_bitmap},
        {"header size 64", with(14, 64), invalid_bitmap},
        {"width 0", with(18, 0), invalid_bitmap},
        {"width -3", with(18, static_cast<std::uint32_t>(-3)), invalid_bitmap},
        {"width 32769", with(18, 32769), invalid_bitmap},
        {"height 0", with(22, 0), invalid_bitmap},
        {"height -32769", with(22, static_cast<std::uint32_t>(-32769)), invalid_bitmap},
        {"two planes", with(26, 2, 2), invalid_bitmap},
        {"2 bits per pixel", two_bit.file(), invalid_bitmap},
        {"run-length 8 on 24 bits", with(30, 1), invalid_bitmap},
        {"bit fields on 24 bits", with(30, 3), invalid_bitmap},
        {"compression 4 (JPEG)", with(30, 4), invalid_bitmap},
        {"run-length data longer than the picture can need", long_runs.file(), invalid_bitmap},
    };
    for (const Case& c : cases)
        EXPECT_EQ(message_of([&] { gui::Bitmap::from_bmp_bytes(c.data); }), c.message) << c.what;

    EXPECT_EQ(message_of([&] { gui::Bitmap::from_dib(Bytes(good.begin() + 14, good.begin() + 40)); }), read_error);
}

// The largest pictures allowed are 640 × 480 pixels, each side at most 32768: a few bytes of
// run-length data claim any size, and a line may name hundreds of pictures.
TEST(GuiBitmap, RefusesPicturesOverTheSizeLimit) {
    struct Case {
        int width, height;
        bool loads;
    };
    const Case cases[] = {
        {640, 480, true},   {480, 640, true},    {641, 480, false}, {640, -481, false},
        {32768, 9, true},   {32769, 1, false},   {1, 32768, true},  {1, -32769, false},
        {32768, 10, false}, {4096, 4096, false}, {600, 420, true},
    };
    for (const Case& c : cases) {
        Dib rle;
        rle.width = c.width;
        rle.height = c.height;
        rle.bits = 8;
        rle.compression = 1;
        rle.palette = {0x000000, 0x00FF00};
        rle.rows = {{0, 1}};  // the end mark alone: every pixel keeps the first colour
        if (c.height < 0) {   // run-length rows are always stored bottom-up: try plain 8-bit rows
            rle.compression = 0;
            rle.rows.assign(static_cast<std::size_t>(-c.height), Bytes(static_cast<std::size_t>(c.width)));
        }
        const std::string message = message_of([&] {
            const gui::Bitmap b = gui::Bitmap::from_bmp_bytes(rle.file());
            EXPECT_EQ(b.width(), c.width);
            EXPECT_EQ(b.height(), c.height < 0 ? -c.height : c.height);
        });
        EXPECT_EQ(message, c.loads ? "(no error)" : invalid_bitmap) << c.width << " x " << c.height;
    }
}

// Run-length data is placed exactly as SDL's own reader places it, runs past the end of a row
// and outside the picture included; only the time spent outside the picture differs.
TEST(GuiBitmap, PlacesRunLengthDataAsSdlDoes) {
    struct Case {
        const char* what;
        int width, height, bits;
        Bytes stream;
    };
    const Bytes runs_past_the_top = [] {
        Bytes b{0, 0, 0, 0, 0, 0, 0, 0};  // four rows up: past the top of a three-row picture
        for (int i = 0; i < 8; ++i) b.insert(b.end(), {255, static_cast<std::uint8_t>(i % 4)});
        b.insert(b.end(), {0, 1});
        return b;
    }();
    const Case cases[] = {
        {"runs and ends of line", 5, 3, 8, {3, 1, 2, 2, 0, 0, 5, 3, 0, 0, 1, 1, 0, 1}},
        {"a run past the end of its row", 5, 3, 8, {0, 0, 12, 2, 0, 1}},
        {"a run past the last pixel", 5, 3, 8, {0, 0, 0, 0, 200, 3, 0, 1}},
        {"skips right and up", 7, 4, 8, {0, 2, 3, 1, 2, 2, 0, 2, 9, 1, 4, 3, 0, 1}},
        {"a skip past the top, then runs that come back down", 4, 2, 8, {0, 2, 0, 5, 255, 1, 255, 2, 0, 1}},
        {"pixels one by one, odd and even counts", 6, 2, 8, {0, 3, 1, 2, 3, 0, 0, 0, 0, 4, 3, 2, 1, 0, 0, 1}},
        {"runs beyond the top that reach back in", 40, 3, 8, runs_past_the_top},
        {"four-bit runs", 7, 2, 4, {5, 0x12, 0, 0, 3, 0x30, 4, 0x21, 0, 1}},
        {"four-bit runs cut at the first pixel", 5, 2, 4, {0, 2, 0, 3, 255, 0x12, 0, 1}},
        {"four-bit pixels one by one", 9, 1, 4, {0, 5, 0x12, 0x30, 0x20, 0, 0, 3, 0x21, 0x30, 0, 1}},
    };
    for (const Case& c : cases) {
        Dib d;
        d.width = c.width;
        d.height = c.height;
        d.bits = c.bits;
        d.compression = c.bits == 8 ? 1 : 2;
        d.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
        d.rows = {c.stream};
        const Bytes file = d.file();
        SDL_Surface* sdl = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
        ASSERT_NE(sdl, nullptr) << c.what << ": " << SDL_GetError();
        gui::Bitmap ours;
        EXPECT_EQ(message_of([&] { ours = gui::Bitmap::from_bmp_bytes(file); }), "(no error)") << c.what;
        ASSERT_EQ(ours.width(), sdl->w) << c.what;
        ASSERT_EQ(ours.height(), sdl->h) << c.what;
        int differ = 0;
        for (int y = 0; y < sdl->h; ++y)
            for (int x = 0; x < sdl->w; ++x) {
                const SDL_Color s =
                    sdl->format->palette->colors[static_cast<std::uint8_t*>(sdl->pixels)[y * sdl->pitch + x]];
                differ += ours.pixel(x, y) != Color{s.r, s.g, s.b};
            }
        EXPECT_EQ(differ, 0) << c.what;
        SDL_FreeSurface(sdl);

        // Without its end mark the data is refused, as SDL refuses it.
        d.rows[0].resize(d.rows[0].size() - 2);
        EXPECT_EQ(message_of([&] { gui::Bitmap::from_bmp_bytes(d.file()); }), invalid_bitmap) << c.what;
    }
}

// Files are read relative to a fresh working directory, as the game reads its "files" folder.
class GuiBitmapFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = fs::current_path();
        m_dir = fs::temp_directory_path() / ("gui_bitmap_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "files" / "folder.bmp");
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }
    static void write(const std::string& path, const Bytes& data) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    std::string cannot_open(const std::string& relative, const char* reason) const {
        return gui::sjis("ファイル \"") + (m_dir / relative).string() + gui::sjis("\" は開けません。") + reason;
    }

    fs::path m_old, m_dir;
};

TEST_F(GuiBitmapFile, LoadsByExtensionInAnyCase) {
    write("files/ch001.bmp", rgb24().file());
    write("files/ch002.BmP", rgb24().file());
    EXPECT_EQ(gui::Bitmap::load_file("files/ch001.bmp").pixel(1, 0), (Color{0, 255, 0}));
    EXPECT_EQ(gui::Bitmap::load_file("files/ch002.BmP").width(), 3);
    EXPECT_EQ(gui::Bitmap::from_bmp_file("files/ch001.bmp").height(), 2);
}

TEST_F(GuiBitmapFile, ReportsFilesItCannotUse) {
    write("files/ch003.bmp", Bytes{'B', 'M', 0, 0});
    write("files/picture.png", rgb24().file());
    write("files/noext", rgb24().file());
    struct Case {
        const char* path;
        std::string message;
    };
    const Case cases[] = {
        {"files/missing.bmp", cannot_open("files/missing.bmp", "No such file or directory")},
        {"files/../files/missing.bmp", cannot_open("files/missing.bmp", "No such file or directory")},
        {"./files//./missing.bmp", cannot_open("files/missing.bmp", "No such file or directory")},
        {"files/folder.bmp", cannot_open("files/folder.bmp", "Is a directory")},
        {"files/ch003.bmp", read_error},
        {"files/picture.png", gui::sjis("拡張子 .png の画像形式は処理できません")},
        {"files/noext", gui::sjis("拡張子 . の画像形式は処理できません")},
        {"files/ch001.bmp.jpg", gui::sjis("拡張子 .jpg の画像形式は処理できません")},  // checked before opening
    };
    for (const Case& c : cases) EXPECT_EQ(message_of([&] { gui::Bitmap::load_file(c.path); }), c.message) << c.path;
}

// A file far larger than any bitmap (sparse, so it costs no disk) is read only as far as a
// bitmap could reach, and fails as a bitmap, not for want of memory.
TEST_F(GuiBitmapFile, AHugeFileIsReadOnlyAsFarAsABitmapCanReach) {
    Bytes header = rgb24().file();
    write("files/huge.bmp", header);
    fs::resize_file("files/huge.bmp", std::uintmax_t{16} << 30);
    EXPECT_EQ(gui::Bitmap::load_file("files/huge.bmp").width(), 3);
    write("files/zeros.bmp", Bytes{'B', 'M'});
    fs::resize_file("files/zeros.bmp", std::uintmax_t{16} << 30);
    EXPECT_EQ(message_of([] { gui::Bitmap::load_file("files/zeros.bmp"); }),
              gui::sjis("ビットマップイメージが不正です"));
}

// A bitmap with the 12-byte core header of OS/2, whose sizes are unsigned 16-bit numbers and
// whose palette entries take three bytes.
Bytes core_bitmap(std::uint32_t width, std::uint32_t height, int bits, std::size_t pixel_bytes) {
    const std::size_t palette = bits <= 8 ? 3u << bits : 0;
    Bytes b{'B', 'M'};
    put32(b, static_cast<std::uint32_t>(14 + 12 + palette + pixel_bytes));
    put32(b, 0);
    put32(b, static_cast<std::uint32_t>(14 + 12 + palette));
    put32(b, 12);
    put16(b, width);
    put16(b, height);
    put16(b, 1);
    put16(b, static_cast<std::uint32_t>(bits));
    for (std::size_t i = 0; i < palette; ++i) b.push_back(i % 3 == 0 && i >= 3 ? 0xFF : 0);  // black, blue, ...
    b.resize(b.size() + pixel_bytes, 0x00);
    std::fill_n(b.end() - static_cast<std::ptrdiff_t>(pixel_bytes), std::min<std::size_t>(pixel_bytes, 3), 0xFF);
    return b;
}

long peak_memory_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The core header's sizes are read as SDL reads them, so that the size limit holds for SDL too: a
// height of 0xFFFF is 65535 rows, never one row top-down.
TEST_F(GuiBitmapFile, ReadsOs2CoreHeadersAsSdlDoes) {
    struct Case {
        const char* what;
        Bytes data;
        std::string message;  // empty: a picture of the size given
        int width = 0, height = 0;
        Color bottom_left{};  // the first pixel stored: the rows go bottom-up
    };
    const Color white{255, 255, 255}, blue{0, 0, 255};
    const Case cases[] = {
        {"32767 x 0xFFFF, 1 bit, 4 KiB", core_bitmap(32767, 0xFFFF, 1, 4096), invalid_bitmap},
        {"1 x 0xFFFE, 24 bits, two rows", core_bitmap(1, 0xFFFE, 24, 2 * 4), invalid_bitmap},
        {"1 x 0x8000, 24 bits", core_bitmap(1, 0x8000, 24, 0x8000 * 4), "", 1, 32768, white},
        {"1 x 0x8000, 24 bits, one row short", core_bitmap(1, 0x8000, 24, 0x7FFF * 4), read_error},
        {"0x8000 x 1, 1 bit", core_bitmap(0x8000, 1, 1, 4096), "", 32768, 1, blue},
        {"0x8001 x 1, 1 bit", core_bitmap(0x8001, 1, 1, 4100), invalid_bitmap},
        {"0xFFFF x 1, 24 bits", core_bitmap(0xFFFF, 1, 24, 0x30000), invalid_bitmap},
        {"3 x 2, 24 bits", core_bitmap(3, 2, 24, 2 * 12), "", 3, 2, white},
        {"5 x 3, 4 bits", core_bitmap(5, 3, 4, 3 * 4), "", 5, 3, blue},
    };
    const long before = peak_memory_kib();
    for (const Case& c : cases) {
        write("files/os2.bmp", c.data);
        const std::string message = message_of([&] {
            const gui::Bitmap b = gui::Bitmap::load_file("files/os2.bmp");
            EXPECT_EQ(b.width(), c.width) << c.what;
            EXPECT_EQ(b.height(), c.height) << c.what;
            EXPECT_EQ(b.key_color(), c.bottom_left) << c.what;
        });
        EXPECT_EQ(message, c.message.empty() ? "(no error)" : c.message) << c.what;
    }
    // Misread, the first file has SDL make and clear a picture of 2 GiB before it fails.
    EXPECT_LT(peak_memory_kib() - before, 64 * 1024);
}

// Bytes the process has read through system calls so far.
std::uint64_t bytes_read() {
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        std::uint64_t value = 0;
        io >> value;
        if (key == "rchar:") return value;
    }
    return 0;
}

// The headers are read and checked first, then no more than the picture they describe needs.
TEST_F(GuiBitmapFile, ReadsNoMoreThanThePictureNeeds) {
    const std::uintmax_t huge = std::uintmax_t{16} << 30;
    Dib full;  // the largest plain picture allowed: 640 x 480, 24 bits, 900 KiB of rows
    full.width = 640;
    full.height = 480;
    const Bytes full_file = full.file();
    const Bytes full_header(full_file.begin(), full_file.begin() + 54);
    Dib rle;
    rle.width = 4;
    rle.height = 2;
    rle.bits = 8;
    rle.compression = 1;
    rle.palette = {0x000000, 0xFF0000};
    rle.rows = {{4, 1, 0}};  // a run, then zeros with no end mark: the data runs on
    struct Case {
        const char* what;
        std::function<void(const char*)> make;
        std::string message;
        std::uint64_t most;  // bytes the load may read
    };
    const Case cases[] = {
        {"a link to /dev/zero", [](const char* p) { fs::create_symlink("/dev/zero", p); }, invalid_bitmap, 4096},
        {"a link to /dev/urandom", [](const char* p) { fs::create_symlink("/dev/urandom", p); }, invalid_bitmap, 4096},
        {"a named pipe", [](const char* p) { ASSERT_EQ(::mkfifo(p, 0644), 0); }, invalid_bitmap, 4096},
        {"3 x 2 pixels, then 16 GiB",
         [&](const char* p) {
             write(p, rgb24().file());
             fs::resize_file(p, huge);
         },
         "", 4096},
        {"640 x 480 pixels of 24 bits in 16 GiB",
         [&](const char* p) {
             write(p, full_header);
             fs::resize_file(p, huge);
         },
         "", 54 + 640 * 480 * 3 + 4096},
        {"4 x 2 run-length pixels without an end, in 16 GiB",
         [&](const char* p) {
             write(p, rle.file());
             fs::resize_file(p, huge);
         },
         invalid_bitmap, 4096},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "files/read" + std::to_string(++n) + ".bmp";
        c.make(path.c_str());
        const std::uint64_t before = bytes_read();
        const std::string message = message_of([&] { (void)gui::Bitmap::load_file(path); });
        const std::uint64_t read = bytes_read() - before;
        EXPECT_EQ(message, c.message.empty() ? "(no error)" : c.message) << c.what;
        EXPECT_LE(read, c.most) << c.what;
    }
}

Bytes read_fixture(const char* name) {
    std::ifstream in(std::string(NUGAROLL_SOURCE_DIR) + "/tests/data/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(GuiJpeg, DecodesAtFullScale) {
    const Bytes data = read_fixture("gui_red_blue_16x8.jpg");
    ASSERT_FALSE(data.empty());
    const gui::Bitmap b = gui::Bitmap::from_jpeg(data);
    ASSERT_EQ(b.width(), 16);
    ASSERT_EQ(b.height(), 8);
    const Color left = b.pixel(2, 4), right = b.pixel(13, 4);
    EXPECT_GT(left.r, 240);
    EXPECT_LT(left.b, 16);
    EXPECT_GT(right.b, 240);
    EXPECT_LT(right.r, 16);

    // A file cut inside its compressed data only warns: the picture keeps its size.
    const std::uint8_t sos[] = {0xFF, 0xDA};
    const auto scan = std::search(data.begin(), data.end(), std::begin(sos), std::end(sos));
    ASSERT_LT(scan + 16, data.end());
    const gui::Bitmap cut = gui::Bitmap::from_jpeg(Bytes(data.begin(), scan + 16));
    EXPECT_EQ(cut.width(), 16);
    EXPECT_EQ(cut.height(), 8);

    // The library is in memory only while it decodes, after a failure as after a picture.
    (void)message_of([] { gui::Bitmap::from_jpeg(Bytes{0xFF, 0xD8}); });
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) EXPECT_EQ(line.find("libjpeg"), std::string::npos) << line;
}

TEST(GuiJpeg, ReportsTheLibraryErrorNumber) {
    const Bytes garbage{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_EQ(message_of([&] { gui::Bitmap::from_jpeg(garbage); }), gui::sjis("JPEG エラー #53"));
    EXPECT_EQ(message_of([&] { gui::Bitmap::from_jpeg({}); }), gui::sjis("JPEG エラー #42"));
    const Bytes soi_only{0xFF, 0xD8};
    EXPECT_NE(message_of([&] { gui::Bitmap::from_jpeg(soi_only); }).find(gui::sjis("JPEG エラー #")),
              std::string::npos);
}

}  // namespace

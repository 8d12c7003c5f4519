// Picture files at the worst a line can hand the reader: 64 KiB each, at the largest size allowed,
// read from disk and decoded. A line may name about 800 pictures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/bitmap.h"
#include "gui/error.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t file_size = 65536;
constexpr int width = 640, height = 480;
constexpr int pictures_on_a_line = 800;

void put(Bytes& b, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A file header and a 40-byte information header, then `colours` grey palette entries.
Bytes headers(int bits, int compression, int colours, std::size_t pixel_bytes) {
    Bytes b{'B', 'M'};
    const std::uint32_t offset = 14 + 40 + 4 * colours;
    put(b, static_cast<std::uint32_t>(offset + pixel_bytes), 4);
    put(b, 0, 4);
    put(b, offset, 4);
    for (std::uint32_t v : {40u, std::uint32_t{width}, std::uint32_t{height}}) put(b, v, 4);
    put(b, 1, 2);
    put(b, static_cast<std::uint32_t>(bits), 2);
    for (std::uint32_t v : {std::uint32_t(compression), 0u, 0u, 0u, std::uint32_t(colours), 0u}) put(b, v, 4);
    for (int i = 0; i < colours; ++i) put(b, 0x010101u * static_cast<std::uint32_t>(i), 4);
    return b;
}

// Runs of 255 pixels, all in the bottom row and past it: nothing drawn, all walked.
Bytes runs_outside(std::uint8_t value) {
    Bytes b = headers(8, 1, 256, 0);
    while (b.size() + 4 <= file_size) b.insert(b.end(), {255, value});
    b.insert(b.end(), {0, 1});
    return b;
}

// Four-bit runs from the top row that cover the whole picture again and again.
Bytes runs_over_the_picture(std::uint8_t value) {
    Bytes b = headers(4, 2, 16, 0);
    for (int row = 1; row < height; ++row) b.insert(b.end(), {0, 0});
    while (b.size() + 8 <= file_size) {
        for (int covered = 0; covered < width * height && b.size() + 8 <= file_size; covered += 255)
            b.insert(b.end(), {255, value});
        b.insert(b.end(), {0, 0});
        for (int skipped = 0; skipped < width && b.size() + 8 <= file_size; skipped += 255)
            b.insert(b.end(), {255, static_cast<std::uint8_t>(~value)});
    }
    b.insert(b.end(), {0, 1});
    return b;
}

// Plain one-bit rows, the most pixels a file of this size holds.
Bytes one_bit(std::uint8_t value) {
    const std::size_t rows = std::size_t{width} / 8 * height;
    Bytes b = headers(1, 0, 2, rows);
    b.resize(b.size() + rows, value);
    return b;
}

// Plain four-bit rows, as many as 64 KiB holds.
Bytes four_bit(std::uint8_t value) {
    const std::size_t rows = (file_size - 14 - 40 - 64) / (width / 2) * (width / 2);
    Bytes b = headers(4, 0, 16, rows);
    b[22] = static_cast<std::uint8_t>(rows / (width / 2));
    b[23] = static_cast<std::uint8_t>(rows / (width / 2) >> 8);
    b.resize(b.size() + rows, value);
    return b;
}

class Folder {
public:
    Folder() : m_dir(fs::temp_directory_path() / ("nugaroll-bitmap-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(m_dir);
    }
    ~Folder() { fs::remove_all(m_dir); }
    // Writes `count` files made by `make`, each a little different, and gives their paths.
    std::vector<std::string> write(const char* name, Bytes (*make)(std::uint8_t), int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const Bytes data = make(static_cast<std::uint8_t>(i * 7 + 1));
            paths.push_back((m_dir / (name + std::to_string(i) + ".bmp")).string());
            std::ofstream(paths.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        }
        return paths;
    }

private:
    fs::path m_dir;
};

Folder& folder() {
    static Folder f;
    return f;
}

// One line's worth of distinct files of one kind, each read and decoded once.
void decode_line(benchmark::State& state, const char* name, Bytes (*make)(std::uint8_t)) {
    const std::vector<std::string> paths = folder().write(name, make, pictures_on_a_line);
    for (auto _ : state)
        for (const std::string& path : paths) benchmark::DoNotOptimize(gui::Bitmap::load_file(path).surface());
    state.counters["pictures"] = pictures_on_a_line;
}

void BM_LineOfRunsOutside(benchmark::State& s) { decode_line(s, "outside", runs_outside); }
void BM_LineOfRunsOverThePicture(benchmark::State& s) { decode_line(s, "over", runs_over_the_picture); }
void BM_LineOfOneBitRows(benchmark::State& s) { decode_line(s, "onebit", one_bit); }
void BM_LineOfFourBitRows(benchmark::State& s) { decode_line(s, "fourbit", four_bit); }

BENCHMARK(BM_LineOfRunsOutside)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineOfRunsOverThePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineOfOneBitRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineOfFourBitRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

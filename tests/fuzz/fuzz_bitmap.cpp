// The bitmap reader on arbitrary bytes: as a bitmap file on disk, as the same bytes in memory, and
// as a resource without a file header. Either a picture comes out whose every pixel can be read,
// or one of the reader's own errors; the file and the bytes in memory give the same result.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "gui/bitmap.h"
#include "gui/error.h"

namespace {

void read_back(const gui::Bitmap& b) {
    if (b.empty() || b.width() < 1 || b.height() < 1) std::abort();
    unsigned sum = 0;
    for (int y = 0; y < b.height(); y += 7)
        for (int x = 0; x < b.width(); x += 7) sum += b.pixel(x, y).r;
    const gui::Color key = b.key_color();
    if (key != b.pixel(0, b.height() - 1)) std::abort();
    (void)sum;
}

// A picture, or the message of the error that refused it.
struct Outcome {
    gui::Bitmap picture;
    std::string error;
};

template <typename Load>
Outcome outcome_of(Load load) {
    Outcome o;
    try {
        o.picture = load();
        read_back(o.picture);
    } catch (const gui::Error& e) {
        o.error = e.what();
    }
    return o;
}

bool same(const Outcome& a, const Outcome& b) {
    if (a.error != b.error || a.picture.empty() != b.picture.empty()) return false;
    if (a.picture.empty()) return true;
    const SDL_Surface* s = a.picture.surface();
    const SDL_Surface* t = b.picture.surface();
    if (s->w != t->w || s->h != t->h || a.picture.monochrome() != b.picture.monochrome()) return false;
    for (int y = 0; y < s->h; ++y)
        if (std::memcmp(static_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t{y} * s->pitch,
                        static_cast<const std::uint8_t*>(t->pixels) + std::ptrdiff_t{y} * t->pitch,
                        static_cast<std::size_t>(s->w) * 4) != 0)
            return false;
    return true;
}

// One file for every input, as files/ holds them: read with the game's own file path.
class ScratchFile {
public:
    ScratchFile() {
        char name[] = "/tmp/fuzz_bitmap_XXXXXX.bmp";
        m_fd = ::mkstemps(name, 4);
        if (m_fd < 0) std::abort();
        m_path = name;
    }
    ~ScratchFile() {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    const std::string& write(const std::uint8_t* data, std::size_t size) {
        if (::ftruncate(m_fd, 0) != 0) std::abort();
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
        return m_path;
    }

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile file;
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string& path = file.write(data, size);
    const Outcome from_file = outcome_of([&] { return gui::Bitmap::load_file(path); });
    const Outcome from_memory = outcome_of([&] { return gui::Bitmap::from_bmp_bytes(bytes); });
    if (!same(from_file, from_memory)) std::abort();
    // The same bytes without the file header, as the built-in pictures are stored.
    (void)outcome_of([&] { return gui::Bitmap::from_dib(size > 14 ? bytes.subspan(14) : bytes); });
    return 0;
}

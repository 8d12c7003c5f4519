// The JPEG decoder on arbitrary bytes: a picture of the size the header gives, or "JPEG エラー #n".
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "gui/bitmap.h"
#include "gui/error.h"
#include "gui/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The game loads the library for each picture and unloads it after; held open here, each run
    // goes to decoding rather than to loading it again.
    static void* const library = dlopen("libjpeg.so.62", RTLD_NOW | RTLD_LOCAL);
    if (!library) std::abort();
    static const std::string prefix = gui::sjis("JPEG エラー #");
    try {
        const gui::Bitmap b = gui::Bitmap::from_jpeg(std::span<const std::uint8_t>(data, size));
        if (b.empty() || b.width() < 1 || b.height() < 1) std::abort();
        (void)b.pixel(b.width() - 1, b.height() - 1);
    } catch (const gui::Error& e) {
        const std::string message = e.what();
        if (message.compare(0, prefix.size(), prefix) != 0) std::abort();
        if (message.size() == prefix.size() ||
            message.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            std::abort();
    }
    return 0;
}

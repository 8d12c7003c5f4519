// Libraries in the browser: a page loads no library while it runs, so libjpeg 62 is linked into the
// program and its functions are found by name in a table of its own.
#include "platform/library.h"

#include <cstdio>
#include <cstring>
#include <iterator>
// libjpeg's header wants the standard types it names declared first.
#include <jpeglib.h>

namespace platform {

namespace {

struct Linked {
    const char* name;
    void* function;
};

const Linked jpeg_functions[] = {
    {"jpeg_CreateDecompress", reinterpret_cast<void*>(&jpeg_CreateDecompress)},
    {"jpeg_destroy_decompress", reinterpret_cast<void*>(&jpeg_destroy_decompress)},
    {"jpeg_finish_decompress", reinterpret_cast<void*>(&jpeg_finish_decompress)},
    {"jpeg_mem_src", reinterpret_cast<void*>(&jpeg_mem_src)},
    {"jpeg_read_header", reinterpret_cast<void*>(&jpeg_read_header)},
    {"jpeg_read_scanlines", reinterpret_cast<void*>(&jpeg_read_scanlines)},
    {"jpeg_start_decompress", reinterpret_cast<void*>(&jpeg_start_decompress)},
    {"jpeg_std_error", reinterpret_cast<void*>(&jpeg_std_error)},
};

}  // namespace

LoadedLibrary::LoadedLibrary(std::string_view name, int version) {
    if (name == "jpeg" && version == 62)
        m_handle = const_cast<Linked*>(jpeg_functions);
    else
        m_error = "lib" + std::string(name) + ".so." + std::to_string(version) + ": not linked into the page";
}

LoadedLibrary::~LoadedLibrary() = default;

void* LoadedLibrary::symbol(const char* name) {
    if (!m_handle) return nullptr;
    for (const Linked& linked : jpeg_functions)
        if (std::strcmp(linked.name, name) == 0) return linked.function;
    m_error = std::string(name) + ": not linked into the page";
    return nullptr;
}

}  // namespace platform

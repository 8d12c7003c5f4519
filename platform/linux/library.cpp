// Libraries loaded at run time on Linux: dlopen of lib<name>.so.<version>.
#include "platform/library.h"

#include <dlfcn.h>

namespace platform {

namespace {

#if !defined(__SANITIZE_ADDRESS__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
// Under the address sanitizer a library let go stays mapped, so that what it leaked is still named
// by its file when the leaks are reported at exit, and the suppressions (leak_suppressions.cpp) find it.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kept = RTLD_NODELETE;
#else
constexpr int kept = 0;
#endif

}  // namespace

LoadedLibrary::LoadedLibrary(std::string_view name, int version) {
    const std::string file = "lib" + std::string(name) + ".so." + std::to_string(version);
    m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | kept);
    if (!m_handle) m_error = dlerror();
}

LoadedLibrary::~LoadedLibrary() {
    if (m_handle) dlclose(m_handle);
}

void* LoadedLibrary::symbol(const char* name) {
    if (!m_handle) return nullptr;
    void* found = dlsym(m_handle, name);
    if (!found) m_error = dlerror();
    return found;
}

}  // namespace platform

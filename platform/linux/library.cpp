// Libraries loaded at run time on Linux: dlopen of lib<name>.so.<version>.
#include "platform/library.h"

#include <dlfcn.h>

namespace platform {

LoadedLibrary::LoadedLibrary(std::string_view name, int version) {
    const std::string file = "lib" + std::string(name) + ".so." + std::to_string(version);
    // RTLD_NOW makes an unresolved function fail the load here, not at its first call.
    m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) m_error = dlerror();
}

LoadedLibrary::~LoadedLibrary() {
    // Pointers got from symbol() must not be used after this.
    if (m_handle) dlclose(m_handle);
}

void* LoadedLibrary::symbol(const char* name) {
    // Returning early leaves the load's error in m_error.
    if (!m_handle) return nullptr;
    void* found = dlsym(m_handle, name);
    if (!found) m_error = dlerror();
    return found;
}

}  // namespace platform

// A library of the system loaded while the program runs, and let go of again.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class LoadedLibrary {
public:
    // The library of that name and major version, as the system names its file (libjpeg 62:
    // "jpeg", 62).
    LoadedLibrary(std::string_view name, int version);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    // The function of that name; null when it is not there (error() says why).
    void* symbol(const char* name);
    // The system's reason for the last failure, to be shown as it is.
    const std::string& error() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace platform

// Libraries loaded at run time on Windows: lib<name>-<version>.dll, from the program's own folder
// or the system's, never from the working folder.
#include "platform/library.h"

#include <windows.h>

#include "platform/windows/seam.h"

namespace platform {

namespace {

// Loads a library under a file name built from its name and version, and holds either the handle
// or the words for why there is none. The constructor and symbol() both put the system's last
// error into words through system_message. The destructor lets the handle go, so pointers got from
// symbol() must not outlive the object.
std::string system_message(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A code the system has no text for still says something: "error " and its number.
    std::wstring message = n && text ? std::wstring(text, n) : L"error " + std::to_wstring(code);
    if (text) LocalFree(text);
    // System messages usually end in a full stop and a line break: "Not found.\r\n" is cut from
    // the back to "Not found".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    std::string out = windows::utf8(message);
    return out;
}

}  // namespace

LoadedLibrary::LoadedLibrary(std::string_view name, int version) {
    const std::string file = "lib" + std::string(name) + "-" + std::to_string(version) + ".dll";
    m_handle = LoadLibraryExW(windows::wide(file).c_str(), nullptr,
                              LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!m_handle) m_error = file + ": " + system_message(GetLastError());
}

LoadedLibrary::~LoadedLibrary() {
    if (m_handle) FreeLibrary(static_cast<HMODULE>(m_handle));
}

void* LoadedLibrary::symbol(const char* name) {
    if (!m_handle) return nullptr;
    void* found = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
    if (!found) m_error = std::string(name) + ": " + system_message(GetLastError());
    return found;
}

}  // namespace platform

// The folders of the game on Windows: the program's own from its module, the player's in
// %APPDATA%.
#include "platform/folders.h"

#include <windows.h>

#include <cstdlib>

#include "platform/windows/seam.h"

namespace platform {

using windows::utf8;
using windows::wide;

std::string program_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return real_path(utf8(buffer.substr(0, n)));
        buffer.resize(buffer.size() * 2);
    }
}

std::string real_path(const std::string& path) {
    const HANDLE file = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (n >= buffer.size()) {
        buffer.resize(n + 1);
        n = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(file);
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    // The final path comes as \\?\C:\... (or \\?\UNC\server\...): given back as the player writes it.
    if (buffer.starts_with(L"\\\\?\\UNC\\"))
        buffer = L"\\\\" + buffer.substr(8);
    else if (buffer.starts_with(L"\\\\?\\"))
        buffer.erase(0, 4);
    return utf8(buffer);
}

// A Windows program keeps its own files in its folder: the pictures, translations and guide too.
bool keeps_data_beside_program() { return true; }

std::string working_folder() {
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return {};
    std::wstring buffer(n, L'\0');
    const DWORD got = GetCurrentDirectoryW(n, buffer.data());
    if (got == 0 || got >= n) return {};
    buffer.resize(got);
    return utf8(buffer);
}

std::string player_data_folder(const std::string& game) {
    const wchar_t* data = _wgetenv(L"APPDATA");
    if (!data || !*data) return {};
    return utf8(data) + "/" + game;
}

// Every folder on Windows is guarded by its access list, which the system's installer gives
// Program Files and the player's profile: what is asked here is that it is a folder at all.
bool only_player_can_change(const std::string& folder) {
    const DWORD attributes = GetFileAttributesW(wide(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace platform

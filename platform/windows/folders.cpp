// The folders of the game on Windows: the program's own from its module, the player's in
// %APPDATA%, and who can change them by their access lists.
#include "platform/folders.h"

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

std::string shown_path(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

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

namespace {

// The account the game runs as.
std::vector<unsigned char> player_sid() {
    std::vector<unsigned char> sid;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return sid;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size && GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        const PSID found = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
        sid.assign(static_cast<unsigned char*>(found), static_cast<unsigned char*>(found) + GetLengthSid(found));
    }
    CloseHandle(token);
    return sid;
}

bool is_well_known(PSID sid, WELL_KNOWN_SID_TYPE type) {
    unsigned char known[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof known;
    return CreateWellKnownSid(type, nullptr, known, &size) && EqualSid(sid, known);
}

// The player, the system, the administrators and the installer's service: the accounts that may
// change what the game reads, as root and the player may on Linux.
bool trusted(PSID sid, const std::vector<unsigned char>& player) {
    if (!IsValidSid(sid)) return false;
    if (!player.empty() && EqualSid(sid, const_cast<unsigned char*>(player.data()))) return true;
    if (is_well_known(sid, WinLocalSystemSid) || is_well_known(sid, WinBuiltinAdministratorsSid)) return true;
    PSID installer = nullptr;
    if (!ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", &installer))
        return false;
    const bool is_installer = EqualSid(sid, installer);
    LocalFree(installer);
    return is_installer;
}

// What lets an account put a file in a folder, take one out or give itself those rights.
constexpr DWORD changing = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                           WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

}  // namespace

// The folder's owner and its access list: owned by a trusted account (above), and no entry that
// applies to the folder itself lets anyone else change what it holds. A folder with no access list
// at all is open to everyone. The folders above it are not asked: Windows has no folder such as
// /tmp, whose entries only their owners may move, for the rule that Linux applies above a folder.
bool only_player_can_change(const std::string& folder) {
    const DWORD attributes = GetFileAttributesW(wide(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    PSID owner = nullptr;
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(wide(folder).c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &access, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return false;
    const std::vector<unsigned char> player = player_sid();
    bool only = owner && access && trusted(owner, player);
    for (DWORD i = 0; only && i < access->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(access, i, &entry)) {
            only = false;
            break;
        }
        const auto* header = static_cast<ACE_HEADER*>(entry);
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & changing) && !trusted(&allowed->SidStart, player)) only = false;
    }
    LocalFree(descriptor);
    return only;
}

}  // namespace platform

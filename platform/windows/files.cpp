// Files on Windows: opened through their UTF-16 names, shared for reading; new files written into
// a hidden file in the same folder, locked while written, flushed and moved into place with
// MoveFileExW, which never replaces what is there.
#include "platform/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <random>

#include "platform/windows/seam.h"

namespace platform {

using windows::last_errno;
using windows::wide;

namespace {

// The descriptor keeps ownership of the handle returned here: it is borrowed for one call and must
// not be closed by itself.
HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The link test comes first because a link to a folder carries both attributes and would otherwise
// be reported as a folder.
Kind kind_of_attributes(DWORD attributes, bool follow_links) {
    if (!follow_links && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return Kind::link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::folder : Kind::file;
}

// Backup semantics are what let CreateFileW open a folder at all. Sharing everything, deletion
// included, keeps this handle from standing in the way of others who write, rename or delete the
// file. The caller closes the handle.
HANDLE open_for_reading(const std::string& path, bool follow_links) {
    return CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

}  // namespace

// The kind is asked of an open handle, so with `follow_links` it is the target's. `error` is
// written only when the answer is Kind::nothing.
Kind kind_of(const std::string& path, bool follow_links, int* error) {
    const HANDLE file = open_for_reading(path, follow_links);
    if (file == INVALID_HANDLE_VALUE) {
        // A file held open without sharing is still there.
        if (GetLastError() == ERROR_SHARING_VIOLATION) {
            const DWORD attributes = GetFileAttributesW(wide(path).c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES) return kind_of_attributes(attributes, follow_links);
        }
        if (error) *error = last_errno();
        return Kind::nothing;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool told = GetFileInformationByHandle(file, &info);
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    // A disk file whose details cannot be read still counts as a file; a pipe or a device is
    // Kind::other.
    if (!told) return type == FILE_TYPE_DISK ? Kind::file : Kind::other;
    if (type != FILE_TYPE_DISK) return Kind::other;
    return kind_of_attributes(info.dwFileAttributes, follow_links);
}

// Joins volume, file number, size, times and attributes into one string, so a file replaced or
// altered under the same name compares different. Empty for a folder or on failure, so two empty
// answers do not mean the same file.
std::string file_identity(const std::string& path) {
    const HANDLE file = open_for_reading(path, true);
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    const bool told = GetFileInformationByHandle(file, &info) &&
                      GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    CloseHandle(file);
    if (!told || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    // The number comes in two halves of 32 bits: high 1 and low 5 give 4294967301.
    const auto number = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    const auto size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(number) + ":" + std::to_string(size) + ":" +
           std::to_string(basic.LastWriteTime.QuadPart) + ":" + std::to_string(basic.ChangeTime.QuadPart) + ":" +
           std::to_string(basic.FileAttributes);
}

ReadingFile::ReadingFile(const std::string& path, bool follow_links) {
    const HANDLE file = open_for_reading(path, follow_links);
    if (file == INVALID_HANDLE_VALUE) {
        m_error = last_errno();
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = GetFileType(file);
    if (type == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
        m_kind = kind_of_attributes(info.dwFileAttributes, follow_links);
        if (m_kind == Kind::file)
            m_size = static_cast<std::size_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
        // Volume and file number together are what still_at() compares later.
        m_device = info.dwVolumeSerialNumber;
        m_number = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    } else {
        m_kind = Kind::other;
    }
    // From here the descriptor owns the handle and _close ends both; only when this fails must the
    // handle be closed directly.
    m_handle = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (m_handle < 0) {
        m_error = EMFILE;
        CloseHandle(file);
    }
}

ReadingFile::~ReadingFile() {
    if (m_handle >= 0) _close(m_handle);
}

// Reads of a file on Windows never wait for a writer, nor does a pipe opened by name end early.
void ReadingFile::wait_for_writers() {}

// Returns the bytes read, 0 at the end, or -1 with m_error set. One call may give less than asked
// for.
std::ptrdiff_t ReadingFile::read(char* at, std::size_t count) {
    if (m_kind == Kind::folder) {
        m_error = EISDIR;
        return -1;
    }
    DWORD got = 0;
    // ReadFile counts in 32 bits, so a request for 5 GiB is cut to 1 GiB instead of being
    // truncated to some other number.
    const DWORD most = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    if (ReadFile(handle_of(m_handle), at, most, &got, nullptr)) return got;
    // A pipe whose writer has closed it is at its end, not in error.
    if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
    m_error = last_errno();
    return -1;
}

// The range covers the whole file, whatever its length. A lock held elsewhere gives false at once,
// and one gained here lasts until the descriptor is closed.
bool ReadingFile::lock_now() {
    OVERLAPPED from{};
    return LockFileEx(handle_of(m_handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                      &from);
}

// Links are not followed, so a link since put at `path` does not pass for the file it points to.
bool ReadingFile::still_at(const std::string& path) const {
    const HANDLE file = open_for_reading(path, false);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool same = GetFileInformationByHandle(file, &info) && info.dwVolumeSerialNumber == m_device &&
                      ((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) == m_number;
    CloseHandle(file);
    return same;
}

// Returns 0 or an errno value. A file already at `path` makes the move fail, and the hidden file
// is then deleted.
int write_new_file(const std::string&, const std::string& path, const std::string& hidden_stem, std::string_view data) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    // The array's size is 63 with its closing null, so the picks run from 0 to 61, the last digit.
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int tries = 0; file == INVALID_HANDLE_VALUE; ++tries) {
        temporary = hidden_stem;
        for (int i = 0; i < 6; ++i) temporary += letters[pick(seed)];
        // Shared for deleting only, so that it can be moved into place while held.
        file = CreateFileW(wide(temporary).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        // Only a name already taken is worth another try; any other error, or a taken name once
        // `tries` has passed 100, ends the search.
        if (file == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || tries > 100)) return last_errno();
    }
    OVERLAPPED from{};
    LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &from);
    int failed = 0;
    // Written in pieces of at most 1 GiB, since WriteFile counts in 32 bits: 2.5 GiB takes at
    // least three rounds.
    for (std::size_t done = 0; done < data.size() && !failed;) {
        DWORD wrote = 0;
        const std::size_t left = data.size() - done;
        if (!WriteFile(file, data.data() + done, left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left), &wrote,
                       nullptr))
            failed = last_errno();
        done += wrote;
    }
    // Flushed before the move, so that the final name does not appear ahead of its contents on the
    // disk.
    if (!failed && !FlushFileBuffers(file)) failed = last_errno();
    const std::wstring temporary_w = wide(temporary);
    if (!failed) {
        // The attribute would move along with the file and leave it hidden under its final name.
        SetFileAttributesW(temporary_w.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!MoveFileExW(temporary_w.c_str(), wide(path).c_str(), MOVEFILE_WRITE_THROUGH)) failed = last_errno();
    }
    CloseHandle(file);
    // The error is already kept in `failed`, so this deletion cannot change what is returned.
    if (failed) DeleteFileW(temporary_w.c_str());
    return failed;
}

// The order matters: the lock shows that no one else holds the file locked, the contents are
// judged under it, and still_at() confirms that the name still leads to the file judged.
void remove_if_abandoned(const std::string& path, std::size_t most,
                         const std::function<bool(std::string_view held)>& abandoned) {
    std::string held;
    {
        ReadingFile file(path, false);
        if (!file.is_open() || file.kind() != Kind::file || !file.lock_now()) return;
        // One byte beyond `most` lets `abandoned` notice a longer file: with 64, a length of 65
        // means there was too much.
        held.assign(most + 1, '\0');
        const std::ptrdiff_t have = file.read_fully(held.data(), held.size());
        if (have < 0) return;
        held.resize(static_cast<std::size_t>(have));
        if (!abandoned(held) || !file.still_at(path)) return;
    }
    // The inner block has ended, so the lock and the descriptor are gone before the deletion.
    DeleteFileW(wide(path).c_str());
}

// An empty file, one above `most` or any failure gives the default MappedFile. Windows cannot map
// a file of no length, hence the test for a size above 0.
MappedFile map_file(const std::string& path, std::size_t most) {
    MappedFile mapped;
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return mapped;
    LARGE_INTEGER size{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
        static_cast<std::uint64_t>(size.QuadPart) <= most) {
        if (const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
            if (const void* data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))
                mapped = {data, static_cast<std::size_t>(size.QuadPart)};
            // The view keeps the mapping alive by itself, so both handles can be closed here;
            // unmap_file() releases it.
            CloseHandle(mapping);
        }
    }
    CloseHandle(file);
    return mapped;
}

void unmap_file(const MappedFile& mapped) {
    if (mapped.data) UnmapViewOfFile(mapped.data);
}

}  // namespace platform

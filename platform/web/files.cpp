// Files in the browser: the page's own files, in memory (Emscripten's file system). They are read
// as on Linux (platform/posix/files.cpp); nothing is ever written.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix/files.h"

namespace platform {

ReadingFile::ReadingFile(const std::string& path, bool follow_links) {
    if (!follow_links && kind_of(path, false, &m_error) == Kind::link) {
        m_error = ELOOP;
        return;
    }
    struct stat st {};
    m_handle = posix::open_with_status(path, O_RDONLY, st, m_error);
    if (m_handle < 0) return;
    m_error = 0;
    m_kind = posix::kind_of_mode(st.st_mode);
    m_size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    m_device = st.st_dev;
    m_number = st.st_ino;
}

// The page's files are whole when the page starts: nobody writes them.
void ReadingFile::wait_for_writers() {}

bool ReadingFile::lock_now() { return m_handle >= 0; }

bool ReadingFile::still_at(const std::string& path) const {
    struct stat st {};
    return m_handle >= 0 && ::lstat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == m_device &&
           static_cast<std::uint64_t>(st.st_ino) == m_number;
}

// The page writes nothing anywhere.
int write_new_file(const std::string&, const std::string&, const std::string&, std::string_view) { return EROFS; }

void remove_if_abandoned(const std::string&, std::size_t, const std::function<bool(std::string_view)>&) {}

// A copy in memory: the page's files are in memory already, and there is nothing to map from.
MappedFile map_file(const std::string& path, std::size_t most) {
    MappedFile mapped;
    ReadingFile file(path);
    if (!file.is_open() || file.kind() != Kind::file || file.size() == 0 || file.size() > most) return mapped;
    char* data = static_cast<char*>(std::malloc(file.size()));
    if (!data) return mapped;
    std::size_t have = 0;
    while (have < file.size()) {
        const std::ptrdiff_t n = file.read(data + have, file.size() - have);
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have != file.size()) {
        std::free(data);
        return mapped;
    }
    return {data, have};
}

void unmap_file(const MappedFile& mapped) { std::free(const_cast<void*>(mapped.data)); }

}  // namespace platform

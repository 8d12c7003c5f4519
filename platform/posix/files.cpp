// Files on POSIX systems, the same on Linux and in the browser: what stands at a name, a file's
// identity, a file opened with its status, and reading it. The flags a file is opened with, and
// making new ones, are each system's own.
#include "platform/posix/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {

Kind posix::kind_of_mode(mode_t mode) {
    if (S_ISREG(mode)) return Kind::file;
    if (S_ISDIR(mode)) return Kind::folder;
    if (S_ISLNK(mode)) return Kind::link;
    return Kind::other;
}

int posix::open_with_status(const std::string& path, int flags, struct stat& st, int& error) {
    const int handle = ::open(path.c_str(), flags);
    if (handle < 0) {
        error = errno;
        return -1;
    }
    if (::fstat(handle, &st) != 0) {
        error = errno;
        ::close(handle);
        return -1;
    }
    return handle;
}

Kind kind_of(const std::string& path, bool follow_links, int* error) {
    struct stat st {};
    if ((follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        if (error) *error = errno;
        return Kind::nothing;
    }
    return posix::kind_of_mode(st.st_mode);
}

std::string file_identity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

ReadingFile::~ReadingFile() {
    if (m_handle >= 0) ::close(m_handle);
}

std::ptrdiff_t ReadingFile::read(char* at, std::size_t count) {
    for (;;) {
        const ssize_t n = ::read(m_handle, at, count);
        if (n >= 0) return n;
        if (errno != EINTR) {
            m_error = errno;
            return -1;
        }
    }
}

}  // namespace platform

// Files on Linux: stat and open without blocking; new files made unnamed (O_TMPFILE) and linked
// into place, else hidden, locked and renamed without replacing. What every POSIX system does
// alike is in platform/posix/files.cpp.
#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix/files.h"

namespace platform {

namespace {

// Writes all of `data` to `fd`, made `mode` and on the disk: 0, else the system's error number.
int write_all(int fd, std::string_view data, mode_t mode) {
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n >= 0)
            done += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            return errno;
    }
    return ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0 ? errno : 0;
}

// Puts the open unnamed file `fd` at `path`; never over anything there. 0, else the system's
// error number.
int link_into_place(int fd, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    // Without /proc the file itself is linked, as the system allows where it does.
    if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0 &&
        ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    return errno;
}

}  // namespace

ReadingFile::ReadingFile(const std::string& path, bool follow_links) {
    struct stat st {};
    m_handle =
        posix::open_with_status(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW), st, m_error);
    if (m_handle < 0) return;
    m_kind = posix::kind_of_mode(st.st_mode);
    m_size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    m_device = st.st_dev;
    m_number = st.st_ino;
}

void ReadingFile::wait_for_writers() {
    if (m_handle >= 0) ::fcntl(m_handle, F_SETFL, ::fcntl(m_handle, F_GETFL) & ~O_NONBLOCK);
}

bool ReadingFile::lock_now() { return ::flock(m_handle, LOCK_EX | LOCK_NB) == 0; }

bool ReadingFile::still_at(const std::string& path) const {
    struct stat now {};
    return ::lstat(path.c_str(), &now) == 0 && now.st_dev == m_device && now.st_ino == m_number;
}

int write_new_file(const std::string& folder, const std::string& path, const std::string& hidden_stem,
                   std::string_view data) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        int failed = write_all(fd, data, mode);
        if (!failed) failed = link_into_place(fd, path);
        if (::close(fd) != 0 && !failed) failed = errno;
        return failed;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    std::string temporary = hidden_stem + "XXXXXX";
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    // Held while it is written: remove_if_abandoned leaves it be.
    ::flock(fd, LOCK_EX | LOCK_NB);
    int failed = write_all(fd, data, mode);
    if (!failed && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        failed = errno;
        // A file system that cannot promise not to replace: the name was free when looked at.
        if (failed == EINVAL && ::rename(temporary.c_str(), path.c_str()) == 0) failed = 0;
    }
    if (failed) ::unlink(temporary.c_str());
    if (::close(fd) != 0 && !failed) failed = errno;
    return failed;
}

void remove_if_abandoned(const std::string& path, std::size_t most,
                         const std::function<bool(std::string_view held)>& abandoned) {
    ReadingFile file(path, false);
    if (!file.is_open() || file.kind() != Kind::file || !file.lock_now()) return;
    std::string held(most + 1, '\0');
    const std::ptrdiff_t have = file.read_fully(held.data(), held.size());
    if (have < 0) return;
    held.resize(static_cast<std::size_t>(have));
    if (abandoned(held) && file.still_at(path)) ::unlink(path.c_str());
}

MappedFile map_file(const std::string& path, std::size_t most) {
    MappedFile mapped;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return mapped;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= most) {
        void* data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) mapped = {data, static_cast<std::size_t>(st.st_size)};
    }
    ::close(fd);
    return mapped;
}

void unmap_file(const MappedFile& mapped) {
    if (mapped.data) ::munmap(const_cast<void*>(mapped.data), mapped.size);
}

}  // namespace platform

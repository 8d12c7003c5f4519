// Reading whole files.
#include "gui/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "gui/error.h"
#include "gui/text.h"

namespace gui {

bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string file_open_message(const std::string& path, int error_number) {
    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    const std::string shown = ec ? path : full.lexically_normal().string();
    std::string message = sjis("ファイル \"") + shown + sjis("\" は開けません。") + std::strerror(error_number);
    return message;
}

std::string read_file(const std::string& path, std::size_t limit) {
    // A name with a NUL byte would open some other, shorter name.
    if (path.find('\0') != std::string::npos) throw Error(file_open_message(path, ENOENT));
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw Error(file_open_message(path, errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw Error(file_open_message(path, err));
    }
    std::string data;
    char chunk[65536];
    while (data.size() < limit) {
        const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, limit - data.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            throw Error(file_open_message(path, err));
        }
        if (n == 0) break;
        data.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

}  // namespace gui

// What every system's files share: reads of a file to its end, built on the system's own read.
#include "platform/files.h"

namespace platform {

std::ptrdiff_t ReadingFile::read_fully(char* at, std::size_t count) {
    std::size_t have = 0;
    while (have < count) {
        const std::ptrdiff_t n = read(at + have, count - have);
        if (n < 0) return -1;
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(have);
}

}  // namespace platform

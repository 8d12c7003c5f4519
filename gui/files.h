// Reading whole files, with the toolkit's cannot-open message.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "base/message.h"

namespace platform {
class ReadingFile;
}

namespace gui {

// Whether a file (not a folder) stands at path.
bool file_exists(const std::string& path);

// A file open for reading, for a reader that learns from its first bytes how many more it needs.
// Opening it fails as read_file does. Opened without blocking, so a named pipe cannot stall it;
// reads do not wait either (a pipe with nothing in it yet fails with the system's reason) unless
// `wait` is given: then they wait for what a writer has still to write, and a pipe that has no
// writer still ends at once.
class InputFile {
public:
    explicit InputFile(const std::string& path, bool wait = false);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads on to the end of data until it holds `size` bytes or the file ends.
    void read_to(std::string& data, std::size_t size);
    // The file's size when opened; 0 when it tells none (a pipe, a device).
    std::size_t size() const { return m_size; }
    // Reads at most `count` bytes to `at`: how many were read, 0 at the end of the file.
    std::size_t read_some(char* at, std::size_t count);

private:
    std::string m_path;
    std::unique_ptr<platform::ReadingFile> m_file;
    std::size_t m_size = 0;  // the file's size when opened; 0 when it tells none (a pipe, a device)
};

// A file's bytes, in memory of their own that was not cleared before they were read into it.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

// The file's bytes, at most `limit` of them. A file that cannot be opened or read fails with
// "ファイル "%s" は開けません。%s": its full path, then the system's reason. `wait` as for InputFile.
FileBytes read_file(const std::string& path, std::size_t limit, bool wait = false);

// The cannot-open error for path, with the reason for the system error number.
base::Message file_open_message(const std::string& path, int error_number);

}  // namespace gui

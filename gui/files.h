// Reading whole files, with the toolkit's cannot-open message.
#pragma once

#include <cstddef>
#include <string>

namespace gui {

// Whether a file (not a folder) stands at path.
bool file_exists(const std::string& path);

// The file's bytes, at most `limit` of them. A file that cannot be opened or read fails with
// "ファイル "%s" は開けません。%s": its full path, then the system's reason.
std::string read_file(const std::string& path, std::size_t limit);

// The cannot-open error for path, with the reason for the system error number.
std::string file_open_message(const std::string& path, int error_number);

}  // namespace gui

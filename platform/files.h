// Files as the system keeps them: what stands at a name, reading without blocking, and making a
// file that is never seen half written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class Kind { nothing, file, folder, link, other };

// What stands at path, its links followed unless `follow_links` is false (then a link is
// Kind::link). Kind::nothing with the system's error number in *error when nothing can be told
// (nothing there among them).
Kind kind_of(const std::string& path, bool follow_links = true, int* error = nullptr);

// A text that changes whenever the file at path is written, replaced, renamed or has its
// permissions changed: its device, its number there, its size, and the times of the last change of
// content and of status. Empty when no file is there.
std::string file_identity(const std::string& path);

// A file open for reading. Opened without blocking, so a named pipe cannot stall the open; reads
// do not wait either (a pipe with nothing in it yet fails with the system's reason) until
// wait_for_writers().
class ReadingFile {
public:
    // `follow_links` false: a link at path is not opened (the error is the system's for it).
    explicit ReadingFile(const std::string& path, bool follow_links = true);
    ~ReadingFile();
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

    bool is_open() const { return m_handle >= 0; }
    // Why it could not be opened or read: the system's error number; 0 when it could.
    int error() const { return m_error; }
    // What the open file is, and its size when opened (0 when it tells none: a pipe, a device).
    Kind kind() const { return m_kind; }
    std::size_t size() const { return m_size; }

    // From now on reads wait for what a writer has still to write; a pipe with no writer still
    // ends at once.
    void wait_for_writers();
    // Reads at most `count` bytes to `at`: how many were read, 0 at the end of the file, -1 on an
    // error (error() says which). An interrupted read is tried again.
    std::ptrdiff_t read(char* at, std::size_t count);
    // Reads until `count` bytes are read or the file ends: how many were read, -1 on an error.
    std::ptrdiff_t read_fully(char* at, std::size_t count);
    // Takes the lock that a file being made holds (see write_new_file), at once or not at all.
    bool lock_now();
    // Whether path still names this very file, not followed if it is a link.
    bool still_at(const std::string& path) const;

private:
    int m_handle = -1;
    int m_error = 0;
    Kind m_kind = Kind::nothing;
    std::size_t m_size = 0;
    std::uint64_t m_device = 0, m_number = 0;
};

// Writes a file at `path`, in `folder`, where none is: the file is not at its name until it is
// whole and on the disk, so that a full disk or a kill meanwhile never leaves a part of it there,
// nor anything else behind where the folder can hold a file without a name. Elsewhere it is
// written into a hidden file, `hidden_stem` and six letters or digits, locked while written, then
// renamed. The name is never followed, nor anything there replaced. It gets the permissions a new
// file gets. 0, else the system's error number (EEXIST: something was put there meanwhile).
int write_new_file(const std::string& folder, const std::string& path, const std::string& hidden_stem,
                   std::string_view data);

// Removes the file at path, left by a write_new_file that was ended, when it is a file (not a
// link), no writer holds its lock, and `abandoned` says so of its first `most` + 1 bytes, the
// same file still at the name.
void remove_if_abandoned(const std::string& path, std::size_t most,
                         const std::function<bool(std::string_view held)>& abandoned);

// A file's bytes mapped read-only into memory.
struct MappedFile {
    const void* data = nullptr;
    std::size_t size = 0;
};

// The file at path mapped whole; nothing (data null) when it is not a file, is empty or larger
// than `most`, or cannot be mapped.
MappedFile map_file(const std::string& path, std::size_t most);
void unmap_file(const MappedFile& mapped);

}  // namespace platform

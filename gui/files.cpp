// Reading whole files.
#include "gui/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "gui/error.h"
#include "gui/text.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace gui {

bool file_exists(const std::string& path) {
    const platform::Kind kind = platform::kind_of(path);
    return kind != platform::Kind::nothing && kind != platform::Kind::folder;
}

namespace {

// The path from the root, without "." and ".." steps or doubled slashes, as the message shows it;
// the path as given when the working folder is unknown. Only the text is worked on: no link is
// followed and nothing needs to exist. A drive ("C:", as Windows' paths begin) is the root it
// starts from, and the path is shown with Windows' "\\" there.
std::string full_path(const std::string& path) {
    const auto on_drive = [](const std::string& p) {
        return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
    };
    std::string joined = path;
    if (path.empty() || (path[0] != '/' && !on_drive(path))) {
        const std::string cwd = platform::working_folder();
        if (cwd.empty()) return path;
        joined = cwd + "/" + path;
    }
    std::vector<std::string> steps;
    for (std::size_t at = 0; at <= joined.size();) {
        std::size_t end = joined.find('/', at);
        if (end == std::string::npos) end = joined.size();
        const std::string step = joined.substr(at, end - at);
        if (step == "..") {
            // Nothing is above a drive.
            if (!steps.empty() && !(steps.size() == 1 && on_drive(joined))) steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        at = end + 1;
    }
    std::string full;
    if (on_drive(joined)) {
        for (const std::string& step : steps) full += (full.empty() ? "" : "\\") + step;
        return steps.size() == 1 ? full + "\\" : full;
    }
    for (const std::string& step : steps) full += "/" + step;
    return full.empty() ? "/" : full;
}

}  // namespace

base::Message file_open_message(const std::string& path, int error_number) {
    return {base::MessageId::file_not_opened, {path_text(full_path(path)), std::strerror(error_number)}};
}

InputFile::InputFile(const std::string& path, bool wait) : m_path(path) {
    // A name with a NUL byte would open some other, shorter name.
    if (path.find('\0') != std::string::npos) throw Error(file_open_message(path, ENOENT));
    m_file = std::make_unique<platform::ReadingFile>(path);
    if (!m_file->is_open()) throw Error(file_open_message(path, m_file->error()));
    if (m_file->kind() == platform::Kind::folder) throw Error(file_open_message(path, EISDIR));
    m_size = m_file->size();
    if (wait) m_file->wait_for_writers();
}

InputFile::~InputFile() = default;

std::size_t InputFile::read_some(char* at, std::size_t count) {
    const std::ptrdiff_t n = m_file->read(at, count);
    if (n < 0) throw Error(file_open_message(m_path, m_file->error()));
    return static_cast<std::size_t>(n);
}

void InputFile::read_to(std::string& data, std::size_t size) {
    // Read straight into the string, sized for the file as it stands (a file that grows meanwhile,
    // or one that tells no size, such as a pipe, makes it grow as it goes).
    constexpr std::size_t step = 65536;
    std::size_t have = data.size();
    if (have >= size) return;
    data.resize(std::min(size, m_size > have ? m_size : have + step));
    try {
        while (have < size) {
            if (have == data.size()) data.resize(std::min(size, have + step));
            const std::size_t n = read_some(data.data() + have, data.size() - have);
            if (n == 0) break;
            have += n;
        }
    } catch (...) {
        data.resize(have);
        throw;
    }
    data.resize(have);
}

FileBytes read_file(const std::string& path, std::size_t limit, bool wait) {
    InputFile file(path, wait);
    // Room for the file as it stands and one byte more, so that its end is seen without growing;
    // a file that grows meanwhile, or tells no size, is read on in steps, each a new block.
    constexpr std::size_t step = 65536;
    std::size_t room = std::min(limit, file.size() + 1);
    FileBytes bytes{std::unique_ptr<char[]>(new char[room]), 0};
    while (bytes.size < limit) {
        if (bytes.size == room) {
            room = std::min(limit, room + std::max(step, room));
            std::unique_ptr<char[]> larger(new char[room]);
            std::memcpy(larger.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(larger);
        }
        const std::size_t n = file.read_some(bytes.data.get() + bytes.size, room - bytes.size);
        if (n == 0) break;
        bytes.size += n;
    }
    return bytes;
}

}  // namespace gui

// The entry scan of a script's page headers.
#include "script/entry.h"

#include <stdexcept>

#include "script/bytes.h"

namespace script {

bool is_header(std::string_view line) {
    return bytes::starts_with(line, "page_story") || bytes::starts_with(line, "page_flag");
}

Header read_header(std::string line, SignScan& scan) {
    Header header;
    if (bytes::starts_with(line, "page_story")) {
        scan.story(line, 11);
        header = {true, 0, scan.sign, bytes::to_int(bytes::copy(line, 12, static_cast<std::int64_t>(line.size())))};
    } else if (bytes::starts_with(line, "page_flag")) {
        scan.flag(line, 10, "=<>");
        const std::int32_t n = bytes::to_int(line);
        header = {false, flag_number(scan.number), scan.sign, n};
    }
    return header;
}

Entry entry_line(const LineBuffer& script, std::int32_t story, const Flags& flag) {
    Entry entry;
    // The sign and the flag number are shared by every header in one scan, and every header that
    // applies overwrites the entry, so the last one in the text wins.
    SignScan scan;
    try {
        for (std::size_t h = 1; h <= script.count(); ++h) {
            const std::string_view line = script.line(h - 1);
            if (!is_header(line)) continue;
            // Only a header is copied, to be cut as it is read.
            const Header header = read_header(std::string(line), scan);
            const std::int32_t value = header.story ? story : flag[static_cast<std::size_t>(header.flag)];
            if (compare(value, header.sign, header.number)) entry.line = static_cast<std::int32_t>(h);
        }
    } catch (const base::Error& e) {
        entry.error = e.message();
    }
    return entry;
}

}  // namespace script

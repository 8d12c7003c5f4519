// The entry scan of a script's page headers.
#include "script/entry.h"

#include <stdexcept>

#include "script/bytes.h"

namespace script {

Entry entry_line(const LineBuffer& script, std::int32_t story, const Flags& flag) {
    Entry entry;
    // The sign and the flag number are shared by every header in one scan, and every header that
    // applies overwrites the entry, so the last one in the text wins.
    SignScan scan;
    try {
        for (std::size_t h = 1; h <= script.count(); ++h) {
            // Only a flag header is cut as it is read, so only it is copied.
            const std::string_view line = script.line(h - 1);
            if (bytes::starts_with(line, "page_story")) {
                scan.story(line, 11);
                const std::int32_t n = bytes::to_int(bytes::copy(line, 12, static_cast<std::int64_t>(line.size())));
                if (compare(story, scan.sign, n)) entry.line = static_cast<std::int32_t>(h);
            }
            if (bytes::starts_with(line, "page_flag")) {
                std::string rest(line);
                scan.flag(rest, 10, "=<>");
                const std::int32_t n = bytes::to_int(rest);
                if (compare(flag[static_cast<std::size_t>(flag_number(scan.number))], scan.sign, n))
                    entry.line = static_cast<std::int32_t>(h);
            }
        }
    } catch (const std::runtime_error& e) {
        entry.error = e.what();
    }
    return entry;
}

}  // namespace script

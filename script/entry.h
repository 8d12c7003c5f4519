// The entry line of a script: where its page headers send the first advance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/message.h"
#include "script/linebuffer.h"
#include "script/parse.h"

namespace script {

struct Entry {
    std::int32_t line = 0;                 // the line of the last header that applies, from 1; 0 when none does
    std::optional<base::Message> error{};  // why a header could not be read, which ends the scan
    bool operator==(const Entry&) const = default;
};

// One page header as the scan reads it: what it compares, how, and with what number.
struct Header {
    bool story = false;     // compares the story stage; else flag[flag]
    std::int32_t flag = 0;  // 1 to 50
    std::string sign;       // "=", "<" or ">", or empty (never applies)
    std::int32_t number = 0;
};

// Whether `line` is a page header ("page_story" or "page_flag" at its start).
bool is_header(std::string_view line);

// Reads the header `line` with the sign and flag number the scan carries from the headers before
// it; throws on a bad number or a flag number outside 1 to 50.
Header read_header(std::string line, SignScan& scan);

// Scans every "page_story" sign N and "page_flag" F sign N header of the script, top to bottom,
// with the story stage and flags as they stand. An error leaves `line` as the headers before it
// set it.
Entry entry_line(const LineBuffer& script, std::int32_t story, const Flags& flag);

}  // namespace script

// The entry line of a script: where its page headers send the first advance.
#pragma once

#include <cstdint>
#include <string>

#include "script/linebuffer.h"
#include "script/parse.h"

namespace script {

struct Entry {
    std::int32_t line = 0;  // the line of the last header that applies, from 1; 0 when none does
    std::string error;      // the message of a header that could not be read, which ends the scan
    bool operator==(const Entry&) const = default;
};

// Scans every "page_story" sign N and "page_flag" F sign N header of the script, top to bottom,
// with the story stage and flags as they stand. An error leaves `line` as the headers before it
// set it.
Entry entry_line(const LineBuffer& script, std::int32_t story, const Flags& flag);

}  // namespace script

// The entry scan from tables: the last header that applies wins, the sign is shared by the scan,
// and an error keeps what the headers before it chose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/bytes.h"
#include "script/entry.h"
#include "script/error.h"

namespace {

LineBuffer buffer(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    LineBuffer b;
    b.load(text);
    return b;
}

TEST(EntryScan, TheLastHeaderThatAppliesWins) {
    const std::vector<std::string> script = {"a", "end", "page_flag2<0", "b", "end", "page_flag2>0",
                                             "c", "end", "page_story=1", "d"};
    struct Case {
        std::int32_t story, flag2;
        script::Entry entry;
    };
    const std::vector<Case> cases = {
        {0, 0, {0}}, {0, -1, {3}}, {0, 1, {6}}, {1, 1, {9}}, {1, -1, {9}}, {2, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "story " << c.story << " flag2 " << c.flag2);
        script::Flags flag{};
        flag[2] = c.flag2;
        EXPECT_EQ(script::entry_line(buffer(script), c.story, flag), c.entry);
    }
}

TEST(EntryScan, SignsAndErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        script::Entry entry;
    };
    const script::Message not_int = bytes::ConversionError("z").message();
    const std::vector<Case> cases = {
        // Line 3 has no sign of its own: it compares with the ">" of the flag header before it.
        {"a shared sign", {"page_story=1", "page_flag7>4", "page_story?0", "x"}, {3}},
        {"the flag number before the sign", {"page_flag12=0", "x"}, {1}},
        {"an error after a header that applied", {"page_story=1", "page_flag2>z"}, {1, not_int}},
        {"an error ends the scan", {"page_flag2>z", "page_story=1"}, {0, not_int}},
        {"flag 51", {"page_flag51=0"}, {0, script::Message{script::MessageId::flag_out_of_range, {"51"}}}},
        {"flag 0",
         {"page_story=1", "page_flag0=0", "page_story=1"},
         {1, script::Message{script::MessageId::flag_out_of_range, {"0"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(script::entry_line(buffer(c.lines), 1, script::Flags{}), c.entry);
    }
}

}  // namespace

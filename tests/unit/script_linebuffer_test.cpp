// The line buffer: line breaks, NUL, long lines, the size limit.
#include <gtest/gtest.h>

#include "script/error.h"
#include "script/linebuffer.h"

TEST(LineBuffer, SplitsAtEveryKindOfLineBreak) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n\n", {"", ""}},
        {"\r\r\r", {"", "", ""}},
        {"\n\r", {"", ""}},
        {"", {}},
        {std::string("ab\0cd\r\nef", 9), {"ab"}},
        {std::string("\0ab", 3), {}},
    };
    for (const auto& c : cases) {
        LineBuffer buffer;
        buffer.load(c.text);
        ASSERT_EQ(buffer.count(), c.lines.size()) << testing::PrintToString(c.text);
        for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(buffer.line(i), c.lines[i]);
        EXPECT_EQ(buffer.line(c.lines.size()), "");
    }
}

TEST(LineBuffer, LongLinesAndTheLimit) {
    LineBuffer buffer;
    buffer.load(std::string(5000, 'a') + "\r\nb");
    EXPECT_EQ(buffer.line(0), std::string(LineBuffer::max_line, 'a'));
    EXPECT_EQ(buffer.line(1), "b");

    EXPECT_THROW(buffer.load(std::string(LineBuffer::max_text + 1, 'x')), script::Error);
    EXPECT_EQ(buffer.line(1), "b");  // the old content stays
    // The limit counts the text before its first NUL.
    buffer.load(std::string(10, 'x') + '\0' + std::string(LineBuffer::max_text, 'y'));
    EXPECT_EQ(buffer.line(0), std::string(10, 'x'));
    buffer.load(std::string(LineBuffer::max_text, 'z'));
    EXPECT_EQ(buffer.count(), 1u);
}

// The line buffer: line breaks, NUL, long lines, the size limit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// A text handed over is held as it is: its lines are views into it, and one refused leaves the
// old content in place.
TEST(LineBuffer, TakesOverAText) {
    auto take = [](const std::string& text) {
        std::unique_ptr<char[]> owned(new char[text.size()]);
        std::memcpy(owned.get(), text.data(), text.size());
        return owned;
    };
    LineBuffer buffer;
    const std::string text = "ab\r\ncd\nef";
    auto owned = take(text);
    const char* held = owned.get();
    buffer.load(std::move(owned), text.size());
    ASSERT_EQ(buffer.count(), 3u);
    EXPECT_EQ(buffer.line(1), "cd");
    EXPECT_EQ(buffer.line(1).data(), held + 4);

    const std::string big(LineBuffer::max_text + 1, 'x');
    EXPECT_THROW(buffer.load(take(big), big.size()), script::Error);
    EXPECT_EQ(buffer.line(2), "ef");
    EXPECT_EQ(buffer.line(2).data(), held + 7);
}

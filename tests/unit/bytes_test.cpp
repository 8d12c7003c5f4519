// Byte text: cuts, removals, searches and the integer conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "script/bytes.h"

// Positions count from 1, and a start below 1 is moved to 1 without shortening the length: start
// -5 with length 2 still gives "ab". A length past the end is cut to what is left, so 5,9 gives
// "e". A start past the end, or a length of zero or less, gives an empty string.
TEST(Bytes, Copy) {
    struct Case {
        std::int64_t start, length;
        std::string expected;
    };
    const Case cases[] = {
        {1, 3, "abc"}, {2, 2, "bc"}, {0, 2, "ab"}, {-5, 2, "ab"}, {5, 1, "e"},      {5, 9, "e"},
        {6, 1, ""},    {99, 1, ""},  {2, 0, ""},   {2, -1, ""},   {1, 99, "abcde"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bytes::copy("abcde", c.start, c.length), c.expected) << c.start << "," << c.length;
}

TEST(Bytes, Remove) {
    struct Case {
        std::int64_t start, length;
        std::string expected;
    };
    // A start of 0 removes nothing here, whereas copy() treats it as 1. Too long a length is cut
    // at the end of the text: 4,9 takes "de" away.
    const Case cases[] = {
        {1, 2, "cde"},   {4, 9, "abc"},   {5, 1, "abcd"},   {0, 2, "abcde"},
        {6, 1, "abcde"}, {2, 0, "abcde"}, {2, -3, "abcde"},
    };
    for (const auto& c : cases) {
        // remove() changes its argument in place, so each case needs a fresh string.
        std::string text = "abcde";
        bytes::remove(text, c.start, c.length);
        EXPECT_EQ(text, c.expected) << c.start << "," << c.length;
    }
}

TEST(Bytes, PosFindsTheFirstOccurrenceByBytes) {
    // The text searched for comes first. The result counts from 1, so 0 is free to mean "not
    // found", which is also the answer for an empty search text.
    EXPECT_EQ(bytes::pos("end", "xendyend"), 2);
    EXPECT_EQ(bytes::pos("end", "en"), 0);
    EXPECT_EQ(bytes::pos("", "abc"), 0);
    // ソ is 83 5C: a search for the backslash finds its second byte.
    EXPECT_EQ(bytes::pos("\\", "a\x83\x5c"), 3);
    // The order is the reverse of pos(): the whole text first, then the prefix.
    EXPECT_TRUE(bytes::starts_with("slctA", "slct"));
    EXPECT_FALSE(bytes::starts_with("slc", "slct"));
}

// A backslash of its own is a folder separator; one that is the second byte of a double-byte
// character (0x955C is 表) belongs to that character.
TEST(Bytes, WithSlashes) {
    struct Case {
        std::string text, expected;
    };
    // In 95 5C 5C the first 5C completes the character begun by 95 and stays, and only the second
    // becomes a slash. A lead byte at the very end has no partner and is kept.
    const Case cases[] = {
        {"ch1/a", "ch1/a"},         {"ch1\\a", "ch1/a"},     {"\\\\", "//"},
        {"ch\x95\\a", "ch\x95\\a"}, {"\x95\\\\", "\x95\\/"}, {"a\x95", "a\x95"},
    };
    for (const auto& c : cases) EXPECT_EQ(bytes::with_slashes(c.text), c.expected) << c.text;
}

TEST(Bytes, IntegerConversion) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;  // nothing: a conversion error
    };
    // Decimal text must fit a signed 32-bit integer, but hexadecimal text is taken as a 32-bit
    // pattern, so $FFFFFFFF is -1. Leading zeros do not count towards its size. Spaces may only
    // lead.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"  12", 12},
        {" -3", -3},
        {"+5", 5},
        {"-0", 0},
        {"$1F", 31},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0X10", 16},
        {"-$10", -16},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"$000000001", 1},
        {"$100000000", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"1 ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"x", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"$1G", std::nullopt},
        {"\t1", std::nullopt},
        {"１", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // This asks whether a value is present, not whether it is nonzero, so the cases expecting
        // 0 are still compared.
        if (c.value) {
            EXPECT_EQ(bytes::to_int(c.text), *c.value);
        } else {
            EXPECT_THROW(bytes::to_int(c.text), bytes::ConversionError);
        }
    }
}

TEST(Bytes, ConversionErrorCarriesTheWholeText) {
    try {
        bytes::to_int(" 1 2");
        // Reached only when nothing was thrown; without it a conversion that succeeded would pass
        // the test.
        FAIL() << "no error";
    } catch (const bytes::ConversionError& e) {
        // "' 1 2' は整数ではありません" in Shift-JIS.
        EXPECT_EQ(std::string(e.what()),
                  "' 1 2' \x82\xcd\x90\xae\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
    }
}

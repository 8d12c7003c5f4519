// The toolkit's text helpers: the error box's full stop, Shift-JIS conversion, message templates
// and resource lookup.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "base/text.h"
#include "gui/application.h"
#include "gui/error.h"
#include "gui/resources.h"
#include "gui/text.h"
#include "tests/support/iconv.h"

namespace {

TEST(GuiErrorBox, AppendsAFullStopUnlessTheLastCharacterSortsAtOrBelowIt) {
    struct Case {
        std::string message;
        std::string shown;
    };
    const std::string so = "\x83\x5C";  // ソ: its trail byte is 0x5C, a backslash if read alone
    const Case cases[] = {
        {"", ""},
        {"done.", "done."},
        {"stop!", "stop!"},
        {"space ", "space "},
        {"(paren)", "(paren)"},
        {"a,b,", "a,b,"},
        {"slash/", "slash/."},
        {"digit 0", "digit 0."},
        {"letter a", "letter a."},
        {"\x82\xA0", "\x82\xA0."},  // あ
        {"\x81\x42", "\x81\x42."},  // 。 ends in 0x42 but is one double-byte character
        {"x" + so, "x" + so + "."},
        {"\x81\x40", "\x81\x40."},                // the ideographic space is double-byte too
        {"half-width \xB1", "half-width \xB1."},  // ｱ, a single byte above 0x80
        {"lone lead \x82", "lone lead \x82."},
    };
    for (const Case& c : cases) EXPECT_EQ(gui::error_box_text(c.message), c.shown) << c.message;
}

TEST(GuiText, ConvertsCodePage932ToUtf8) {
    struct Case {
        std::string sjis;
        std::string utf8;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"\x82\xA0\x82\xA2", "あい"},
        {"\x5C", "\\"},                // a backslash, not a yen sign
        {"\x7E", "~"},                 // a tilde, not an overline
        {"\x81\x60", "\xEF\xBD\x9E"},  // U+FF5E, code page 932's wave dash
        {"\x81\x7C", "\xEF\xBC\x8D"},  // U+FF0D, code page 932's minus
        {"\x87\x40", "①"},             // an NEC special character
        {"\xB1", "ｱ"},                 // half-width katakana
        {"\x83\x5C", "ソ"},
        {"ab\x82", "ab"},  // an unfinished double-byte character is dropped
        {"\x82", ""},
        {"a\x80z", "a\xEF\xBF\xBDz"},  // an invalid byte becomes U+FFFD
        {"\xFF\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(gui::to_utf8(c.sjis), c.utf8) << c.utf8;
}

TEST(GuiText, ConvertsUtf8LiteralsToCodePage932) {
    EXPECT_EQ(gui::sjis("あ ア\\～"), "\x82\xA0 \x83\x41\\\x81\x60");
    EXPECT_EQ(gui::sjis("a€b"), "a?b");                 // code page 932 has no euro sign
    EXPECT_EQ(gui::sjis("a\xF0\x9F\x98\x80z"), "a?z");  // a four-byte character is skipped whole
    EXPECT_EQ(gui::to_utf8(gui::sjis("ストリームからの読み込みエラー")), "ストリームからの読み込みエラー");
}

// A path in a message shows as the system's text: in Shift-JIS where code page 932 has each
// character and gives it back the same, marked where it has not, escaped where it is not UTF-8 or
// a control character.
TEST(GuiText, PathsInMessagesShowAsTheSystemsText) {
    struct Case {
        std::string path;
        std::string shown;
        std::string sjis;  // how it is written in the message, when not marked
    };
    const Case cases[] = {
        {"/tmp/ゲーム/a\\b~", "/tmp/ゲーム/a\\b~", gui::sjis("/tmp/ゲーム/a\\b~")},
        {"ｱ①～", "ｱ①～", gui::sjis("ｱ①～")},
        {"Café", "Café", ""},
        {"\xE3\x80\x9C", "\xE3\x80\x9C", ""},  // U+301C: code page 932 gives it back as U+FF5E
        {"a\xF0\x9F\x98\x80z", "a\xF0\x9F\x98\x80z", ""},
        {"bad\xFF", "bad\\xFF", "bad\\xFF"},
        {"\xC3", "\\xC3", "\\xC3"},                              // an unfinished character
        {"\xC0\xAF", "\\xC0\\xAF", "\\xC0\\xAF"},                // an overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},  // a surrogate
        {"a\nb\x7F", "a\\x0Ab\\x7F", "a\\x0Ab\\x7F"},
        {"\xC2\x9B", "\\xC2\\x9B", "\\xC2\\x9B"},  // a C1 control
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string text = gui::path_text(c.path);
        EXPECT_EQ(gui::to_utf8(text), c.shown);
        EXPECT_EQ(gui::path_utf8(c.path), c.shown);
        if (!c.sjis.empty()) {
            EXPECT_EQ(text, c.sjis);
        }
        // Marked or not, the message is read as Shift-JIS around the path.
        EXPECT_EQ(gui::to_utf8(gui::sjis("「") + text + gui::sjis("」")), "「" + c.shown + "」");
    }
    // The mark before anything but a whole UTF-8 character other than ASCII is an invalid byte,
    // as before, and what follows it is read as Shift-JIS.
    for (const std::string rest : {"A", "\xC3z", "\xED\xA0\x80", "\xC0\xAF", "\xE3\x80"})
        EXPECT_EQ(gui::to_utf8(gui::path_mark + rest), "\xEF\xBF\xBD" + gui::to_utf8(rest)) << rest;
}

#if __has_include(<iconv.h>)

// Both conversions give what glibc's converters gave, byte for byte, the rules for invalid and
// unfinished input included: every text of one or two bytes, and every text of three or four bytes
// made of the bytes where the rules change.
TEST(GuiText, ConvertsAsGlibcsConvertersWithTheGamesRulesForBadInput) {
    const test_support::Iconv to_utf8("UTF-8", "CP932"), to_sjis("CP932", "UTF-8");
    ASSERT_TRUE(to_utf8.ok() && to_sjis.ok());
    const auto expected_utf8 = [&](std::string_view in) {
        return to_utf8.convert(in, [](std::string& out, std::string_view) {
            out += "\xEF\xBF\xBD";
            return std::size_t{1};
        });
    };
    const auto expected_sjis = [&](std::string_view in) {
        return to_sjis.convert(in, [](std::string& out, std::string_view rest) {
            const auto lead = static_cast<unsigned char>(rest.front());
            out += '?';
            return std::size_t{lead >= 0xF0 ? 4u : lead >= 0xE0 ? 3u : lead >= 0xC0 ? 2u : 1u};
        });
    };
    int differences = 0;
    const auto check = [&](const std::string& in) {
        // The path mark before a UTF-8 character is the game's own rule, held by the tests above.
        const bool marked = in.find(gui::path_mark) != std::string::npos;
        if (!marked && gui::to_utf8(in) != expected_utf8(in) && ++differences < 10)
            ADD_FAILURE() << "to_utf8 of " << testing::PrintToString(in);
        if (gui::sjis(in) != expected_sjis(in) && ++differences < 10)
            ADD_FAILURE() << "sjis of " << testing::PrintToString(in);
    };
    for (int a = 0; a < 256; ++a) {
        check(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) check({static_cast<char>(a), static_cast<char>(b)});
    }
    const unsigned char edges[] = {0x00, 0x41, 0x5C, 0x7F, 0x80, 0x81, 0x8F, 0x90, 0x9F, 0xA0, 0xA1, 0xBF, 0xC0, 0xC1,
                                   0xC2, 0xC3, 0xDF, 0xE0, 0xE3, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFC, 0xFD, 0xFF};
    for (const unsigned char a : edges)
        for (const unsigned char b : edges)
            for (const unsigned char c : edges) {
                const std::string three{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
                check(three);
                for (const unsigned char d : edges) check(three + static_cast<char>(d));
            }
    EXPECT_EQ(differences, 0);
}

#endif

TEST(GuiText, FormatMessageReplacesTheFirstPlaceholderOnly) {
    EXPECT_EQ(base::format("'%s' is %s", "x"), "'x' is %s");
    EXPECT_EQ(base::format("none", "x"), "none");
    EXPECT_EQ(base::format(gui::sjis("%s リソースが見つかりません"), "TALK1"),
              "TALK1 " + gui::sjis("リソースが見つかりません"));
}

TEST(GuiResources, FindsByTypeAndNameIgnoringCase) {
    static const std::uint8_t one[] = {1, 2, 3};
    static const std::uint8_t two[] = {4};
    static const gui::Resource table[] = {
        {"TEXT", "talk1", one, one + 3},
        {"BITMAP", "TITLE", two, two + 1},
        {"TEXT", "TITLE", one + 1, one + 3},
    };
    gui::set_resources(table);

    const auto found = gui::find_resource("text", "TALK1");
    EXPECT_EQ(found.data(), one);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_EQ(gui::find_resource("Bitmap", "title").data(), two);
    EXPECT_EQ(gui::find_resource("TEXT", "Title").data(), one + 1);

    struct Missing {
        const char* type;
        const char* name;
    };
    for (const Missing m : {Missing{"TEXT", "Talk2"}, Missing{"JPEG", "talk1"}, Missing{"TEXT", "talk"}}) {
        try {
            gui::find_resource(m.type, m.name);
            ADD_FAILURE() << m.name << " was found";
        } catch (const gui::Error& e) {
            EXPECT_EQ(std::string(e.what()), m.name + gui::sjis(" リソースが見つかりません"));
        }
    }
}

}  // namespace

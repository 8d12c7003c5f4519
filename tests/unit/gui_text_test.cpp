// The toolkit's text helpers: the error box's full stop, Shift-JIS conversion, message templates
// and resource lookup.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "gui/application.h"
#include "gui/error.h"
#include "gui/resources.h"
#include "gui/text.h"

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

TEST(GuiText, FormatMessageReplacesTheFirstPlaceholderOnly) {
    EXPECT_EQ(gui::format_message("'%s' is %s", "x"), "'x' is %s");
    EXPECT_EQ(gui::format_message("none", "x"), "none");
    EXPECT_EQ(gui::format_message(gui::sjis("%s リソースが見つかりません"), "TALK1"),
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

// The script library's messages, written there as Shift-JIS bytes, are the game's texts.
#include <gtest/gtest.h>

#include "gui/text.h"
#include "script/error.h"

TEST(ScriptMessages, AreTheGameTextsInShiftJis) {
    namespace m = script::message;
    EXPECT_EQ(m::flag_out_of_range, gui::sjis("フラグ番号 %s は 1 から 50 の範囲にありません"));
    EXPECT_EQ(m::no_choices, gui::sjis("選択肢の行に選択肢がありません"));
    EXPECT_EQ(m::text_too_large, gui::sjis("文字列の大きさがメモの制限を越えました"));
    EXPECT_EQ(m::endless_tests, gui::sjis("%s 行目から先の条件ジャンプが終わりません"));
    EXPECT_EQ(m::bad_picture_name, gui::sjis("画像の名前 \"%s\" は使えません"));
}

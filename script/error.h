// The script language's one exception type, and the texts it carries: Shift-JIS bytes, as the
// game shows them in its error box.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "base/text.h"

namespace script {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the first "%s" of a Shift-JIS template with arg.
using base::format;

// The messages of the script language, as Shift-JIS bytes; the UTF-8 text above each.
namespace message {

// "フラグ番号 %s は 1 から 50 の範囲にありません"
inline constexpr std::string_view flag_out_of_range =
    "\x83t\x83\x89\x83O\x94\xd4\x8d\x86 %s \x82\xcd 1 \x82\xa9\x82\xe7 50 "
    "\x82\xcc\x94\xcd\x88\xcd\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
// "選択肢の行に選択肢がありません"
inline constexpr std::string_view no_choices =
    "\x91I\x91\xf0\x8e\x88\x82\xcc\x8ds\x82\xc9\x91I\x91\xf0\x8e\x88\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
// "文字列の大きさがメモの制限を越えました"
inline constexpr std::string_view text_too_large =
    "\x95\xb6\x8e\x9a\x97\xf1\x82\xcc\x91\xe5\x82\xab\x82\xb3\x82\xaa\x83\x81\x83\x82\x82\xcc\x90\xa7\x8c\xc0"
    "\x82\xf0\x89z\x82\xa6\x82\xdc\x82\xb5\x82\xbd";
// "%s 行目から先の条件ジャンプが終わりません"
inline constexpr std::string_view endless_tests =
    "%s \x8ds\x96\xda\x82\xa9\x82\xe7\x90\xe6\x82\xcc\x8f\xf0\x8c\x8f\x83W\x83\x83\x83\x93\x83v\x82\xaa\x8fI"
    "\x82\xed\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
// "画像の名前 \"%s\" は使えません"
inline constexpr std::string_view bad_picture_name =
    "\x89\xe6\x91\x9c\x82\xcc\x96\xbc\x91O \"%s\" \x82\xcd\x8eg\x82\xa6\x82\xdc\x82\xb9\x82\xf1";

}  // namespace message

}  // namespace script

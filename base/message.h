// The messages every layer of the game raises, as data: which message and what it holds. They are
// put into words only where they are shown, in the edition's language; here is each one's form as
// the game says it in Japanese, the words the catalogues translate.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class MessageId {
    // The script language.
    flag_out_of_range,
    no_choices,
    text_too_large,
    endless_tests,
    bad_picture_name,
    not_an_integer,
    // Files, pictures, faces and resources.
    file_not_opened,
    jpeg_error,
    bitmap_invalid,
    stream_read_error,
    picture_format_unknown,
    font_settings_unread,
    font_not_opened,
    resource_not_found,
    // The program's own, which cannot start.
    no_display,
    no_japanese_face,
    // A reason the system or a library gave in its own words, shown as it gave it: "%s".
    system,
    count_,
};

// Each message's form, in the order of MessageId: Shift-JIS bytes with "%s" for each thing it
// holds (a number, a name, a path or the system's reason, in the order the message names them).
// The game's own error texts in Japanese, byte for byte; those of the program's own that it cannot
// start without, in English. tools/update-po reads this table into the catalogues' templates.
inline constexpr std::array<std::string_view, static_cast<std::size_t>(MessageId::count_)> message_forms = {
    // flag_out_of_range: フラグ番号 %s は 1 から 50 の範囲にありません
    "\x83t\x83\x89\x83O\x94\xd4\x8d\x86 %s \x82\xcd 1 \x82\xa9\x82\xe7 50 "
    "\x82\xcc\x94\xcd\x88\xcd\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
    // no_choices: 選択肢の行に選択肢がありません
    "\x91I\x91\xf0\x8e\x88\x82\xcc\x8ds\x82\xc9\x91I\x91\xf0\x8e\x88\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
    // text_too_large: 文字列の大きさがメモの制限を越えました
    "\x95\xb6\x8e\x9a\x97\xf1\x82\xcc\x91\xe5\x82\xab\x82\xb3\x82\xaa\x83\x81\x83\x82\x82\xcc\x90\xa7\x8c\xc0\x82\xf0"
    "\x89z\x82\xa6\x82\xdc\x82\xb5\x82\xbd",
    // endless_tests: %s 行目から先の条件ジャンプが終わりません
    "%s "
    "\x8ds\x96\xda\x82\xa9\x82\xe7\x90\xe6\x82\xcc\x8f\xf0\x8c\x8f\x83W\x83\x83\x83\x93\x83v\x82\xaa\x8fI\x82\xed\x82"
    "\xe8\x82\xdc\x82\xb9\x82\xf1",
    // bad_picture_name: 画像の名前 "%s" は使えません
    "\x89\xe6\x91\x9c\x82\xcc\x96\xbc\x91O \"%s\" \x82\xcd\x8eg\x82\xa6\x82\xdc\x82\xb9\x82\xf1",
    // not_an_integer: '%s' は整数ではありません
    "'%s' \x82\xcd\x90\xae\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
    // file_not_opened: ファイル "%s" は開けません。%s
    "\x83t\x83@\x83"
    "C\x83\x8b \"%s\" \x82\xcd\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81"
    "B%s",
    // jpeg_error: JPEG エラー #%s
    "JPEG \x83G\x83\x89\x81[ #%s",
    // bitmap_invalid: ビットマップイメージが不正です
    "\x83r\x83"
    "b\x83g\x83}\x83"
    "b\x83v\x83"
    "C\x83\x81\x81[\x83W\x82\xaa\x95s\x90\xb3\x82\xc5\x82\xb7",
    // stream_read_error: ストリームからの読み込みエラー
    "\x83X\x83g\x83\x8a\x81[\x83\x80\x82\xa9\x82\xe7\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x83G\x83\x89\x81[",
    // picture_format_unknown: 拡張子 .%s の画像形式は処理できません
    "\x8ag\x92\xa3\x8eq .%s "
    "\x82\xcc\x89\xe6\x91\x9c\x8c`\x8e\xae\x82\xcd\x8f\x88\x97\x9d\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1",
    // font_settings_unread: フォントの設定を読み込めません
    "\x83t\x83H\x83\x93\x83g\x82\xcc\x90\xdd\x92\xe8\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1",
    // font_not_opened: フォント %s を開けません
    "\x83t\x83H\x83\x93\x83g %s \x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1",
    // resource_not_found: %s リソースが見つかりません
    "%s \x83\x8a\x83\\\x81[\x83X\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
    // no_display: no display could be opened (%s)
    "no display could be opened (%s)",
    // no_japanese_face: No Japanese font was found: install the Debian package fonts-ipafont-gothic
    "No Japanese font was found: install the Debian package fonts-ipafont-gothic",
    // system: the reason as given
    "%s",
};

constexpr std::string_view form_of(MessageId id) { return message_forms[static_cast<std::size_t>(id)]; }

// A message: which, and what it holds, each a text of the game (Shift-JIS bytes).
struct Message {
    MessageId id = MessageId::system;
    std::vector<std::string> args{};
    bool operator==(const Message&) const = default;
};

// The message in the game's own words: its form with each "%s" filled in turn.
std::string japanese(const Message& message);

// What the game, the toolkit and the script language throw: a message, with its Japanese words as
// `what()` for whatever has no edition to word it in.
class Error : public std::runtime_error {
public:
    explicit Error(Message message);
    const Message& message() const { return m_message; }

private:
    Message m_message;
};

}  // namespace base

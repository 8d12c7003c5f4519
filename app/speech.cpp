// The game's voice: the speaker made when speech is first turned on, the words the game says of its
// own in the edition's language, and a line's text made ready to speak.
#include "app/speech.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "app/edition.h"
#include "app/reading.h"
#include "base/text.h"
#include "gui/text.h"

namespace app {

namespace {

bool english() { return edition() == Edition::english; }

// The game's own words (UTF-8), in the edition's language: the catalogue's, in `context`; in
// Japanese as the voice reads them.
std::string spoken(std::string_view japanese, std::string_view context = "speech") {
    if (!english()) return reading(context, japanese).value_or(std::string(japanese));
    const auto found = catalogue().find(context, japanese);
    return std::string(found ? *found : japanese);
}

// The game's own text (UTF-8) in `context` as the player reads it: the Japanese, or the edition's
// translation.
std::string shown_own(std::string_view context, std::string_view japanese) {
    if (!english()) return std::string(japanese);
    const auto found = catalogue().find(context, japanese);
    return std::string(found ? *found : japanese);
}

// The help of each screen, in the game's own Japanese (context "keys"), in the order of HelpScreen.
constexpr std::string_view help_texts[] = {
    "タイトルです。\n"
    "クリック、Enter、Space で始めます。\n"
    "V で読み上げのオンとオフ、R でもう一度聞けます。\n"
    "F11 で全画面、F1 でこのヘルプです。\n"
    "パッドは A で始め、Y で読み上げ、X でもう一度、Back でヘルプです。",
    "メニューです。\n"
    "1 から 4 か、クリックでコマンドを選びます。\n"
    "上と下か Tab で選んで、Enter か Space で決めます。\n"
    "R でもう一度、PageUp かホイールで今までのせりふを聞けます。\n"
    "V で読み上げ、F11 で全画面、F1 でこのヘルプです。\n"
    "パッドは十字キーで選び、A で決め、X でもう一度、L ボタンで今までのせりふ、Y で読み上げです。",
    "ヌガロールが話しています。\n"
    "クリック、Enter、Space で先へ進みます。\n"
    "R でもう一度、PageUp かホイールで今までのせりふを聞けます。\n"
    "V で読み上げ、F11 で全画面、F1 でこのヘルプです。\n"
    "パッドは A で先へ、X でもう一度、L ボタンで今までのせりふ、Y で読み上げです。",
    "答えを選んでください。\n"
    "1 から 4 か、クリックで答えを選びます。\n"
    "上と下か Tab で選んで、Enter か Space で決めます。\n"
    "R でせりふと答えをもう一度、PageUp かホイールで今までのせりふを聞けます。\n"
    "V で読み上げ、F11 で全画面、F1 でこのヘルプです。\n"
    "パッドは十字キーで選び、A で決め、X でもう一度、L ボタンで今までのせりふ、Y で読み上げです。",
    "おしまいです。\n"
    "クリック、Enter、Space でお別れして、ゲームを閉じます。\n"
    "R でもう一度、PageUp かホイールで今までのせりふを聞けます。\n"
    "V で読み上げ、F11 で全画面、F1 でこのヘルプです。\n"
    "パッドは A でお別れ、X でもう一度、L ボタンで今までのせりふ、Y で読み上げです。",
};

// The reasons a file cannot be read that the game says in its own words (context "reason"), by the
// system's error number.
struct Reason {
    int error;
    std::string_view japanese;
};
constexpr Reason reasons[] = {
    {ENOENT, "そのファイルはありません。"}, {ENOTDIR, "そのファイルはありません。"},
    {EACCES, "読む許可がありません。"},     {EPERM, "読む許可がありません。"},
    {EISDIR, "フォルダーです。"},           {EFBIG, "大きすぎます。"},
    {EOVERFLOW, "大きすぎます。"},          {ENAMETOOLONG, "名前が長すぎます。"},
    {EIO, "読み込めませんでした。"},
};

// The system's reason (its own words, as std::strerror gave them to the message) in the edition's
// words, Shift-JIS; a reason the game has no words for is left out in Japanese, which a Japanese
// voice cannot say in English.
std::string spoken_reason(const std::string& system_words) {
    for (const Reason& r : reasons)
        if (system_words == std::strerror(r.error)) return gui::sjis(spoken(r.japanese, "reason"));
    return english() ? system_words : std::string();
}

// The last part of a path (Shift-JIS, as a message holds it): after its last "/", or "\\" on a
// Windows drive's path, stepping over the second byte of each double-byte character.
std::string file_name(const std::string& path) {
    const bool drive = path.size() >= 2 && path[1] == ':';
    std::size_t start = 0;
    for (std::size_t at = 0; at < path.size(); ++at) {
        const auto c = static_cast<unsigned char>(path[at]);
        if (c == '/' || (drive && c == '\\'))
            start = at + 1;
        else if (base::is_lead(c))
            ++at;
    }
    return path.substr(start);
}

// The length of the decoration symbol that `text` begins with, or 0.
std::size_t decoration_at(std::string_view text) {
    for (const std::string_view symbol : decoration_symbols())
        if (text.starts_with(symbol)) return symbol.size();
    return 0;
}

}  // namespace

std::string edition_language() { return edition_code(edition()); }

std::string spoken_words(const std::string& where, std::int32_t k, const std::string& words, bool builtin) {
    if (where != "menu" && !builtin) return words;
    return reading(where == "menu" ? where : where + ":choice" + std::to_string(k), words).value_or(words);
}

std::string title_words() { return spoken("ヌガロールガール。クリック、Enter、Space で始めます。"); }

std::string speech_on_words() { return spoken("読み上げ オン"); }

std::string speech_off_words() { return spoken("読み上げ オフ"); }

std::string ending_words() { return spoken("だいすき"); }

std::string ok_button_words() { return spoken("OK ボタン"); }

std::string help_hint_words() { return spoken("F1 でヘルプ。"); }

std::string help_text(HelpScreen screen) { return shown_own("keys", help_texts[static_cast<std::size_t>(screen)]); }

std::string spoken_help(HelpScreen screen) {
    const std::string_view japanese = help_texts[static_cast<std::size_t>(screen)];
    return spoken_text(english() ? help_text(screen) : reading("keys", japanese).value_or(std::string(japanese)));
}

std::string spoken_message(const base::Message& message) {
    base::Message said = message;
    if (said.id == base::MessageId::file_not_opened && said.args.size() == 2) {
        said.args[0] = file_name(said.args[0]);
        said.args[1] = spoken_reason(said.args[1]);
    }
    return gui::to_utf8(message_reading(said).value_or(shown_message(said)));
}

std::string spoken_line(const std::vector<std::string>& rows) {
    std::string joined;
    for (const std::string& row : rows) joined += gui::to_utf8(row) + '\n';
    return spoken_text(joined);
}

std::string spoken_text(std::string_view rows) {
    // UTF-8 never holds one character's bytes inside another's: the brackets and the ideographic
    // spaces are found where they are. The blanks between words are one space, none at either end;
    // a row's end, with the indentation and the blanks about it, is a space between English words
    // and nothing in Japanese, which is written without spaces between words.
    const bool rows_apart = english();
    std::string text;
    bool blank = false, row_end = false;
    for (std::size_t at = 0; at < rows.size();) {
        const std::string_view rest = rows.substr(at);
        if (rest.starts_with("「") || rest.starts_with("」")) {
            at += std::string_view("「").size();
        } else if (rest[0] == '\n') {
            row_end = true;
            ++at;
        } else if (rest.starts_with("　") || rest[0] == ' ' || rest[0] == '\t') {
            blank = true;
            at += rest[0] == ' ' || rest[0] == '\t' ? 1 : std::string_view("　").size();
        } else if (const auto symbol = decoration_at(rest)) {
            // A decoration is not said: it parts the words about it as a blank would.
            blank = true;
            at += symbol;
        } else {
            if ((row_end ? rows_apart : blank) && !text.empty()) text += ' ';
            blank = row_end = false;
            text += rest[0];
            ++at;
        }
    }
    return text;
}

void Voice::set_on(bool on) {
    m_on = on;
    if (!on || (m_speaker && !m_speaker->failed())) return;
    // Each time speech is asked for and cannot be had, one line says why; the game plays on silent.
    m_speaker = std::make_unique<platform::Speaker>(
        "nugaroll", [](const std::string& why) { std::fprintf(stderr, "nugaroll: no speech: %s\n", why.c_str()); });
}

void Voice::say(const std::string& text) {
    if (!m_on || !m_speaker) return;
    // A voice would say a decoration by its name ("eighth note").
    const std::string said = without_decoration(text);
    if (!said.empty()) m_speaker->say(said, edition_language());
}

void Voice::say_sjis(const std::string& text) {
    if (m_on) say(gui::to_utf8(text));
}

void Voice::cancel() {
    if (m_on && m_speaker) m_speaker->cancel();
}

void Voice::end() {
    if (m_speaker) m_speaker->quit();
}

}  // namespace app

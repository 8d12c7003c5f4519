// Starting a script: its source (an override file in text/, else the built-in one) and the entry
// line chosen by its page headers.
#include "app/form.h"
#include "app/paths.h"
#include "gui/files.h"
#include "gui/resources.h"
#include "script/bytes.h"
#include "script/parse.h"

void TForm1::messagestart() {
    clearcommand();
    mesmodeon();

    // The game spells the override ".\text\" + name + ".txt": the folder text in the working
    // directory, else in the player's data folder.
    const std::string path = data_path("text/" + storyname + ".txt");
    if (gui::file_exists(path)) {
        Memo1.load(gui::read_file(path, LineBuffer::max_text + 1));
    } else {
        const auto data = gui::find_resource("TEXT", storyname);
        Memo1.load(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }
    storyloaded = true;

    // The sign and the flag number are shared by every header in one scan, and every header that
    // applies overwrites the entry, so the last one in the text wins.
    std::string sign;
    std::int32_t number = 0;
    for (std::size_t h = 1; h <= Memo1.count(); ++h) {
        std::string line = Memo1.line(h - 1);
        if (bytes::starts_with(line, "page_story")) {
            const std::string c = bytes::copy(line, 11, 1);
            if (c == "=" || c == "<" || c == ">") sign = c;
            const std::int32_t n = bytes::to_int(bytes::copy(line, 12, static_cast<std::int64_t>(line.size())));
            if (script::compare(story, sign, n)) mesline = static_cast<std::int32_t>(h);
        }
        if (bytes::starts_with(line, "page_flag")) {
            for (const char* s : {"=", "<", ">"}) {
                const std::int32_t p = bytes::pos(s, line);
                if (p == 0) continue;
                sign = s;
                number = bytes::to_int(bytes::copy(line, 10, p - 10));
                line = bytes::copy(line, p + 1, static_cast<std::int64_t>(line.size()));
            }
            const std::int32_t n = bytes::to_int(line);
            if (script::compare(flag[static_cast<std::size_t>(script::flag_number(number))], sign, n))
                mesline = static_cast<std::int32_t>(h);
        }
    }

    clickmes();
}

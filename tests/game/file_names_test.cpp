// A file's path in the game's error box is the system's text, in whatever folder the game is played.
#include <filesystem>
#include <optional>
#include <string>

#include "app/authoring.h"
#include "tests/game/harness.h"

using namespace game_test;

namespace {

namespace fs = std::filesystem;

class FileNames : public Game {};

TEST_F(FileNames, AreShownInTheErrorBoxAsTheSystemsText) {
    struct Case {
        std::string folder;
        std::string shown;
    };
    const Case cases[] = {
        {"ゲーム", "ゲーム"},
        {"Café", "Café"},         // a letter Shift-JIS has not
        {"bad\xFF", "bad\\xFF"},  // a byte that is not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        new_game();
        const fs::path above = fs::current_path();
        fs::create_directories(above / c.folder / "text");
        fs::current_path(above / c.folder);
        std::ofstream("text/talk1.txt", std::ios::binary) << gui::sjis("ch009「だれ？」") << "\r\nend";
        try_script(*form, {"talk1", {}, std::nullopt});
        ASSERT_EQ(error_texts().size(), 1u);
        EXPECT_EQ(gui::to_utf8(error_texts().front()),
                  "ファイル \"" + above.string() + "/" + c.shown +
                      "/files/ch009.bmp\" は開けません。No such file or directory.");
    }
}

}  // namespace

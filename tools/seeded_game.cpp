// The game as app/main.cpp starts it, but for its chance: every draw starts from the seed given,
// as the game's tests give theirs, so that a run played the same way shows the same screen. For
// tools/make-screenshots:
//   seeded_game SEED [ja|en]
// plays the edition named (Japanese by default) with the build's catalogues and pictures.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "app/edition.h"
#include "app/paths.h"
#include "app/startup.h"
#include "gui/application.h"

int main(int argc, char** argv) {
    char* end = nullptr;
    const unsigned long seed = argc > 1 ? std::strtoul(argv[1], &end, 10) : 0;
    const std::string_view lang = argc > 2 ? argv[2] : "ja";
    if (argc < 2 || argc > 3 || *end != '\0' || seed > UINT32_MAX || (lang != "ja" && lang != "en")) {
        std::fprintf(stderr, "usage: seeded_game SEED [ja|en]\n");
        return 2;
    }
    const app::Edition edition = lang == "en" ? app::Edition::english : app::Edition::japanese;
    app::Catalogue catalogue;
    if (edition == app::Edition::english && !catalogue.load(app::catalogue_path(NUGAROLL_BUILD_LOCALEDIR, edition))) {
        std::fprintf(stderr, "seeded_game: no catalogue in %s\n", NUGAROLL_BUILD_LOCALEDIR);
        return 1;
    }
    app::set_edition(edition, std::move(catalogue));
    set_data_folders(player_data_folder("nugaroll"), NUGAROLL_BUILD_GAMEDATADIR);

    auto& app = gui::Application::instance();
    try {
        const auto form = app::start_up(game::Random([seed] { return static_cast<std::uint32_t>(seed); }));
        app.run();
    } catch (const base::Error& e) {
        app.fail(app::shown_message(e.message()));
    } catch (const std::exception& e) {
        app.fail(e.what());
    }
    app.shutdown();
    return app.failed() ? 1 : 0;
}

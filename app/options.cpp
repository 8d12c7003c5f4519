// The command line: the usage, the version, and nothing else.
#include "app/options.h"

#include <cstdio>
#include <cstring>

namespace {

void print_usage(std::FILE* to, const std::string& player, const std::string& installed) {
    std::fprintf(to,
                 "Usage: nugaroll [--help | --version] [--scale N]\n"
                 "\n"
                 "NUGAROLL GIRL: a small character-talk game in Japanese. A girl of the NUGAROLL\n"
                 "confection talks with you; call her, talk to her, call her by name, touch her,\n"
                 "and say goodbye when you are done.\n"
                 "\n"
                 "Keys and mouse:\n"
                 "  click, Enter, Space  start from the title; read on while she talks\n"
                 "  1 to 4               choose the command or the answer in that slot\n"
                 "  F11, Alt+Enter       fullscreen, and back to the window\n"
                 "To quit, say goodbye (the last command) and click the ending, or close the window.\n"
                 "\n"
                 "Files (the game writes none):\n"
                 "  files/ch001.bmp ... ch008.bmp  her pictures (Windows bitmaps)\n"
                 "  text/<script>.txt              scripts that replace built-in ones (Shift-JIS)\n"
                 "Each is looked for in the working folder first, then in\n"
                 "  %s\n"
                 "and pictures last in the game's own data folder\n"
                 "  %s\n"
                 "\n"
                 "Options:\n"
                 "  -h, --help     show this help and exit\n"
                 "  -V, --version  show the version and exit\n"
                 "  --scale N      draw the window N times larger (N from 1 to 4); without it, the\n"
                 "                 desktop's scale (GDK_SCALE, QT_SCALE_FACTOR, or Xft.dpi / 96);\n"
                 "                 never larger than the screen has room for\n",
                 player.empty() ? "(no data folder: neither XDG_DATA_HOME nor a home is set)" : player.c_str(),
                 installed.empty() ? "(unknown)" : installed.c_str());
}

}  // namespace

int command_line(int argc, char** argv, const std::string& player, const std::string& installed) {
    if (argc <= 1) return -1;
    const char* option = argv[1];
    if (argc == 2 && (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0)) {
        print_usage(stdout, player, installed);
        return 0;
    }
    if (argc == 2 && (std::strcmp(option, "--version") == 0 || std::strcmp(option, "-V") == 0)) {
        std::printf("nugaroll %s\n", NUGAROLL_VERSION);
        return 0;
    }
    if (argc > 2)
        std::fprintf(stderr, "nugaroll: too many arguments\n\n");
    else if (option[0] == '-')
        std::fprintf(stderr, "nugaroll: unknown option '%s'\n\n", option);
    else
        std::fprintf(stderr, "nugaroll: unexpected argument '%s'\n\n", option);
    print_usage(stderr, player, installed);
    return 2;
}

// The window's scale. It is taken out before the rest is read, so that it goes with any of them.
int take_scale_option(int& argc, char** argv, std::optional<int>& scale) {
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        int taken = 1;
        if (std::strcmp(argv[i], "--scale") == 0) {
            value = i + 1 < argc ? argv[i + 1] : "";
            taken = i + 1 < argc ? 2 : 1;
        } else if (std::strncmp(argv[i], "--scale=", 8) == 0) {
            value = argv[i] + 8;
        } else {
            continue;
        }
        if (std::strlen(value) != 1 || value[0] < '1' || value[0] > '4') {
            std::fprintf(stderr, "nugaroll: --scale takes a whole number from 1 to 4\n");
            return 2;
        }
        scale = value[0] - '0';
        for (int k = i; k + taken <= argc; ++k) argv[k] = argv[k + taken];
        argc -= taken;
        --i;
    }
    return -1;
}

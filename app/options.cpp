// The command line: the usage, the version, and nothing else.
#include "app/options.h"

#include <cstdio>
#include <cstring>

namespace {

void print_usage(std::FILE* to, const std::string& player, const std::string& installed) {
    std::fprintf(to,
                 "Usage: nugaroll [--help | --version]\n"
                 "\n"
                 "NUGAROLL GIRL: a small character-talk game in Japanese. A girl of the NUGAROLL\n"
                 "confection talks with you; call her, talk to her, call her by name, touch her,\n"
                 "and say goodbye when you are done.\n"
                 "\n"
                 "Keys and mouse:\n"
                 "  click, Enter, Space  start from the title; read on while she talks\n"
                 "  1 to 4               choose the command or the answer in that slot\n"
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
                 "  -V, --version  show the version and exit\n",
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

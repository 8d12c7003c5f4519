// The command line: the usage, the version and the authors' options.
#include "app/options.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "gui/text.h"
#include "script/bytes.h"

namespace {

void print_usage(std::FILE* to, const std::string& player, const std::string& installed) {
    std::fprintf(to,
                 "Usage: nugaroll [--help | --version] [--scale N]\n"
                 "       nugaroll --check [PATH...]\n"
                 "       nugaroll --export-scripts DIR\n"
                 "       nugaroll --try SCRIPT [--flag N=V]... [--stage S]\n"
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
                 "Files the game reads (playing writes none):\n"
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
                 "                 never larger than the screen has room for\n"
                 "\n"
                 "For script authors:\n"
                 "  --check [PATH...]       check scripts (files, or folders of .txt files; by default\n"
                 "                          the text folders above) without opening a window; prints\n"
                 "                          PATH:LINE: error|warning: MESSAGE, then a summary; exit\n"
                 "                          code 1 if there was an error\n"
                 "  --export-scripts DIR    write the built-in scripts into DIR as <script>.txt\n"
                 "  --try SCRIPT            start the game straight in SCRIPT (%s)\n"
                 "    --flag N=V            with flag N (1 to 50) set to V first; may be repeated\n"
                 "    --stage S             at story stage S (by default 0 for the call scripts, 1\n"
                 "                          for the others)\n",
                 player.empty() ? "(no data folder: neither XDG_DATA_HOME nor a home is set)"
                                : gui::path_utf8(player).c_str(),
                 installed.empty() ? "(none)" : gui::path_utf8(installed).c_str(), game_script_list);
}

// A usage error: its message, then the usage, on the error stream.
int refuse(const std::string& message, const std::string& player, const std::string& installed) {
    std::fprintf(stderr, "nugaroll: %s\n\n", message.c_str());
    print_usage(stderr, player, installed);
    return 2;
}

bool parse_int(const std::string& text, std::int32_t& value) {
    try {
        value = bytes::to_int(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// --try SCRIPT [--flag N=V]... [--stage S]: the message of what is wrong, or the empty text.
std::string parse_try(int argc, char** argv, Trying& trying) {
    if (argc < 3) return "--try needs the name of a script";
    trying.name = argv[2];
    if (!is_game_script(trying.name))
        return "--try: the game loads no script named '" + trying.name + "' (it loads " + game_script_list + ")";
    for (int i = 3; i < argc; i += 2) {
        const std::string option = argv[i];
        if (option != "--flag" && option != "--stage") return "--try: unknown option '" + option + "'";
        if (i + 1 >= argc) return option + " needs a value";
        const std::string value = argv[i + 1];
        std::int32_t v = 0;
        if (option == "--stage") {
            if (!parse_int(value, v)) return "--stage: '" + value + "' is not an integer";
            trying.stage = v;
            continue;
        }
        const std::size_t equals = value.find('=');
        std::int32_t n = 0;
        if (equals == std::string::npos || !parse_int(value.substr(0, equals), n) || n < 1 || n > 50)
            return "--flag: '" + value + "' is not N=V with a flag number N from 1 to 50";
        if (!parse_int(value.substr(equals + 1), v))
            return "--flag: '" + value.substr(equals + 1) + "' is not an integer";
        trying.flags.emplace_back(n, v);
    }
    return {};
}

}  // namespace

int command_line(int argc, char** argv, const std::string& player, const std::string& installed, Options& options) {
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
    if (std::strcmp(option, "--check") == 0) {
        for (int i = 2; i < argc; ++i) {
            if (argv[i][0] == '-')
                return refuse(std::string("--check: unknown option '") + argv[i] + "'", player, installed);
            options.paths.emplace_back(argv[i]);
        }
        options.action = Options::Action::check;
        return -1;
    }
    if (std::strcmp(option, "--export-scripts") == 0) {
        if (argc != 3) return refuse("--export-scripts needs one folder", player, installed);
        options.paths.emplace_back(argv[2]);
        options.action = Options::Action::export_scripts;
        return -1;
    }
    if (std::strcmp(option, "--try") == 0) {
        if (const std::string wrong = parse_try(argc, argv, options.trying); !wrong.empty())
            return refuse(wrong, player, installed);
        options.action = Options::Action::try_script;
        return -1;
    }
    if (argc > 2) return refuse("too many arguments", player, installed);
    if (option[0] == '-') return refuse(std::string("unknown option '") + option + "'", player, installed);
    return refuse(std::string("unexpected argument '") + option + "'", player, installed);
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

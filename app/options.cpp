// The command line: the usage, the version and the authors' options.
#include "app/options.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "app/edition.h"
#include "game/scripts.h"
#include "gui/text.h"
#include "script/bytes.h"

namespace {

// The help in English, a paragraph at a time as the catalogues translate it (po/ja.po has the
// Japanese; tools/update-po takes the paragraphs from here). Every line fits a terminal of 80
// columns, but for the folders it names. The scripts --try takes and the stages it starts them at
// are the core's (game/scripts.h), filled in where the paragraph has its %s.
constexpr std::string_view help_text =
    "Usage: nugaroll [--help | --version] [--scale N]\n"
    "                [--lang ja|en] [--speak]\n"
    "       nugaroll --check [PATH...]\n"
    "       nugaroll --export-scripts DIR\n"
    "       nugaroll --try SCRIPT [--flag N=V]... [--stage S] [--watch] [--scale N]\n"
    "\n"
    "NUGAROLL GIRL: a small character-talk game in Japanese. A girl of the NUGAROLL\n"
    "confection talks with you; call her, talk to her, call her by name, touch her,\n"
    "and say goodbye when you are done.\n"
    "\n"
    "Keys and mouse:\n"
    "  click, Enter, Space  start from the title; read on while she talks\n"
    "  1 to 4               choose the command or the answer in that slot\n"
    "  F11, Alt+Enter       fullscreen, and back to the window\n"
    "  V                    speech on and off (read aloud by speech-dispatcher)\n"
    "  F1                   the keys of the screen shown, said aloud and in a box\n"
    "  R                    say again what is on the screen: her line, the answers\n"
    "  PageUp, wheel up     her lines so far (the history); Up and Down move through\n"
    "                       it, Esc, PageDown past the newest or a click closes it\n"
    "  Up, Down, Tab,       move a highlight over the commands or the answers; Enter\n"
    "  Shift+Tab            or Space then chooses the one highlighted\n"
    "  Esc                  leave fullscreen\n"
    "Game controller:\n"
    "  d-pad, left stick    move the highlight, as Up and Down do\n"
    "  A                    as Enter: start, read on, choose, close a box\n"
    "  Start                fullscreen, and back to the window\n"
    "  Y                    speech on and off, as V\n"
    "  Back                 the keys of the screen shown, as F1\n"
    "  X                    say the screen again, as R\n"
    "  shoulders            the history: the left opens it and goes back, the right\n"
    "                       goes forward; B closes it\n"
    "To quit, say goodbye (the last command) and click the ending picture, or close\n"
    "the window.\n"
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
    "  --lang ja|en   play the Japanese or the English edition; without it, the\n"
    "                 locale's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): English for\n"
    "                 any language but Japanese, Japanese for C or none set\n"
    "  --speak        start with speech on: the title, each line, the menu, the\n"
    "                 choices and every box read aloud by the desktop's speech\n"
    "                 service (speech-dispatcher), in the player's own voice;\n"
    "                 without it, speech starts on when a screen reader runs\n"
    "  --no-speak     start with speech off, even when a screen reader runs\n"
    "\n"
    "For script authors:\n"
    "  --check [PATH...]     check scripts (files, or folders of .txt files; by\n"
    "                        default the text folders above) without a window;\n"
    "                        prints PATH:LINE:COLUMN: error|warning: MESSAGE, then\n"
    "                        a summary; exit status 1 if there was an error\n"
    "  --export-scripts DIR  write the built-in scripts into DIR as <script>.txt\n"
    "  --try SCRIPT          start the game straight in SCRIPT, one of the scripts\n"
    "                        %s\n"
    "    --flag N=V          with flag N (1 to 50) set to V first; may be repeated\n"
    "    --stage S           at story stage S (by default %s for the call scripts,\n"
    "                        %s for the others)\n"
    "    --watch             start the script again each time its file, or a\n"
    "                        picture it shows, is saved\n"
    "\n"
    "The script language, and what each message of --check means:\n"
    "  %s\n"
    "  (in Japanese: SCRIPTING.ja.md beside it)\n";

// `text` broken at its spaces into lines of at most `width` columns, each after the first starting
// at column `indent`, as the help's lines under an option do.
std::string wrapped(const std::string& text, std::size_t indent, std::size_t width) {
    std::string out;
    std::size_t column = indent;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::size_t length = end - at;
        if (column > indent && column + 1 + length > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (column > indent) {
            out += ' ';
            ++column;
        }
        out.append(text, at, length);
        column += length;
        at = end + 1;
    }
    return out;
}

void print_usage(const std::string& player, const std::string& installed, const std::string& guide) {
    const std::string usage = app::shown_paragraphs("help", help_text);
    // The stage a script starts at without --stage: the core's rule, for the call scripts and for
    // the rest.
    const auto stage = [](std::string_view group) {
        return std::to_string(game::starting_stage(std::string(group) + "1"));
    };
    std::fputs(app::fill(usage, {player.empty() ? "(no data folder: neither XDG_DATA_HOME nor a home is set)"
                                                : gui::path_utf8(player),
                                 installed.empty() ? "(none)" : gui::path_utf8(installed),
                                 wrapped(game::script_list(), 24, 80), stage("call"), stage("talk"),
                                 guide.empty() ? "docs/SCRIPTING.md in the game's sources"
                                               : gui::path_utf8(guide + "/SCRIPTING.md")})
                   .c_str(),
               stdout);
}

// A mistake on the command line: what is wrong, and where to read how it goes.
int refuse(const std::string& message) {
    // The text goes to the error stream, so standard output holds nothing but answers. The code 2
    // comes back from here so that a caller can end with `return refuse(...)` in one step.
    std::fprintf(stderr, "nugaroll: %s\nTry 'nugaroll --help' for more information.\n", message.c_str());
    return 2;
}

// Turns the exception bytes::to_int throws into false, so that each caller can word its own
// refusal. On failure `value` keeps what it held, since the assignment is not reached.
bool parse_int(const std::string& text, std::int32_t& value) {
    try {
        value = bytes::to_int(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// "N=V": the message of what is wrong, or the empty text.
std::string parse_flag(const std::string& value, Trying& trying) {
    // The split is at the first "=": "12=5" gives flag 12 and value 5, while in "3=4=5" the value
    // is the text "4=5".
    const std::size_t equals = value.find('=');
    std::int32_t n = 0, v = 0;
    // A missing "=" has to be caught here, before the value is cut out below: npos + 1 wraps to 0,
    // and the whole text would then be taken as the value. The range is tested only once n has
    // been read, so "0=1" and "51=1" are refused by it.
    if (equals == std::string::npos || !parse_int(value.substr(0, equals), n) || n < 1 || n > 50)
        return "--flag: '" + value + "' is not N=V with a flag number N from 1 to 50";
    if (!parse_int(value.substr(equals + 1), v)) return "--flag: '" + value.substr(equals + 1) + "' is not an integer";
    // Appended only when both halves are good. Repeated options keep their order on the command
    // line, and a flag number given twice leaves two entries.
    trying.flags.emplace_back(n, v);
    return {};
}

enum Long { scale = 256, check, export_option, try_option, flag, stage, watch, lang, speak, no_speak };

const option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"scale", required_argument, nullptr, scale},
    {"check", no_argument, nullptr, check},
    {"export-scripts", required_argument, nullptr, export_option},
    {"try", required_argument, nullptr, try_option},
    {"flag", required_argument, nullptr, flag},
    {"stage", required_argument, nullptr, stage},
    {"watch", no_argument, nullptr, watch},
    {"lang", required_argument, nullptr, lang},
    {"speak", no_argument, nullptr, speak},
    {"no-speak", no_argument, nullptr, no_speak},
    {nullptr, 0, nullptr, 0},
};

// What the reading of the command line has met so far, beside the options themselves.
struct Reading {
    const char* without_try = nullptr;  // the first option given that goes with --try
    bool action_given = false;
};

// A long option getopt_long did not take: what is wrong with it.
std::string not_taken(char** argv) {
    const std::string given = argv[optind - 1];
    // '?': an option not known, or a long one given a value it does not take.
    if (optopt != 0 && given.starts_with("--"))
        return "option '" + given.substr(0, given.find('=')) + "' takes no value";
    if (optopt != 0) return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
    return "unrecognized option '" + given + "'";
}

// --check, --export-scripts or --try, one of them at most: the mistake, or the empty text.
std::string take_action(int c, const std::string& value, Options& options, Reading& reading) {
    if (reading.action_given) return "only one of --check, --export-scripts and --try at a time";
    reading.action_given = true;
    options.action = c == check           ? Options::Action::check
                     : c == export_option ? Options::Action::export_scripts
                                          : Options::Action::try_script;
    if (c == export_option) options.paths.push_back(value);
    if (c == try_option) {
        if (!game::is_script(value)) return "--try: " + unknown_script(value);
        options.trying.name = value;
    }
    return {};
}

// One option as getopt_long returned it, with its value: the mistake it makes, or the empty text.
std::string take(int c, const std::string& value, char** argv, Options& options, Reading& reading) {
    const auto with_try = [&](const char* name) {
        reading.without_try = reading.without_try ? reading.without_try : name;
    };
    switch (c) {
    case 'h':
    case 'V':
        // The first of them is the one answered.
        if (options.answer == Options::Answer::none)
            options.answer = c == 'h' ? Options::Answer::help : Options::Answer::version;
        return {};
    case scale:
        if (value.size() != 1 || value[0] < '1' || value[0] > '4')
            return "--scale takes a whole number from 1 to 4, not '" + value + "'";
        options.scale = value[0] - '0';
        return {};
    case lang:
        if (value != "ja" && value != "en") return "--lang takes ja or en, not '" + value + "'";
        options.lang = value;
        return {};
    case check:
    case export_option:
    case try_option: return take_action(c, value, options, reading);
    case flag: with_try("--flag"); return parse_flag(value, options.trying);
    case stage: {
        std::int32_t s = 0;
        if (!parse_int(value, s)) return "--stage: '" + value + "' is not an integer";
        options.trying.stage = s;
        with_try("--stage");
        return {};
    }
    case watch:
        options.watch = true;
        with_try("--watch");
        return {};
    // The last of --speak and --no-speak decides.
    case speak: options.speak = true; return {};
    case no_speak: options.speak = false; return {};
    case ':': return std::string("option '") + argv[optind - 1] + "' requires an argument";
    default: return not_taken(argv);
    }
}

}  // namespace

int command_line(int argc, char** argv, Options& options) {
    Reading reading;
    opterr = 0;
    optind = 0;
    for (int c; (c = ::getopt_long(argc, argv, ":hV", long_options, nullptr)) != -1;) {
        const std::string wrong = take(c, optarg ? optarg : "", argv, options, reading);
        if (wrong.empty()) continue;
        // As a GNU program answers --help at once: what follows it is not refused.
        if (options.answer != Options::Answer::none) return -1;
        return refuse(wrong);
    }
    if (options.answer != Options::Answer::none) return -1;
    if (reading.without_try && options.action != Options::Action::try_script)
        return refuse(std::string(reading.without_try) + " goes with --try SCRIPT");
    for (int i = optind; i < argc; ++i) {
        if (options.action != Options::Action::check) return refuse(std::string("extra operand '") + argv[i] + "'");
        options.paths.emplace_back(argv[i]);
    }
    return -1;
}

int answer(const Options& options, const std::string& player, const std::string& installed, const std::string& guide) {
    switch (options.answer) {
    case Options::Answer::none: return -1;
    case Options::Answer::help: print_usage(player, installed, guide); break;
    case Options::Answer::version: std::printf("nugaroll %s\n", NUGAROLL_VERSION); break;
    }
    return finish_output(0);
}

// A write that failed while the text was printed (a text longer than the output's buffer) left its
// reason in errno; otherwise the last of it is written now.
int finish_output(int code) {
    int why = errno;
    if (!std::ferror(stdout)) {
        errno = 0;
        if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
        why = errno;
    }
    std::fprintf(stderr, "nugaroll: cannot write the output: %s\n", why ? std::strerror(why) : "write error");
    return 1;
}

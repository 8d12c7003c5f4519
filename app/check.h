// The script checker: every problem of a script, with its line, before anyone plays it.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CheckTotals {
    int scripts = 0, errors = 0, warnings = 0;
};

namespace script {
struct ShownLine;
}

// Where the report goes, a line at a time.
using Writer = std::function<void(const std::string& line)>;

// How check_scripts reads its files, and what more it tells.
struct CheckReading {
    // A pipe is waited for until its writer ends, as a script piped to --check is; else only what
    // it holds now is read, as the game reads it, never waiting for a writer.
    bool wait = true;
    // Each line that shows something (its pictures, its rows), after that line's findings.
    std::function<void(const script::ShownLine&)> shown;
};

// Checks each script file, or each .txt file of each folder, of `paths`, and writes a line for
// each problem as it is found, "PATH:LINE: error: MESSAGE" or "... warning: ...", in UTF-8.
// Pictures are read where the game reads them and refused for what the game refuses; rows are
// measured in the game's face, when one is installed (else `note` says why they were not). A file
// that cannot be read, or a folder that cannot be listed, is an error.
CheckTotals check_scripts(const std::vector<std::string>& paths, const Writer& write, std::string& note,
                          const CheckReading& reading = {});
// The same, the lines appended to `out`.
CheckTotals check_scripts(const std::vector<std::string>& paths, std::string& out, std::string& note);

// The built-in scripts as the English edition shows them: each shown line's English rows and each
// choice's English caption measured in the game's face, as check_scripts measures the Japanese,
// and the rows at most one more than the Japanese line has, never more than three. Reported as
// "<script> (English):LINE: warning: MESSAGE".
CheckTotals check_english(const Writer& write, std::string& note);

// The summary line in the edition's words, UTF-8: "27 scripts checked: 0 errors, 0 warnings"; of the
// English, "27 built-in scripts checked in English: ...".
std::string check_summary(const CheckTotals& totals, bool english = false);

// The line that stands for findings of a report left out, in the edition's words, UTF-8:
// "... and 12 more errors", "... and 1 more warning".
std::string left_out(int count, bool errors);

// --check: the given paths, or with none the text folders the game reads (in the working folder,
// then in the player's `player_folder`) and, in the English edition, the built-in scripts' English
// (an error when its catalogue could not be read); writes the report and the summaries; the exit
// code, 1 when there was an error, 2 when a path given is not there (then nothing is checked).
int check_command(const std::vector<std::string>& paths, const std::string& player_folder);

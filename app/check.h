// The script checker: every problem of a script, with its line, before anyone plays it.
#pragma once

#include <string>
#include <vector>

struct CheckTotals {
    int scripts = 0, errors = 0, warnings = 0;
};

// Checks each script file, or each .txt file of each folder, of `paths`, and appends a line for
// each problem, "PATH:LINE: error: MESSAGE" or "... warning: ...", in UTF-8, to `out`. Pictures
// are looked for where the game looks for them; rows are measured in the game's face, when one
// is installed (else `note` says why they were not).
CheckTotals check_scripts(const std::vector<std::string>& paths, std::string& out, std::string& note);

// The summary line: "27 scripts checked: 0 errors, 0 warnings".
std::string check_summary(const CheckTotals& totals);

// --check: the given paths, or with none the text folders the game reads (in the working folder,
// then in the player's `player_folder`); writes the report and the summary; the exit code, 1 when
// there was an error.
int check_command(const std::vector<std::string>& paths, const std::string& player_folder);

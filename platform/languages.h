// The languages the player reads, as the system keeps them: the settings a program's language is
// chosen from.
#pragma once

namespace platform {

// The value of one of the settings GNU gettext chooses a language from: "LANGUAGE" (languages in
// order, separated by colons), "LC_ALL", "LC_MESSAGES" or "LANG" (a locale's name); null when it
// is not set.
const char* language_setting(const char* name);

}  // namespace platform

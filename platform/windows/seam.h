// What the Windows code shares: paths and the system's errors as the game has them (its paths are
// UTF-8 with "/", the system's UTF-16), and the stop the window is told of.
#pragma once

#include <string>

namespace platform::windows {

std::wstring wide(const std::string& utf8);
// With "\\" turned to "/", as the game joins and splits paths.
std::string utf8(const std::wstring& text);
// The errno value closest to a Windows error code (GetLastError), so that messages read as on
// other systems.
int errno_of(unsigned long code);
// errno_of(GetLastError()).
int last_errno();

// The session is ending (WM_ENDSESSION): taken as a stop signal is (platform/signals.h).
void note_stop_signal();

}  // namespace platform::windows

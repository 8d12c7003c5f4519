// What the system says of the running program itself.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The name the program was started by, without its folder, as it signs the lines it writes to the
// terminal ("nugaroll: ...").
std::string program_name();

// Before anything is printed: where the program is built for the desktop (Windows' GUI
// subsystem), so that it opens no console window of its own, its standard output and error that
// go nowhere are joined to the console of the program that started it, if that has one: --help,
// --check and every error line reach the player's console. Elsewhere it does nothing.
void attach_console();

// The words of the command line in UTF-8, as the game reads paths. Windows hands main them in
// the system's code page, where a folder named ゲーム is lost on a system whose code page has no
// kana: there they are read again from the command line as the system keeps it, in UTF-16.
// Elsewhere they are main's own.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace platform

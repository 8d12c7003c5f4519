// The running program, as its module names it, and the console it was started from.
#include "platform/program.h"

// windows.h before the headers that build on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/folders.h"
#include "platform/windows/seam.h"

namespace platform {

std::string program_name() {
    std::string name = program_path();
    name.erase(0, name.rfind('/') + 1);
    if (name.size() > 4 && (name.ends_with(".exe") || name.ends_with(".EXE"))) name.resize(name.size() - 4);
    return name.empty() ? std::string("nugaroll") : name;
}

namespace {

bool goes_somewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// One of the standard streams, which went nowhere, written to the console from now on.
bool to_console(FILE* stream, int descriptor) {
    if (std::freopen("CONOUT$", "w", stream)) return true;
    // Wine's C library reopens no stream that had no descriptor: the console is given it as that
    // descriptor, and the stream its descriptor back.
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return false;
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_TEXT);
    if (opened < 0) {
        CloseHandle(console);
        return false;
    }
    const bool moved = _dup2(opened, descriptor) == 0;
    _close(opened);
#if !defined(_UCRT)
    if (moved && stream->_file < 0) stream->_file = descriptor;
#endif
    return moved;
}

}  // namespace

// A program for the desktop starts with no console. What it was given to write to (a file, a
// pipe) it keeps; only what goes nowhere is joined to the console it was started from (or to the
// one it has, where it was started with one: the system then refuses a second).
void attach_console() {
    const bool output = goes_somewhere(STD_OUTPUT_HANDLE), error = goes_somewhere(STD_ERROR_HANDLE);
    if (output && error) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
    if (!output) to_console(stdout, 1);
    if (!error && to_console(stderr, 2)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    if (words && count == argc) {
        for (int i = 0; i < count; ++i) out.push_back(windows::utf8(words[i]));
    } else {
        out.assign(argv, argv + argc);
    }
    if (words) LocalFree(words);
    return out;
}

}  // namespace platform

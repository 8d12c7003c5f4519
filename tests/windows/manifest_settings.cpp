// Prints what the system reads in a program's manifest: its DPI awareness, and the file of the
// common controls it is bound to, one "name=value" a line.
//   manifest_settings.exe PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = argv[1];
    context.lpResourceName = MAKEINTRESOURCEW(1);
    const HANDLE made = CreateActCtxW(&context);
    if (made == INVALID_HANDLE_VALUE) return 3;
    const wchar_t* const settings[][2] = {{L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"},
                                          {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"}};
    for (const auto& setting : settings) {
        wchar_t value[256] = {};
        SIZE_T length = 0;
        if (QueryActCtxSettingsW(0, made, setting[0], setting[1], value, 256, &length))
            std::printf("%ls=%ls\n", setting[1], value);
    }
    // The common controls the program's boxes get while its context is active: the file loaded.
    ULONG_PTR cookie = 0;
    if (ActivateActCtx(made, &cookie)) {
        if (const HMODULE controls = LoadLibraryW(L"comctl32.dll")) {
            wchar_t path[MAX_PATH] = {};
            GetModuleFileNameW(controls, path, MAX_PATH);
            std::printf("comctl32=%ls\n", path);
        }
        DeactivateActCtx(0, cookie);
    }
    ReleaseActCtx(made);
    return 0;
}

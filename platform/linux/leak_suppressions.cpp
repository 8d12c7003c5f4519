// What the leak checker is not to report, in every program that links the platform. Compiled into each
// program itself: from the library it would never be linked in, since the sanitizer's runtime
// already defines the function.

// GCC says __SANITIZE_ADDRESS__, clang says __has_feature(address_sanitizer).
#if !defined(__SANITIZE_ADDRESS__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few bytes of its own while it parses the system's configuration files at
// FcInit, and on X11 libdbus keeps the read buffer of the D-Bus connection SDL opens at start-up
// until the process ends. Every program that draws text or opens a window would report them, so
// the leak checker is told once here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
#endif

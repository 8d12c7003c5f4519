// The platform's own code may include the system's headers.
// clang-format off
#include <sys/inotify.h>
#include <X11/Xlib.h>
// clang-format on

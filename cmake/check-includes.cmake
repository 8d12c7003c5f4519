# Fails when a source of a library includes a file by a path that climbs out of its folder
# ("../game/state.h", "gui/../app/form.h"): each library reaches another only through the include
# root the build gives it. And outside platform/, a header of the system itself (Xlib, fontconfig,
# POSIX): the system is platform/'s alone. Run as cmake -DROOT=<source folder> -DFOLDERS=<folders>
# -P this file.
set(system_headers "X11/|fontconfig/|sys/|unistd\\.h|fcntl\\.h|pwd\\.h|poll\\.h|dlfcn\\.h|link\\.h|malloc\\.h")
string(APPEND system_headers "|signal\\.h|csignal|pthread\\.h|spawn\\.h|netdb\\.h|iconv\\.h|SDL_syswm\\.h|libspeechd")
set(wrong "")
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(source ${sources})
    file(RELATIVE_PATH shown ${ROOT} ${source})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.[/\\\\]")
    foreach(line ${lines})
      string(STRIP "${line}" line)
      string(APPEND wrong "\n  ${shown}: ${line} (climbs out of its library: name it from its include root)")
    endforeach()
    if(NOT folder STREQUAL "platform")
      file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<(${system_headers})")
      foreach(line ${lines})
        string(STRIP "${line}" line)
        string(APPEND wrong "\n  ${shown}: ${line} (a header of the system: ask platform/ instead)")
      endforeach()
    endif()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "An include breaks the layers:${wrong}")
endif()

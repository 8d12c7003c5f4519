# Fails when a source of a library includes a file by a path that climbs out of its folder
# ("../game/state.h", "gui/../app/form.h"): each library reaches another only through the include
# root the build gives it. Run as cmake -DROOT=<source folder> -DFOLDERS=<folders> -P this file.
set(climbing "")
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.[/\\\\]")
    foreach(line ${lines})
      file(RELATIVE_PATH shown ${ROOT} ${source})
      string(STRIP "${line}" line)
      string(APPEND climbing "\n  ${shown}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(climbing)
  message(FATAL_ERROR "An include climbs out of its library; name it from its include root:${climbing}")
endif()

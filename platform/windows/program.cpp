// The running program, as its module names it.
#include "platform/program.h"

#include "platform/folders.h"

namespace platform {

std::string program_name() {
    std::string name = program_path();
    name.erase(0, name.rfind('/') + 1);
    if (name.size() > 4 && (name.ends_with(".exe") || name.ends_with(".EXE"))) name.resize(name.size() - 4);
    return name.empty() ? std::string("nugaroll") : name;
}

}  // namespace platform

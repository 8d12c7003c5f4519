// The text face on Windows: IPA P Gothic, shipped beside the program with its licence, so that
// every Windows shows the game's text in the same face as the Linux edition.
#include "platform/faces.h"

#include "platform/files.h"
#include "platform/folders.h"

namespace platform {

FaceLookup find_japanese_face(const std::vector<std::string>&, FaceFile& out) {
    std::string folder = program_path();
    folder.erase(folder.rfind('/') + 1);
    for (const char* name : {"fonts/ipagp.ttf", "ipagp.ttf"}) {
        if (kind_of(folder + name) == Kind::file) {
            out = {folder + name, 0};
            return FaceLookup::found;
        }
    }
    return FaceLookup::none;
}

}  // namespace platform

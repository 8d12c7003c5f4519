// Text faces in the browser: the one face the page brings with it, IPA P Gothic, whatever family
// is asked for.
#include "platform/faces.h"

#include <sys/stat.h>

namespace platform {

FaceLookup find_japanese_face(const std::vector<std::string>&, FaceFile& out) {
    static const char* const face = "/fonts/ipagp.ttf";
    struct stat found {};
    if (::stat(face, &found) != 0) return FaceLookup::none;
    out = {face, 0, nullptr};
    return FaceLookup::found;
}

}  // namespace platform

// The text faces the system has installed, found by family name.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// A face: the file it is in, and its number in that file. Where the system hands over the file's
// bytes rather than its path (Windows' GDI), they are in `data`, and `file` is the face's name.
struct FaceFile {
    std::string file;
    int index = 0;
    std::shared_ptr<const std::string> data;
};

enum class FaceLookup {
    found,
    none,              // no Japanese face is installed
    no_configuration,  // the system's list of faces cannot be read
};

// The first of `families` that is installed under that very name and has Japanese glyphs (a
// kana and a kanji), else any Japanese proportional face, else any Japanese face, the same at
// every start. The system's lists are read for this one lookup and let go of after it.
FaceLookup find_japanese_face(const std::vector<std::string>& families, FaceFile& out);

}  // namespace platform

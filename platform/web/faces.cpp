// Text faces in the browser: the one face the page brings with it, IPA P Gothic, whatever family
// is asked for. It is not in the data loaded before the first frame: the page fetches it, one of
// its own files, from the first frame on (face.h), and the first text waits for it to be there.
#include "platform/faces.h"

#include <emscripten.h>
#include <sys/stat.h>

#include "platform/web/face.h"

namespace {

// The page's own code, in JavaScript, kept as written.
// clang-format off
// One fetch of the face, whoever asks first; its promise settles with 1 once the face is in the
// page's files at `path`, 0 when it could not be fetched (said on the console).
EM_JS(void, fetch_face_once, (const char* path), {
    if (Module.nugarollFace) return;
    const where = UTF8ToString(path);
    const name = where.substring(where.lastIndexOf("/") + 1);
    const url = Module.locateFile ? Module.locateFile(name, "") : name;
    Module.nugarollFace = fetch(url).then(function(response) {
        if (!response.ok) throw new Error(url + ": " + response.status + " " + response.statusText);
        return response.arrayBuffer();
    }).then(function(data) {
        FS.mkdirTree(where.substring(0, where.lastIndexOf("/")));
        FS.writeFile(where, new Uint8Array(data));
        return 1;
    }).catch(function(error) {
        console.error("nugaroll: the text face could not be fetched: " + error.message);
        return 0;
    });
});

// Waits, giving the page its turn, until the fetch has settled: 1 when the face is there.
EM_ASYNC_JS(int, wait_for_face, (), {
    return await Module.nugarollFace;
});

// clang-format on

const char* const face = "/fonts/ipagp.ttf";

}  // namespace

namespace platform {

void begin_loading_face() { fetch_face_once(face); }

FaceLookup find_japanese_face(const std::vector<std::string>&, FaceFile& out) {
    struct stat found {};
    if (::stat(face, &found) != 0) {
        begin_loading_face();
        if (!wait_for_face() || ::stat(face, &found) != 0) return FaceLookup::none;
    }
    out = {face, 0, nullptr};
    return FaceLookup::found;
}

}  // namespace platform

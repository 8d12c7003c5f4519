// The browser edition's text face: the page fetches it from its own files once the first frame is
// up (the title draws no text), so that what loads before that frame stays small.
#pragma once

namespace platform {

// Starts fetching the face if nothing has yet; the face is put where find_japanese_face looks.
void begin_loading_face();

}  // namespace platform

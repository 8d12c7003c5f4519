// The toolkit's exception types; their messages are Shift-JIS bytes, like every text of the game.
#pragma once

#include <stdexcept>
#include <string>

namespace gui {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error the program cannot go on after, such as no face to draw text with: instead of the
// error box, the application reports it once and ends with exit code 1.
class FatalError : public Error {
public:
    using Error::Error;
};

}  // namespace gui

// The toolkit's one exception type; its message is Shift-JIS bytes, like every text of the game.
#pragma once

#include <stdexcept>
#include <string>

namespace gui {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace gui

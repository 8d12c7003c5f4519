// The toolkit's exception types: each carries its message (base/message.h), which the game puts
// into words where it shows it.
#pragma once

#include <string>
#include <utility>

#include "base/message.h"

namespace gui {

class Error : public base::Error {
public:
    using base::Error::Error;
    // A reason the system or a library gave in its own words, shown as it gave it.
    explicit Error(std::string reason) : base::Error({base::MessageId::system, {std::move(reason)}}) {}
};

// An error the program cannot go on after, such as no face to draw text with: instead of the
// error box, the application reports it once and ends with exit code 1.
class FatalError : public Error {
public:
    using Error::Error;
};

}  // namespace gui

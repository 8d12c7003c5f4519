// The messages of every layer, in the game's own words.
#include "base/message.h"

#include <utility>

#include "base/text.h"

namespace base {

std::string japanese(const Message& message) { return fill(form_of(message.id), message.args); }

Error::Error(Message message) : std::runtime_error(japanese(message)), m_message(std::move(message)) {}

}  // namespace base

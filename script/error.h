// The script language's one exception type, and the forms of its messages (base/message.h), as
// the game says them in its error box.
#pragma once

#include <string>
#include <string_view>

#include "base/message.h"
#include "base/text.h"

namespace script {

// An error of a script: a message and what it holds.
using Error = base::Error;
using base::Message;
using base::MessageId;

// Replaces the first "%s" of a Shift-JIS template with arg.
using base::format;

// The forms of the script language's messages, Shift-JIS bytes.
namespace message {

inline constexpr std::string_view flag_out_of_range = base::form_of(MessageId::flag_out_of_range);
inline constexpr std::string_view no_choices = base::form_of(MessageId::no_choices);
inline constexpr std::string_view text_too_large = base::form_of(MessageId::text_too_large);
inline constexpr std::string_view endless_tests = base::form_of(MessageId::endless_tests);
inline constexpr std::string_view bad_picture_name = base::form_of(MessageId::bad_picture_name);

}  // namespace message

}  // namespace script

// A page is never told whether its reader runs a screen reader: the answer is that none is known.
#include "platform/screen_reader.h"

namespace platform {

struct ScreenReaderQuery::Shared {};

ScreenReaderQuery::ScreenReaderQuery(std::function<void(bool running)> answer) { answer(false); }

ScreenReaderQuery::~ScreenReaderQuery() = default;

}  // namespace platform

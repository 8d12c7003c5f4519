// Whether a screen reader runs: the flag screen readers set for the whole session
// (SPI_GETSCREENREADER), which the system answers at once.
#include "platform/screen_reader.h"

#include <windows.h>

namespace platform {

struct ScreenReaderQuery::Shared {};

ScreenReaderQuery::ScreenReaderQuery(std::function<void(bool running)> answer) {
    BOOL running = FALSE;
    answer(SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) && running);
}

ScreenReaderQuery::~ScreenReaderQuery() = default;

}  // namespace platform

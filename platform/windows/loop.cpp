// The main loop on Windows: ours, blocking between steps in SDL's wait for messages (no CPU at
// all while nothing happens).
#include "platform/loop.h"

namespace platform {

void run_loop(const Loop& loop) {
    while (!loop.over()) {
        const Deadline next = loop.step();
        if (loop.over()) break;
        loop.wait(next);
    }
}

}  // namespace platform

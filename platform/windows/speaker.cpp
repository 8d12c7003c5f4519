// Speech on Windows: not spoken yet. The speaker tells once, from its own thread as the speaker's
// contract has it, that there is no speech, and drops what it is given.
#include "platform/speaker.h"

#include <atomic>

namespace platform {

struct Speaker::Shared {
    std::atomic<bool> failed{false};
};

Speaker::Speaker(std::string, std::function<void(const std::string& why)> failed)
    : m_shared(std::make_shared<Shared>()) {
    m_thread = std::thread([shared = m_shared, failed = std::move(failed)] {
        shared->failed = true;
        if (failed) failed("no speech service on this system");
    });
}

Speaker::~Speaker() { stop(); }

void Speaker::say(std::string, std::string) {}

void Speaker::cancel() {}

void Speaker::quit() {}

void Speaker::stop(std::chrono::milliseconds) {
    if (m_thread.joinable()) m_thread.join();
}

bool Speaker::failed() const { return m_shared->failed; }

}  // namespace platform

// Speech in the browser: the browser's own voice (the Web Speech API's speechSynthesis), which
// queues, speaks and cancels by itself; the speaker needs no thread.
#include "platform/speaker.h"

#include <emscripten.h>

namespace {

// The page's own code, in JavaScript, kept as written.
// clang-format off
EM_JS(int, page_can_speak, (), { return typeof speechSynthesis != "undefined" && typeof SpeechSynthesisUtterance != "undefined" ? 1 : 0; });

EM_JS(void, page_say, (const char* text, const char* language), {
    const said = new SpeechSynthesisUtterance(UTF8ToString(text));
    said.lang = UTF8ToString(language);
    speechSynthesis.speak(said);
});

EM_JS(void, page_cancel, (), { speechSynthesis.cancel(); });

// clang-format on

}  // namespace

namespace platform {

struct Speaker::Shared {
    bool failed = false;
    bool quit = false;
};

Speaker::Speaker(std::string, std::function<void(const std::string& why)> failed)
    : m_shared(std::make_shared<Shared>()) {
    if (!page_can_speak()) {
        m_shared->failed = true;
        failed("the browser has no voice (speechSynthesis)");
    }
}

Speaker::~Speaker() { stop(); }

void Speaker::say(std::string text, std::string language) {
    if (m_shared->failed || m_shared->quit) return;
    page_say(text.c_str(), language.c_str());
}

void Speaker::cancel() {
    if (!m_shared->failed) page_cancel();
}

void Speaker::quit() {
    if (m_shared->quit) return;
    cancel();
    m_shared->quit = true;
}

void Speaker::stop(std::chrono::milliseconds) { quit(); }

bool Speaker::failed() const { return m_shared->failed; }

}  // namespace platform

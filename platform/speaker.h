// Speech through the desktop's speech service (speech-dispatcher), the one its screen reader speaks
// through: the player's own voice, rate and synthesizer apply. The speaker speaks the service's
// protocol itself, on a thread of its own, so a service that is slow, hangs, has died or answers
// nonsense never holds, ends or swells the one who speaks.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

class Speaker {
public:
    // Connects as `client`, on the speaker's thread; the service is started on demand as for the
    // screen reader, unless SPEECHD_ADDRESS names one. When speech cannot be had, or is lost (no
    // service, a reply malformed, too long or too late) `failed` is called once, from that thread,
    // with why; the connection is dropped and everything said is then dropped too.
    Speaker(std::string client, std::function<void(const std::string& why)> failed);
    // Ends the talk with the service (see stop).
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // `text` (UTF-8) in `language` ("ja", "en"), spoken after what is being said.
    void say(std::string text, std::string language);
    // What is being said stops, and what waits to be said is dropped.
    void cancel();
    // Cancels, and says goodbye to the service; what is said after is dropped. Returns at once.
    void quit();
    // Quits, and waits at most `bound` for the thread to end: a thread held by a service that does
    // not answer is left to end with the program.
    void stop(std::chrono::milliseconds bound = std::chrono::milliseconds(100));

    // Whether speech could not be had.
    bool failed() const;

    // What the speaker shares with its thread, where it has one (platform/speaker_thread.cpp;
    // the browser's: platform/web/speaker.cpp).
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

}  // namespace platform

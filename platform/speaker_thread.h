// The speaker's thread and its queue, the same wherever a system's voice is reached by calls that
// may block (a service's socket, a voice of the system's): the speaker only queues what is asked
// (say, cancel, quit), and the thread hands each to the system's transport in turn.
#pragma once

#include <memory>
#include <string>

namespace platform {

// What a system's speaker does, on the speaker's thread alone. Each call may block; a failure is
// thrown (a std::exception with why), and ends speech for this speaker.
class SpeakerTransport {
public:
    virtual ~SpeakerTransport() = default;
    // `text` (UTF-8) in `language`, spoken after what is being said.
    virtual void say(const std::string& text, const std::string& language) = 0;
    // What is being said stops, and what waits to be said is dropped.
    virtual void cancel() = 0;
    // The last call: goodbye, where the voice wants one.
    virtual void quit() = 0;
};

// The system's transport, connected as `client`; called on the speaker's thread, and the transport
// is let go on it too, before the thread ends. Throws with why when speech cannot be had.
std::unique_ptr<SpeakerTransport> open_speaker_transport(const std::string& client);

}  // namespace platform

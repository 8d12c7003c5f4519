// Whether the player runs a screen reader, so that the game can speak from the start as it does
// with --speak. Asked without holding the game: the answer comes once, later, from whatever thread
// the system's question was asked on.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class ScreenReaderQuery {
public:
    // Asks the system, and tells `answer` once: true when a screen reader is running, false when
    // none is, or the system could not say within a moment. `answer` is never called once the
    // query is destroyed.
    explicit ScreenReaderQuery(std::function<void(bool running)> answer);
    ~ScreenReaderQuery();
    ScreenReaderQuery(const ScreenReaderQuery&) = delete;
    ScreenReaderQuery& operator=(const ScreenReaderQuery&) = delete;

    // What the query and its answer share (the system's code).
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

}  // namespace platform

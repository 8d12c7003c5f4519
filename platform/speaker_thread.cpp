// platform::Speaker for the systems whose voice is reached from a thread of the speaker's own: the
// queue between the speaker and that thread, and the thread, which opens the system's transport
// and hands it each request in turn.
#include "platform/speaker_thread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "platform/speaker.h"

namespace platform {

namespace {

// What waits for the speaker's thread.
struct Request {
    enum class Kind { say, cancel, quit };
    Kind kind;
    std::string text{}, language{};
};

}  // namespace

struct Speaker::Shared {
    std::mutex mutex;
    std::condition_variable wake;   // a request is queued
    std::condition_variable ended;  // the thread is over
    std::deque<Request> queue;
    bool failed = false;
    bool quitting = false;
    bool over = false;
    std::string client;
    std::function<void(const std::string&)> on_failure;

    void push(Request request) {
        std::lock_guard lock(mutex);
        if (failed || quitting) return;
        if (request.kind != Request::Kind::say) {
            // What waits behind a cancel would be cancelled as it came.
            queue.clear();
            quitting = request.kind == Request::Kind::quit;
            if (quitting) queue.push_back({Request::Kind::cancel});
        }
        queue.push_back(std::move(request));
        wake.notify_one();
    }

    Request pop() {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return !queue.empty(); });
        Request request = std::move(queue.front());
        queue.pop_front();
        return request;
    }

    void fail(const std::string& why) {
        {
            std::lock_guard lock(mutex);
            failed = true;
            queue.clear();
        }
        if (on_failure) on_failure(why);
    }

    void finish() {
        std::lock_guard lock(mutex);
        over = true;
        ended.notify_all();
    }
};

namespace {

void speak(const std::shared_ptr<Speaker::Shared>& shared) {
    try {
        // Let go as the thread ends, however it ends: the next speaker connects afresh.
        const std::unique_ptr<SpeakerTransport> transport = open_speaker_transport(shared->client);
        for (bool quit = false; !quit;) {
            const Request request = shared->pop();
            switch (request.kind) {
            case Request::Kind::say: transport->say(request.text, request.language); break;
            case Request::Kind::cancel: transport->cancel(); break;
            case Request::Kind::quit:
                transport->quit();
                quit = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        shared->fail(e.what());
    }
    shared->finish();
}

}  // namespace

Speaker::Speaker(std::string client, std::function<void(const std::string&)> failed)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->client = std::move(client);
    m_shared->on_failure = std::move(failed);
    m_thread = std::thread([shared = m_shared] { speak(shared); });
}

Speaker::~Speaker() { stop(); }

void Speaker::say(std::string text, std::string language) {
    m_shared->push({Request::Kind::say, std::move(text), std::move(language)});
}

void Speaker::cancel() { m_shared->push({Request::Kind::cancel}); }

void Speaker::quit() { m_shared->push({Request::Kind::quit}); }

void Speaker::stop(std::chrono::milliseconds bound) {
    quit();
    if (!m_thread.joinable()) return;
    std::unique_lock lock(m_shared->mutex);
    const bool over = m_shared->ended.wait_for(lock, bound, [this] { return m_shared->over; });
    lock.unlock();
    if (over)
        m_thread.join();
    else
        m_thread.detach();  // it holds what it uses, and ends with the program
}

bool Speaker::failed() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->failed;
}

}  // namespace platform

// The speaker: libspeechd, loaded with dlopen on the speaker's thread, fed from a queue.
#include "gui/speech.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include <libspeechd.h>

namespace gui {

namespace {

// What waits for the speaker's thread.
struct Request {
    enum class Kind { say, cancel, quit };
    Kind kind;
    std::string text{}, language{};
};

// The few calls of the client library the speaker makes. Loaded only by a speaker: a player who
// does not ask for speech never has the library in memory nor a connection to the service.
class Client {
public:
    // Loads the library and connects; the empty text, or why not.
    std::string open(const std::string& name) {
        m_library = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!m_library) return std::string("the speech service's client library is missing (") + dlerror() + ")";
        if (!bind(m_open, "spd_open2") || !bind(m_close, "spd_close") || !bind(m_say, "spd_say") ||
            !bind(m_cancel, "spd_cancel") || !bind(m_set_language, "spd_set_language"))
            return std::string("the speech service's client library lacks a function (") + dlerror() + ")";
        char* error = nullptr;
        // The service at the user's own address is started on demand, as the library starts it
        // for the desktop's screen reader; one at an address the environment names is someone
        // else's to start.
        const bool autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr;
        m_connection = m_open(name.c_str(), "main", nullptr, SPD_MODE_SINGLE, nullptr, autospawn, &error);
        if (!m_connection) {
            std::string why = "cannot reach the speech service";
            if (error) why += std::string(" (") + error + ")";
            std::free(error);
            // One line, whatever the library said.
            for (char& c : why)
                if (c == '\n' || c == '\r') c = ' ';
            while (why.find("  ") != std::string::npos) why.erase(why.find("  "), 1);
            return why;
        }
        return {};
    }

    void say(const std::string& text, const std::string& language) {
        if (language != m_language && m_set_language(m_connection, language.c_str()) == 0) m_language = language;
        m_say(m_connection, SPD_MESSAGE, text.c_str());
    }
    void cancel() { m_cancel(m_connection); }
    void close() {
        m_close(m_connection);
        m_connection = nullptr;
        dlclose(m_library);
        m_library = nullptr;
    }

private:
    template <typename Function>
    bool bind(Function& function, const char* name) {
        function = reinterpret_cast<Function>(dlsym(m_library, name));
        return function != nullptr;
    }

    void* m_library = nullptr;
    SPDConnection* m_connection = nullptr;
    std::string m_language;
    decltype(&spd_open2) m_open = nullptr;
    decltype(&spd_close) m_close = nullptr;
    decltype(&spd_say) m_say = nullptr;
    decltype(&spd_cancel) m_cancel = nullptr;
    decltype(&spd_set_language) m_set_language = nullptr;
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

    void finish() {
        std::lock_guard lock(mutex);
        over = true;
        ended.notify_all();
    }
};

namespace {

void speak(const std::shared_ptr<Speaker::Shared>& shared);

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

namespace {

void speak(const std::shared_ptr<Speaker::Shared>& shared) {
    // A service that has died closes the connection: the write fails here instead of the signal
    // ending the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    Client client;
    if (const std::string why = client.open(shared->client); !why.empty()) {
        {
            std::lock_guard lock(shared->mutex);
            shared->failed = true;
            shared->queue.clear();
        }
        if (shared->on_failure) shared->on_failure(why);
        shared->finish();
        return;
    }
    for (;;) {
        const Request request = shared->pop();
        switch (request.kind) {
        case Request::Kind::say: client.say(request.text, request.language); break;
        case Request::Kind::cancel: client.cancel(); break;
        case Request::Kind::quit:
            client.close();
            shared->finish();
            return;
        }
    }
}

}  // namespace

}  // namespace gui

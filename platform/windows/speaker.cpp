// Speech on Windows: the system's voice (SAPI's ISpVoice), the one Narrator and the other speaking
// programs use, with the voice, rate and volume the player chose in the system's settings. COM
// lives on the speaker's own thread, fed from the same queue as the other systems' speakers (say,
// cancel, quit), so a voice that is slow or hangs never holds the game. A voice of the language
// asked for is chosen among the system's voices by the languages each names, else the player's
// own. A voice that cannot be had, or cannot speak, is one line of why, and silence after.
#include "platform/speaker.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sapi.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/windows/seam.h"

namespace platform {

namespace {

// Where the system keeps the voices it has.
constexpr const wchar_t* voices_category = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";

struct Request {
    enum class Kind { say, cancel, quit };
    Kind kind;
    std::string text{}, language{};
};

// Why the voice is given up.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string hex(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

// A COM pointer released with its scope.
template <class T>
struct Held {
    T* p = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
    T** out() { return &p; }
};

// The language ("ja", "en") as Windows numbers its primary languages.
unsigned primary_language(const std::string& language) {
    const std::string code = language.substr(0, language.find_first_of("-_"));
    if (code == "ja") return LANG_JAPANESE;
    if (code == "en") return LANG_ENGLISH;
    const std::wstring name = windows::wide(code);
    const LCID lcid = LocaleNameToLCID(name.c_str(), 0);
    return lcid ? PRIMARYLANGID(LANGIDFROMLCID(lcid)) : 0;
}

// Whether a voice's "Language" attribute ("411", or "409;9" for several) names `primary`.
bool speaks(const wchar_t* languages, unsigned primary) {
    for (const wchar_t* at = languages; at && *at;) {
        wchar_t* end = nullptr;
        const unsigned long id = std::wcstoul(at, &end, 16);
        if (end == at) break;
        if (PRIMARYLANGID(static_cast<LANGID>(id)) == primary) return true;
        at = *end == L';' ? end + 1 : end;
    }
    return false;
}

// The system's voice, on the speaker's thread, COM started on it for as long as it lives.
class Voice {
public:
    Voice() {
        const HRESULT started = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (FAILED(started)) throw Failure("COM could not be started (" + hex(started) + ")");
        m_com = true;
        const HRESULT made = CoCreateInstance(__uuidof(SpVoice), nullptr, CLSCTX_ALL, __uuidof(ISpVoice),
                                              reinterpret_cast<void**>(m_voice.out()));
        if (FAILED(made) || !m_voice.p) throw Failure("no voice of the system's (" + hex(made) + ")");
    }
    ~Voice() {
        if (m_voice.p) {
            m_voice.p->Release();
            m_voice.p = nullptr;
        }
        if (m_com) CoUninitialize();
    }
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    void say(const std::string& text, const std::string& language) {
        if (language != m_language) {
            m_language = language;
            choose(language);
        }
        const std::wstring words = windows::wide(text);
        const HRESULT said = m_voice->Speak(words.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr);
        if (FAILED(said)) throw Failure("the system's voice cannot speak (" + hex(said) + ")");
    }

    // What is being said stops, and what the voice holds to say is dropped.
    void cancel() {
        const HRESULT done = m_voice->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr);
        if (FAILED(done)) throw Failure("the system's voice cannot stop (" + hex(done) + ")");
    }

private:
    // The first of the system's voices that speaks `language`; where none does, or they cannot
    // be read, the voice stays as it is (the player's own).
    void choose(const std::string& language) {
        const unsigned primary = primary_language(language);
        Held<ISpObjectTokenCategory> category;
        Held<IEnumSpObjectTokens> tokens;
        if (!primary ||
            FAILED(CoCreateInstance(__uuidof(SpObjectTokenCategory), nullptr, CLSCTX_ALL,
                                    __uuidof(ISpObjectTokenCategory), reinterpret_cast<void**>(category.out()))) ||
            FAILED(category->SetId(voices_category, FALSE)) ||
            FAILED(category->EnumTokens(nullptr, nullptr, tokens.out())) || !tokens.p)
            return;
        for (;;) {
            Held<ISpObjectToken> token;
            ULONG got = 0;
            if (tokens->Next(1, token.out(), &got) != S_OK || got != 1 || !token.p) return;
            Held<ISpDataKey> attributes;
            wchar_t* languages = nullptr;
            if (FAILED(token->OpenKey(L"Attributes", attributes.out())) || !attributes.p ||
                FAILED(attributes->GetStringValue(L"Language", &languages)))
                continue;
            const bool found = speaks(languages, primary);
            CoTaskMemFree(languages);
            if (found) {
                m_voice->SetVoice(token.p);
                return;
            }
        }
    }

    bool m_com = false;
    Held<ISpVoice> m_voice;
    std::string m_language;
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
        Voice voice;
        for (bool quit = false; !quit;) {
            const Request request = shared->pop();
            switch (request.kind) {
            case Request::Kind::say: voice.say(request.text, request.language); break;
            case Request::Kind::cancel: voice.cancel(); break;
            case Request::Kind::quit: quit = true; break;
            }
        }
    } catch (const std::exception& e) {
        shared->fail(e.what());
    }
    shared->finish();
}

}  // namespace

Speaker::Speaker(std::string, std::function<void(const std::string&)> failed) : m_shared(std::make_shared<Shared>()) {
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

// Speech on Windows: the system's voice (SAPI's ISpVoice), the one Narrator and the other speaking
// programs use, with the voice, rate and volume the player chose in the system's settings. COM
// lives on the speaker's own thread, fed from its queue (say, cancel, quit:
// platform/speaker_thread.cpp), so a voice that is slow or hangs never holds the game. A voice of
// the language asked for is chosen among the system's voices by the languages each names, else the
// player's own. A voice that cannot be had, or cannot speak, is one line of why, and silence after.
#include "platform/speaker_thread.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sapi.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/windows/seam.h"

namespace platform {

namespace {

// Where the system keeps the voices it has.
constexpr const wchar_t* voices_category = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";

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
        if (FAILED(made) || !m_voice.p) {
            // A constructor that throws runs no destructor: COM is let go here.
            CoUninitialize();
            throw Failure("no voice of the system's (" + hex(made) + ")");
        }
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

// The system's voice as the speaker's thread speaks through it; it wants no goodbye.
class SapiTransport final : public SpeakerTransport {
public:
    void say(const std::string& text, const std::string& language) override { m_voice.say(text, language); }
    void cancel() override { m_voice.cancel(); }
    void quit() override {}

private:
    Voice m_voice;
};

}  // namespace

std::unique_ptr<SpeakerTransport> open_speaker_transport(const std::string&) {
    return std::make_unique<SapiTransport>();
}

}  // namespace platform

// A stand-in for the system's voice (SAPI's SpVoice), registered in a test's own Wine prefix in
// place of Wine's, which cannot speak: it speaks nothing and writes what it is asked, a line each, to
// the file the environment's NUGAROLL_VOICE_RECORD names (UTF-8):
//   voice TOKEN-ID      - SetVoice, with the id of the voice chosen
//   speak FLAGS TEXT    - Speak of a text (flags in hex)
//   purge FLAGS         - Speak of nothing with SPF_PURGEBEFORESPEAK: what is said stops
//   released            - the voice let go
// Everything else the voice offers answers E_NOTIMPL, as a voice without the feature would.
#include <windows.h>
// After windows.h, which it needs.
#include <sapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Works in two calls: the first measures, the second fills. The length -1 counts the terminator,
// so n is one more than the string needs: a character of three UTF-8 bytes gives n = 4 and a
// string of 3, and the second call puts the final zero on the string's own terminator. Null text,
// empty text (n = 1) and a failed conversion (n = 0) all come back empty.
std::string utf8(const wchar_t* text) {
    if (!text) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// Opens, appends and closes for each line, so a line is in the file by the time the COM call that
// caused it returns, and lines from earlier voices stay. Binary mode keeps the line end a bare \n.
// With the variable unset or the file not to be opened, the line is dropped and the caller is not
// told.
void record(const std::string& line) {
    const char* path = std::getenv("NUGAROLL_VOICE_RECORD");
    if (!path) return;
    if (FILE* f = std::fopen(path, "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// Lower case, no prefix and no padding: flags 17 become "11". A DWORD has at most eight hex
// digits, so 16 characters are enough.
std::string hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(value));
    return text;
}

// Voices alive now, counted by StandInVoice's constructor and destructor and read by
// DllCanUnloadNow.
std::atomic<long> g_objects{0};

// Lives on the heap and is owned by its reference count: Release deletes it, so it must be made
// with new.
class StandInVoice final : public ISpVoice {
public:
    StandInVoice() { ++g_objects; }
    ~StandInVoice() { --g_objects; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(ISpNotifySource) || riid == __uuidof(ISpEventSource) ||
            riid == __uuidof(ISpVoice)) {
            *out = static_cast<ISpVoice*>(this);
            // The caller gets a reference of its own here, to be given back with Release. One
            // pointer serves all four interfaces because ISpVoice derives from the others in a
            // single line.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local because the object may be gone by the return, when m_references can no
        // longer be read.
        const long left = --m_references;
        if (left == 0) {
            record("released");
            delete this;
        }
        return left;
    }

    // What is recorded.
    HRESULT STDMETHODCALLTYPE SetVoice(ISpObjectToken* token) override {
        wchar_t* id = nullptr;
        // GetId allocates the string and leaves it to the caller, hence CoTaskMemFree below. A
        // refused call records nothing.
        if (!token || FAILED(token->GetId(&id))) return E_INVALIDARG;
        record("voice " + utf8(id));
        CoTaskMemFree(id);
        return S_OK;
    }
    // Returns at once, whatever the flags ask. Null text is accepted only with the purge flag:
    // flags 3 record "purge 3", flags 1 give E_INVALIDARG and no line. A real text sent with the
    // purge flag is still a "speak" line, its purge seen only in the hex flags.
    HRESULT STDMETHODCALLTYPE Speak(LPCWSTR text, DWORD flags, ULONG* stream) override {
        // Stream numbers start at 1 and advance only for callers that ask for one.
        if (stream) *stream = ++m_streams;
        if (!text) {
            if (!(flags & SPF_PURGEBEFORESPEAK)) return E_INVALIDARG;
            record("purge " + hex(flags));
        } else {
            record("speak " + hex(flags) + " " + utf8(text));
        }
        return S_OK;
    }

    // ISpNotifySource
    HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink*) override { return E_NOTIMPL; }
    // These methods are pure virtual in the interfaces, so each needs a body or the class could
    // not be instantiated. They leave their out parameters untouched.
    HRESULT STDMETHODCALLTYPE SetNotifyWindowMessage(HWND, UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK*, WPARAM, LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackInterface(ISpNotifyCallback*, WPARAM, LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyWin32Event() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WaitForNotifyEvent(DWORD) override { return E_NOTIMPL; }
    // Returns a handle and not an HRESULT, so null is its way to say there is none; the same holds
    // for SpeakCompleteEvent.
    HANDLE STDMETHODCALLTYPE GetNotifyEventHandle() override { return nullptr; }
    // ISpEventSource
    HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG, ULONGLONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEvents(ULONG, SPEVENT*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInfo(SPEVENTSOURCEINFO*) override { return E_NOTIMPL; }
    // ISpVoice
    HRESULT STDMETHODCALLTYPE SetOutput(IUnknown*, WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputObjectToken(ISpObjectToken**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputStream(ISpStreamFormat**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVoice(ISpObjectToken**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpeakStream(IStream*, DWORD, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStatus(SPVOICESTATUS*, LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Skip(LPCWSTR, LONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPriority(SPVPRIORITY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPriority(SPVPRIORITY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAlertBoundary(SPEVENTENUM) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAlertBoundary(SPEVENTENUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRate(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRate(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVolume(USHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVolume(USHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WaitUntilDone(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSyncSpeakTimeout(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSyncSpeakTimeout(ULONG*) override { return E_NOTIMPL; }
    HANDLE STDMETHODCALLTYPE SpeakCompleteEvent() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE IsUISupported(LPCWSTR, void*, ULONG, WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG) override { return E_NOTIMPL; }

private:
    // Starts at 1, the reference held by CreateInstance while it sets the voice up.
    std::atomic<long> m_references{1};
    ULONG m_streams = 0;
};

// Makes the voices. Its one instance is static, so it is never deleted and its reference counts
// are constants.
class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The new voice starts with one reference; QueryInterface adds the caller's, and Release drops
    // the first, leaving 1. If the interface is refused, that Release takes the count from 1 to 0,
    // which deletes the voice and records "released" though no caller ever held it.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        // The nothrow form turns a failed allocation into an HRESULT, since a C++ exception must
        // not cross a COM call.
        auto* voice = new (std::nothrow) StandInVoice;
        if (!voice) return E_OUTOFMEMORY;
        const HRESULT got = voice->QueryInterface(riid, out);
        voice->Release();
        return got;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

// COM's way into the DLL: it hands out the shared factory for SpVoice's class id alone, and the
// factory then decides whether it has the interface asked for.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (clsid != __uuidof(SpVoice)) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, out);
}

// While a voice lives the answer is S_FALSE, because its code and vtable are in this DLL and
// unloading would leave its callers with dangling pointers.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }

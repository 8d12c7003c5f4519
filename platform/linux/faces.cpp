// Text faces on Linux: fontconfig, asked by family name and for Japanese.
#include "platform/faces.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/library.h"

namespace platform {

namespace {

// fontconfig, loaded for one lookup and let go after it, as its configuration is (below): the
// title draws no text, and linked in, fontconfig would bring freetype and expat with it before
// the first frame. Where it is not installed, loaded() is false and no face can be looked for.
class Fontconfig {
public:
    Fontconfig() : m_library("fontconfig", 1) {
        if (!m_library.loaded()) return;
        bind(Init, "FcInit");
        bind(Fini, "FcFini");
        bind(CharSetHasChar, "FcCharSetHasChar");
        bind(ConfigSubstitute, "FcConfigSubstitute");
        bind(DefaultSubstitute, "FcDefaultSubstitute");
        bind(FontList, "FcFontList");
        bind(FontMatch, "FcFontMatch");
        bind(FontSetDestroy, "FcFontSetDestroy");
        bind(ObjectSetAdd, "FcObjectSetAdd");
        bind(ObjectSetCreate, "FcObjectSetCreate");
        bind(ObjectSetDestroy, "FcObjectSetDestroy");
        bind(PatternAddString, "FcPatternAddString");
        bind(PatternCreate, "FcPatternCreate");
        bind(PatternDestroy, "FcPatternDestroy");
        bind(PatternGetCharSet, "FcPatternGetCharSet");
        bind(PatternGetInteger, "FcPatternGetInteger");
        bind(PatternGetString, "FcPatternGetString");
        bind(StrCmpIgnoreCase, "FcStrCmpIgnoreCase");
    }
    bool loaded() const { return m_bound; }

    decltype(&::FcInit) Init = nullptr;
    decltype(&::FcFini) Fini = nullptr;
    decltype(&::FcCharSetHasChar) CharSetHasChar = nullptr;
    decltype(&::FcConfigSubstitute) ConfigSubstitute = nullptr;
    decltype(&::FcDefaultSubstitute) DefaultSubstitute = nullptr;
    decltype(&::FcFontList) FontList = nullptr;
    decltype(&::FcFontMatch) FontMatch = nullptr;
    decltype(&::FcFontSetDestroy) FontSetDestroy = nullptr;
    decltype(&::FcObjectSetAdd) ObjectSetAdd = nullptr;
    decltype(&::FcObjectSetCreate) ObjectSetCreate = nullptr;
    decltype(&::FcObjectSetDestroy) ObjectSetDestroy = nullptr;
    decltype(&::FcPatternAddString) PatternAddString = nullptr;
    decltype(&::FcPatternCreate) PatternCreate = nullptr;
    decltype(&::FcPatternDestroy) PatternDestroy = nullptr;
    decltype(&::FcPatternGetCharSet) PatternGetCharSet = nullptr;
    decltype(&::FcPatternGetInteger) PatternGetInteger = nullptr;
    decltype(&::FcPatternGetString) PatternGetString = nullptr;
    decltype(&::FcStrCmpIgnoreCase) StrCmpIgnoreCase = nullptr;

private:
    template <typename Function>
    void bind(Function& function, const char* name) {
        function = reinterpret_cast<Function>(m_library.symbol(name));
        m_bound = m_bound && function != nullptr;
    }

    platform::LoadedLibrary m_library;
    bool m_bound = true;
};

bool has_japanese(const Fontconfig& fc, FcPattern* font) {
    FcCharSet* charset = nullptr;
    if (fc.PatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
    return fc.CharSetHasChar(charset, 0x3042) && fc.CharSetHasChar(charset, 0x4E00);
}

bool file_of(const Fontconfig& fc, FcPattern* font, FaceFile& out) {
    FcChar8* file = nullptr;
    if (fc.PatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return false;
    int index = 0;
    fc.PatternGetInteger(font, FC_INDEX, 0, &index);
    out = {reinterpret_cast<const char*>(file), index, nullptr};
    return true;
}

// The face fontconfig offers for one family, kept only if it really is that family: fontconfig
// answers every request with something, usually a face of another name.
bool match_family(const Fontconfig& fc, const std::string& family, FaceFile& out) {
    FcPattern* pattern = fc.PatternCreate();
    fc.PatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    fc.PatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    fc.ConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc.DefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc.FontMatch(nullptr, pattern, &result);
    fc.PatternDestroy(pattern);
    if (!match) return false;
    bool named = false;
    FcChar8* name = nullptr;
    for (int i = 0; !named && fc.PatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        named = fc.StrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
    const bool ok = named && has_japanese(fc, match) && file_of(fc, match, out);
    fc.PatternDestroy(match);
    return ok;
}

// Any installed Japanese face, a proportional one first; files in name order so the choice is
// the same at every start.
bool any_japanese(const Fontconfig& fc, FaceFile& out) {
    FcPattern* pattern = fc.PatternCreate();
    fc.PatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcObjectSet* objects = fc.ObjectSetCreate();
    for (const char* object : {FC_FILE, FC_INDEX, FC_SPACING, FC_CHARSET}) fc.ObjectSetAdd(objects, object);
    FcFontSet* fonts = fc.FontList(nullptr, pattern, objects);
    fc.ObjectSetDestroy(objects);
    fc.PatternDestroy(pattern);
    if (!fonts) return false;
    std::vector<std::pair<int, FaceFile>> found;  // (0 proportional, 1 other), file
    for (int i = 0; i < fonts->nfont; ++i) {
        FaceFile f;
        if (!has_japanese(fc, fonts->fonts[i]) || !file_of(fc, fonts->fonts[i], f)) continue;
        int spacing = FC_PROPORTIONAL;
        fc.PatternGetInteger(fonts->fonts[i], FC_SPACING, 0, &spacing);
        found.emplace_back(spacing == FC_PROPORTIONAL ? 0 : 1, std::move(f));
    }
    fc.FontSetDestroy(fonts);
    if (found.empty()) return false;
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.file, a.second.index) < std::tie(b.first, b.second.file, b.second.index);
    });
    out = found.front().second;
    return true;
}

// fontconfig's configuration and font lists, loaded for one lookup and released after it: a face
// is looked up once, and they would otherwise keep a few hundred kilobytes for good.
class FontconfigSession {
public:
    FontconfigSession() : m_up(fc.loaded() && fc.Init()) {}
    ~FontconfigSession() {
        if (m_up) fc.Fini();
        malloc_trim(0);
    }
    bool up() const { return m_up; }
    const Fontconfig fc;
    FontconfigSession(const FontconfigSession&) = delete;
    FontconfigSession& operator=(const FontconfigSession&) = delete;

private:
    bool m_up;
};

}  // namespace

FaceLookup find_japanese_face(const std::vector<std::string>& families, FaceFile& out) {
    const FontconfigSession session;
    if (!session.up()) return FaceLookup::no_configuration;
    for (const std::string& family : families)
        if (match_family(session.fc, family, out)) return FaceLookup::found;
    return any_japanese(session.fc, out) ? FaceLookup::found : FaceLookup::none;
}

}  // namespace platform

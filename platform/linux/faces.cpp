// Text faces on Linux: fontconfig, asked by family name and for Japanese.
#include "platform/faces.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <algorithm>
#include <tuple>
#include <utility>

namespace platform {

namespace {

bool has_japanese(FcPattern* font) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
    return FcCharSetHasChar(charset, 0x3042) && FcCharSetHasChar(charset, 0x4E00);
}

bool file_of(FcPattern* font, FaceFile& out) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return false;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    out = {reinterpret_cast<const char*>(file), index};
    return true;
}

// The face fontconfig offers for one family, kept only if it really is that family: fontconfig
// answers every request with something, usually a face of another name.
bool match_family(const std::string& family, FaceFile& out) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool named = false;
    FcChar8* name = nullptr;
    for (int i = 0; !named && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        named = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
    const bool ok = named && has_japanese(match) && file_of(match, out);
    FcPatternDestroy(match);
    return ok;
}

// Any installed Japanese face, a proportional one first; files in name order so the choice is
// the same at every start.
bool any_japanese(FaceFile& out) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_SPACING, FC_CHARSET, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!fonts) return false;
    std::vector<std::pair<int, FaceFile>> found;  // (0 proportional, 1 other), file
    for (int i = 0; i < fonts->nfont; ++i) {
        FaceFile f;
        if (!has_japanese(fonts->fonts[i]) || !file_of(fonts->fonts[i], f)) continue;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(fonts->fonts[i], FC_SPACING, 0, &spacing);
        found.emplace_back(spacing == FC_PROPORTIONAL ? 0 : 1, std::move(f));
    }
    FcFontSetDestroy(fonts);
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
    FontconfigSession() : m_up(FcInit()) {}
    ~FontconfigSession() {
        if (m_up) FcFini();
        malloc_trim(0);
    }
    bool up() const { return m_up; }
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
        if (match_family(family, out)) return FaceLookup::found;
    return any_japanese(out) ? FaceLookup::found : FaceLookup::none;
}

}  // namespace platform

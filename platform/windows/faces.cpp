// The text face on Windows: the game's own, found by name through GDI and its bytes read with
// GetFontData, else one of the system's Japanese UI faces, else IPA P Gothic, shipped beside the
// program with its licence.
#include "platform/faces.h"

#include <windows.h>

#include <cstdint>
#include <map>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/windows/seam.h"

namespace platform {

namespace {

// A table's tag as GetFontData takes it: its four bytes in file order.
constexpr DWORD tag(const char (&name)[5]) {
    return static_cast<DWORD>(static_cast<unsigned char>(name[0])) |
           static_cast<DWORD>(static_cast<unsigned char>(name[1])) << 8 |
           static_cast<DWORD>(static_cast<unsigned char>(name[2])) << 16 |
           static_cast<DWORD>(static_cast<unsigned char>(name[3])) << 24;
}

// Where the game's own face is missing: the Japanese faces every Windows since Vista has, before
// the face shipped beside the program, which stands for the family of that name.
const wchar_t* const system_faces[] = {L"Yu Gothic UI", L"Meiryo UI"};
constexpr const char* shipped_family = "IPAPGothic";

std::uint32_t big_endian(const std::string& data, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
    return value;
}

// The whole of one table of the face selected into `dc`, or of its file when `table` is 0 or
// 'ttcf' (a collection, from its start); empty when the face has none.
std::string font_data(HDC dc, DWORD table) {
    const DWORD size = GetFontData(dc, table, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) return {};
    std::string data(size, '\0');
    if (GetFontData(dc, table, 0, data.data(), size) != size) return {};
    return data;
}

// Whether a 'name' table names the family `wanted` (its family or typographic family name, in any
// language, as Windows records it): GDI answers a name it does not have with a substitute.
bool names_family(const std::string& names, const std::wstring& wanted) {
    if (names.size() < 6) return false;
    const std::uint32_t count = big_endian(names, 2, 2), strings = big_endian(names, 4, 2);
    for (std::uint32_t i = 0; i < count && 6 + 12 * (i + 1) <= names.size(); ++i) {
        const std::size_t at = 6 + 12 * i;
        const std::uint32_t platform_id = big_endian(names, at, 2), name_id = big_endian(names, at + 6, 2);
        const std::uint32_t length = big_endian(names, at + 8, 2), offset = big_endian(names, at + 10, 2);
        if (platform_id != 3 || (name_id != 1 && name_id != 16) || strings + offset + length > names.size()) continue;
        std::wstring name;
        for (std::uint32_t k = 0; k + 1 < length; k += 2)
            name += static_cast<wchar_t>(big_endian(names, strings + offset + k, 2));
        if (CompareStringOrdinal(name.data(), static_cast<int>(name.size()), wanted.data(),
                                 static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
}

// The number of the face in a collection whose 'name' table is `names`; -1 when none has it.
int face_in_collection(const std::string& collection, const std::string& names) {
    if (collection.size() < 12 || collection.compare(0, 4, "ttcf") != 0) return -1;
    const std::uint32_t faces = big_endian(collection, 8, 4);
    for (std::uint32_t face = 0; face < faces && 12 + 4 * (face + 1) <= collection.size(); ++face) {
        const std::uint32_t start = big_endian(collection, 12 + 4 * face, 4);
        if (std::uint64_t{start} + 12 > collection.size()) continue;
        const std::uint32_t tables = big_endian(collection, start + 4, 2);
        for (std::uint32_t t = 0; t < tables && std::uint64_t{start} + 12 + 16 * (t + 1) <= collection.size(); ++t) {
            const std::size_t record = start + 12 + 16 * t;
            if (collection.compare(record, 4, "name") != 0) continue;
            const std::uint32_t offset = big_endian(collection, record + 8, 4);
            const std::uint32_t length = big_endian(collection, record + 12, 4);
            if (length == names.size() && std::uint64_t{offset} + length <= collection.size() &&
                collection.compare(offset, length, names) == 0)
                return static_cast<int>(face);
        }
    }
    return -1;
}

int CALLBACK note_outline_face(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM found) {
    // A bitmap or vector face has no tables for GetFontData.
    if (!(type & TRUETYPE_FONTTYPE)) return 1;
    *reinterpret_cast<LOGFONTW*>(found) = *font;
    return 0;
}

// The face of that family with Japanese glyphs, as the system has it.
bool system_face(HDC dc, const std::wstring& family, FaceFile& out) {
    if (family.empty() || family.size() >= LF_FACESIZE) return false;
    LOGFONTW asked{};
    asked.lfCharSet = SHIFTJIS_CHARSET;
    family.copy(asked.lfFaceName, family.size());
    LOGFONTW found{};
    EnumFontFamiliesExW(dc, &asked, note_outline_face, reinterpret_cast<LPARAM>(&found), 0);
    if (!found.lfFaceName[0]) return false;
    found.lfHeight = -16;
    found.lfWidth = 0;
    const HFONT font = CreateFontIndirectW(&found);
    if (!font) return false;
    const HGDIOBJ before = SelectObject(dc, font);
    bool ok = false;
    const std::string names = font_data(dc, tag("name"));
    if (names_family(names, family)) {
        // Such faces come in a collection (msgothic.ttc holds MS Gothic, MS UI Gothic and MS
        // PGothic): read whole, and the face is the one whose names are these.
        static std::map<std::wstring, std::weak_ptr<const std::string>> kept;
        std::shared_ptr<const std::string> data = kept[family].lock();
        if (!data) {
            std::string bytes = font_data(dc, tag("ttcf"));
            if (bytes.empty()) bytes = font_data(dc, 0);
            if (!bytes.empty()) data = std::make_shared<const std::string>(std::move(bytes));
        }
        const int index = data && data->starts_with("ttcf") ? face_in_collection(*data, names) : 0;
        if (data && index >= 0) {
            kept[family] = data;
            out = {windows::utf8(family), index, data};
            ok = true;
        }
    }
    SelectObject(dc, before);
    DeleteObject(font);
    return ok;
}

}  // namespace

FaceLookup find_japanese_face(const std::vector<std::string>& families, FaceFile& out) {
    if (const HDC dc = CreateCompatibleDC(nullptr)) {
        std::vector<std::wstring> names;
        for (const std::string& family : families)
            if (family != shipped_family) names.push_back(windows::wide(family));
        for (const wchar_t* family : system_faces) names.emplace_back(family);
        bool found = false;
        for (const std::wstring& name : names)
            if ((found = system_face(dc, name, out))) break;
        DeleteDC(dc);
        if (found) return FaceLookup::found;
    }
    std::string folder = program_path();
    folder.erase(folder.rfind('/') + 1);
    for (const char* name : {"fonts/ipagp.ttf", "ipagp.ttf"}) {
        if (kind_of(folder + name) == Kind::file) {
            out = {folder + name, 0, nullptr};
            return FaceLookup::found;
        }
    }
    return FaceLookup::none;
}

}  // namespace platform

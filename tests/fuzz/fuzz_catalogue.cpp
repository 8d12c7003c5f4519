// Catalogue::read on arbitrary bytes: it never reads outside them, and when the bytes are a
// catalogue whose originals are sorted and distinct, as msgfmt writes them, every original with a
// context is found with its translation, as a plain reading of the format finds it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "app/edition.h"

namespace {

std::uint32_t word(std::string_view bytes, std::size_t at, bool swapped) {
    std::uint32_t w = 0;
    std::memcpy(&w, bytes.data() + at, 4);
    return swapped ? __builtin_bswap32(w) : w;
}

struct Plain {
    std::string_view original, translation;
};

// The format read again, the simplest way: every string whole, or nothing when one is out of bounds.
std::optional<std::vector<Plain>> plain_reading(std::string_view bytes) {
    if (bytes.size() < 20) return std::nullopt;
    const std::uint32_t magic = word(bytes, 0, false);
    if (magic != 0x950412deU && magic != 0xde120495U) return std::nullopt;
    const bool swapped = magic == 0xde120495U;
    if (word(bytes, 4, swapped) >> 16 != 0) return std::nullopt;
    const std::uint64_t count = word(bytes, 8, swapped),
                        tables[] = {word(bytes, 12, swapped), word(bytes, 16, swapped)};
    for (const std::uint64_t table : tables)
        if (table + count * 8 > bytes.size()) return std::nullopt;
    std::vector<Plain> out(count);
    for (std::uint64_t k = 0; k < count; ++k)
        for (int t = 0; t < 2; ++t) {
            const std::uint64_t length = word(bytes, tables[t] + k * 8, swapped);
            const std::uint64_t at = word(bytes, tables[t] + k * 8 + 4, swapped);
            if (at + length >= bytes.size() || bytes[at + length] != '\0') return std::nullopt;
            (t == 0 ? out[k].original : out[k].translation) = bytes.substr(at, length);
        }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    app::Catalogue catalogue;
    const bool read = catalogue.read(bytes);
    const auto plain = plain_reading(bytes);
    if (read != plain.has_value()) std::abort();
    if (!read) {
        if (catalogue.size() != 0 || catalogue.error().empty()) std::abort();
        return 0;
    }
    // Words of the game looked up in whatever was read.
    for (const auto& [context, msgid] : {std::pair<std::string_view, std::string_view>{"menu", "よぶ"},
                                         {"help", ""},
                                         {"", ""},
                                         {"error", "%s リソースが見つかりません"}})
        if (const auto found = catalogue.find(context, msgid); found && found->empty()) std::abort();
    bool sorted = true;
    for (std::size_t k = 1; k < plain->size() && sorted; ++k) sorted = (*plain)[k - 1].original < (*plain)[k].original;
    if (!sorted) return 0;
    for (const Plain& entry : *plain) {
        const std::size_t mark = entry.original.find('\x04');
        if (mark == std::string_view::npos || entry.original.find('\0') != std::string_view::npos) continue;
        const auto found = catalogue.find(entry.original.substr(0, mark), entry.original.substr(mark + 1));
        const std::string_view expected = entry.translation.substr(0, entry.translation.find('\0'));
        if (found.has_value() != !expected.empty() || (found && *found != expected)) std::abort();
    }
    return 0;
}

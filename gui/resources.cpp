// Blobs embedded in the executable, found by type and name without regard to letter case.
#include "gui/resources.h"

#include "gui/error.h"
#include "gui/text.h"

namespace gui {

namespace {

std::span<const Resource> g_table;

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // ASCII letters only: a Shift-JIS trail byte must never be folded.
        const auto fa = (ca >= 'a' && ca <= 'z') ? ca - 32 : ca;
        const auto fb = (cb >= 'a' && cb <= 'z') ? cb - 32 : cb;
        if (fa != fb)
            return false;
    }
    return true;
}

}  // namespace

void set_resources(std::span<const Resource> table) { g_table = table; }

std::span<const std::uint8_t> find_resource(std::string_view type, std::string_view name)
{
    for (const Resource& r : g_table) {
        if (same_ignoring_case(r.type, type) && same_ignoring_case(r.name, name))
            return {r.begin, r.end};
    }
    throw Error(format_message(sjis("%s リソースが見つかりません"), name));
}

}  // namespace gui

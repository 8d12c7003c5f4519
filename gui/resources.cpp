// Blobs embedded in the executable, found by type and name without regard to letter case.
#include "gui/resources.h"

#include <cstdint>

#include "base/text.h"
#include "gui/error.h"
#include "gui/text.h"
#include "platform/memory.h"

namespace gui {

namespace {

std::span<const Resource> g_table;

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // ASCII letters only: a Shift-JIS trail byte must never be folded.
        const auto fa = (ca >= 'a' && ca <= 'z') ? ca - 32 : ca;
        const auto fb = (cb >= 'a' && cb <= 'z') ? cb - 32 : cb;
        if (fa != fb) return false;
    }
    return true;
}

// Applies the advice to the whole memory pages inside the bytes, when they are a resource of the
// table in a read-only segment of a program file; the pages at either end may hold bytes of
// something else and are left alone.
void advise_resource_pages(std::span<const std::uint8_t> bytes, platform::PageAdvice advice) {
    if (bytes.empty()) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    const auto end = begin + bytes.size();
    bool listed = false;
    for (const Resource& r : g_table)
        listed = listed ||
                 (reinterpret_cast<std::uintptr_t>(r.begin) <= begin && end <= reinterpret_cast<std::uintptr_t>(r.end));
    const auto page = static_cast<std::uintptr_t>(platform::page_size());
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    // Pages of a program file's read-only part are never written: one dropped is read from the
    // file again at the next touch, so nothing is lost.
    if (!listed || first >= last || !platform::in_read_only_program_file(bytes.data(), bytes.data() + bytes.size()))
        return;
    platform::advise_pages(reinterpret_cast<const void*>(first), last - first, advice);
}

}  // namespace

void release_resource_pages(std::span<const std::uint8_t> bytes) {
    advise_resource_pages(bytes, platform::PageAdvice::drop);
}

void set_resources(std::span<const Resource> table) {
    g_table = table;
    // A touch of one page of the program file may bring in every page around it that the system
    // holds in memory, up to megabytes at a time. Resources are read once, when they are needed,
    // so their pages are asked to come in only as they are touched, and any that came in with
    // their neighbours before now are given back: otherwise starting the program or reading a
    // script would bring in a picture shipped beside it, decoded and given back long before.
    for (const Resource& r : table) {
        advise_resource_pages({r.begin, r.end}, platform::PageAdvice::as_touched);
        advise_resource_pages({r.begin, r.end}, platform::PageAdvice::drop);
    }
}

std::span<const std::uint8_t> find_resource(std::string_view type, std::string_view name) {
    for (const Resource& r : g_table) {
        if (same_ignoring_case(r.type, type) && same_ignoring_case(r.name, name)) return {r.begin, r.end};
    }
    throw Error(base::Message{base::MessageId::resource_not_found, {std::string(name)}});
}

}  // namespace gui

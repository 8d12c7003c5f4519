// Blobs embedded in the executable, found by type and name without regard to letter case.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace gui {

struct Resource {
    const char* type;  // "BITMAP", "JPEG", "TEXT", "ICON", ...
    const char* name;
    const std::uint8_t* begin;
    const std::uint8_t* end;
};

// The program hands its table over once, before the first lookup.
void set_resources(std::span<const Resource> table);

// Fails with "%s リソースが見つかりません", the name as asked for.
std::span<const std::uint8_t> find_resource(std::string_view type, std::string_view name);

// Done with these bytes of a resource, for now: the whole memory pages they cover are given back
// to the system, and read again from the program file if they are ever touched. Only bytes of a
// resource in the table that lie in a read-only part of a loaded program file are given back:
// anything else (a table built in writable memory, say) is left as it is.
void release_resource_pages(std::span<const std::uint8_t> bytes);

}  // namespace gui

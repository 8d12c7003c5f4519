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

}  // namespace gui

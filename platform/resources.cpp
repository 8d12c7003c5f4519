// The text of the X resource database, read for Xft.dpi: plain text, the same on every system.
#include "platform/window.h"

#include <string>

#include "base/number.h"

namespace platform {

std::optional<double> xft_dpi_from_resources(std::string_view resources) {
    constexpr std::string_view key = "Xft.dpi:";
    for (std::size_t at = 0; at < resources.size();) {
        std::size_t end = resources.find('\n', at);
        if (end == std::string_view::npos) end = resources.size();
        const std::string_view line = resources.substr(at, end - at);
        if (line.substr(0, key.size()) == key) {
            std::string_view value = line.substr(key.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            return base::positive_number(value);
        }
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace platform

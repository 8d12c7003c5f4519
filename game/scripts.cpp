// The scripts the command menu draws from, and the stage each is played at.
#include "game/scripts.h"

#include <algorithm>

namespace game {

namespace {

// Null for `goodbye_at_once` and for unknown names; otherwise a pointer into `script_groups`,
// which lasts as long as the program.
const ScriptGroup* group_of(std::string_view name) {
    for (const ScriptGroup& g : script_groups) {
        if (!name.starts_with(g.stem)) continue;
        const std::string_view number = name.substr(g.stem.size());
        // Compared as text, so only the exact spelling matches: "call3" does, "call03", "call4"
        // and "call" do not.
        for (std::int32_t n = 1; n <= g.count; ++n)
            if (number == std::to_string(n)) return &g;
    }
    return nullptr;
}

}  // namespace

const std::vector<std::string>& script_names() {
    // Built once, on the first call; later calls return the same vector.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const ScriptGroup& g : script_groups)
            for (std::int32_t n = 1; n <= g.count; ++n) out.push_back(std::string(g.stem) + std::to_string(n));
        out.emplace_back(goodbye_at_once);
        return out;
    }();
    return names;
}

bool is_script(std::string_view name) {
    const auto& names = script_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string script_list() {
    std::string out;
    // By reference, since the last group is recognised by its address; a copy would never match.
    for (const ScriptGroup& g : script_groups)
        out += std::string(g.stem) + "1-" + std::to_string(g.count) + (&g == &script_groups.back() ? " and " : ", ");
    return out + std::string(goodbye_at_once);
}

std::int32_t starting_stage(std::string_view name) {
    const ScriptGroup* g = group_of(name);
    // Stage 1 covers `goodbye_at_once`, which has no group, but also unknown names: check those
    // with is_script first.
    return g ? g->stage : 1;
}

}  // namespace game

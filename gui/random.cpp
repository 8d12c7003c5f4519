// The program's one random generator: a 32-bit linear congruential sequence.
#include "gui/random.h"

#include <SDL.h>

namespace gui {

namespace {

std::uint32_t g_seed = 0;

}  // namespace

std::uint32_t random_seed() { return g_seed; }

void set_random_seed(std::uint32_t seed) { g_seed = seed; }

std::int32_t random(std::int32_t n) {
    // The seed moves on at every draw, whatever n is, so a draw of 0 still uses up a step.
    g_seed = g_seed * 134775813u + 1u;
    if (n <= 0) return 0;
    const std::uint64_t product = std::uint64_t{g_seed} * static_cast<std::uint32_t>(n);
    return static_cast<std::int32_t>(product >> 32);
}

void randomize() {
    // Only the low half of the counter varies enough between two clicks to be worth keeping.
    g_seed = static_cast<std::uint32_t>(SDL_GetPerformanceCounter());
}

}  // namespace gui

// The game's one random generator: a 32-bit linear congruential sequence.
#include "app/random.h"

#include <chrono>

namespace game {

namespace {

std::uint32_t g_seed = 0;

}  // namespace

std::function<std::uint32_t()> seeder;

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
    if (seeder) {
        g_seed = seeder();
        return;
    }
    // The monotonic clock in nanoseconds is the system's performance counter. Only the low half
    // varies enough between two clicks to be worth keeping.
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
    g_seed = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(ticks).count());
}

}  // namespace game

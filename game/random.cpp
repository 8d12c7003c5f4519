// The game's random generator: a 32-bit linear congruential sequence.
#include "game/random.h"

#include <chrono>
#include <utility>

namespace game {

Random::Random(Seeder seeder) : m_seeder(std::move(seeder)) {}

std::int32_t Random::random(std::int32_t n) {
    // The seed moves on at every draw, whatever n is, so a draw of 0 still uses up a step.
    m_seed = m_seed * 134775813u + 1u;
    if (n <= 0) return 0;
    const std::uint64_t product = std::uint64_t{m_seed} * static_cast<std::uint32_t>(n);
    return static_cast<std::int32_t>(product >> 32);
}

void Random::randomize() {
    if (m_seeder) {
        m_seed = m_seeder();
        return;
    }
    // The monotonic clock in nanoseconds is the system's performance counter. Only the low half
    // varies enough between two clicks to be worth keeping.
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
    m_seed = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(ticks).count());
}

}  // namespace game

// The game's one random generator: a 32-bit linear congruential sequence reseeded from the clock.
#pragma once

#include <cstdint>
#include <functional>

namespace game {

// seed := seed * 134775813 + 1 (mod 2^32); the draw is the high half of seed * n.
std::uint32_t random_seed();
void set_random_seed(std::uint32_t seed);
// A draw from 0 to n - 1; 0 when n is 0 or less.
std::int32_t random(std::int32_t n);
// Reseeds from the low 32 bits of the high-resolution performance counter, or from the seeder.
void randomize();

// Seam for tests, like the application's sleeper: where randomize() takes its seed; empty for the
// performance counter.
extern std::function<std::uint32_t()> seeder;

}  // namespace game

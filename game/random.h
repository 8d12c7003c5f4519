// The game's random generator: a 32-bit linear congruential sequence, reseeded before each use
// from a source the game is given.
#pragma once

#include <cstdint>
#include <functional>

namespace game {

class Random {
public:
    // Where randomize() takes its seed; the clock (the system's performance counter) when empty.
    using Seeder = std::function<std::uint32_t()>;
    explicit Random(Seeder seeder = {});

    // seed := seed * 134775813 + 1 (mod 2^32); the draw is the high half of seed * n.
    std::uint32_t seed() const { return m_seed; }
    void set_seed(std::uint32_t seed) { m_seed = seed; }
    // A draw from 0 to n - 1; 0 when n is 0 or less.
    std::int32_t random(std::int32_t n);
    // Reseeds from the seeder, or from the low 32 bits of the performance counter.
    void randomize();

private:
    Seeder m_seeder;
    std::uint32_t m_seed = 0;
};

}  // namespace game

// The game's random generator, and the source its seed comes from.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "game/random.h"

namespace {

// Checks the generator against exact numbers: a draw steps the seed once, then scales the new seed
// to the range asked for. Each test builds its own generator, but within a test the order of draws
// matters, since each starts from the seed the last one left.
TEST(Random, FollowsTheLinearCongruentialSequence) {
    // Each draw: seed := seed * 134775813 + 1 (mod 2^32), result := (seed * n) >> 32.
    struct Step {
        std::int32_t n;
        // The seed after the draw, which is also where the next row starts.
        std::uint32_t seed;
        std::int32_t draw;
    };
    const std::array<Step, 6> steps{{
        // 12345 * 134775813 + 1 = 1663807411486 = 387 * 2^32 + 1655067934; 1655067934 * 100 >> 32 = 38
        {100, 1655067934u, 38},
        // 1655067934 * 134775813 + 1 mod 2^32 = 1242767767; 1242767767 * 600 >> 32 = 173
        {600, 1242767767u, 173},
        // 342459380 * 4 = 1369837520 < 2^32, so the draw is 0
        {4, 342459380u, 0},
        // 2377737157 * 20 = 47554743140 = 11 * 2^32 + 310102884
        {20, 2377737157u, 11},
        // 2721613530 * 20 = 54432270600 = 12 * 2^32 + 2892663048
        {20, 2721613530u, 12},
        // 1467157059 * (2^31 - 1) >> 32 = 733578529 (just under seed / 2)
        {0x7fffffff, 1467157059u, 733578529},
    }};
    game::Random random;
    random.set_seed(12345);
    for (const Step& step : steps) {
        EXPECT_EQ(random.random(step.n), step.draw) << "n = " << step.n;
        // The draw alone would not pin the seed: with n = 4, every seed below 2^30 gives 0.
        EXPECT_EQ(random.seed(), step.seed);
    }
}

TEST(Random, NonPositiveRangeGivesZeroAndStillSteps) {
    game::Random random;
    random.set_seed(0);
    EXPECT_EQ(random.random(0), 0);
    EXPECT_EQ(random.seed(), 1u);  // 0 * 134775813 + 1
    EXPECT_EQ(random.random(-5), 0);
    EXPECT_EQ(random.seed(), 134775814u);  // 1 * 134775813 + 1
}

TEST(Random, RandomizeTakesTheSeedFromItsSource) {
    game::Random random([] { return 12345u; });
    // A seed unlike the source's, so that a randomize() that did nothing would show: from 1 the
    // draw below would be 3, not 38.
    random.set_seed(1);
    random.randomize();
    EXPECT_EQ(random.seed(), 12345u);
    EXPECT_EQ(random.random(100), 38);
}

}  // namespace

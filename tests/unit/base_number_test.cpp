// A number from a desktop's setting: GDK_SCALE, QT_SCALE_FACTOR and Xft.dpi are each read this way.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "base/number.h"

// Runs a table of texts through base::positive_number, where a refused text must give nullopt
// rather than zero or the part that parsed.
TEST(BaseNumber, TakesAPositiveFiniteNumberWithBlanksAfterIt) {
    struct Case {
        std::string_view text;
        std::optional<double> expected;
    };
    // A blank may also lead, as in " 2", but "2x" does not yield 2; "1e999" exceeds a double's
    // range and is refused like "inf".
    const Case cases[] = {
        {"2", 2.0},
        {"1.5", 1.5},
        {"192 \t", 192.0},
        {" 2", 2.0},
        {"2e1", 20.0},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"2x", std::nullopt},
        {"2 3", std::nullopt},
        {"large", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(base::positive_number(c.text), c.expected) << '"' << c.text << '"';
}

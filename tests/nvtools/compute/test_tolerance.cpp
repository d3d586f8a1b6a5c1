// How finely a number read from a file is known, found from its value: half
// a unit in the last decimal a file wrote, at grid coordinates of real size in
// metres and feet and for directions in degrees; a value computed to full
// precision is known to a double's resolution.
#include "compute/cogo_tolerance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>

TEST(GivenResolution, TheLastDecimalAFileWrote)
{
    // Each value as a file's text has it, parsed as the reader parses it.
    const struct {
        const char* text;
        double resolution;
    } cases[] = {
        {"6212345.6789", 0.00005},    // four decimals at MGA size (metres)
        {"13012345.6789", 0.00005},   // state-plane size in feet
        {"6212345.678", 0.0005},      // three
        {"6212345.12", 0.005},        // two
        {"345678.9012", 0.00005},     //
        {"35.12345678", 0.000000005},  // a direction to eight decimals
        {"359.99999999", 0.000000005},
        {"0.1235", 0.00005},
        {"1000", 0.5},                // a whole number says no more
        {"-2345678.9012", 0.00005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const double v = std::strtod(c.text, nullptr);
        EXPECT_NEAR(cogo_givenResolution(v), c.resolution, c.resolution * 1e-9);
    }
    // Worked out, not written: a double's resolution at the value's size,
    // far below any decimal a file writes.
    const double computed = 6212345.0 + 1.0 / 3.0;
    EXPECT_LT(cogo_givenResolution(computed), 1e-8);
    EXPECT_GE(cogo_givenResolution(computed), 4.0 * DBL_EPSILON * computed * 0.999);
    EXPECT_LT(cogo_givenResolution(35.0 + 1.0 / 7.0), 1e-11);
    // Not a number, or the unset value: the floor.
    EXPECT_LT(cogo_givenResolution(UNSET_VALUE), 1e-6);
}

// The surface library's settings: kept as given, refused when not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nvsurface/nvsurface.h"

TEST(SurfaceSettings, ValuesAreKeptAsGivenAndNonNumbersAreRefused)
{
    const struct {
        double (*get)();
        void (*set)(double);
        double value;
    } cases[] = {
        {dmGetContourInterval, dmSetContourInterval, 0.5},
        {dmGetMinZ, dmSetMinZ, -12.25},
        {dmGetGridSize, dmSetGridSize, 3.0},
        {dmGetMaxside, dmSetMaxside, 150.0},
    };
    for (const auto& c : cases) {
        c.set(c.value);
        EXPECT_EQ(c.get(), c.value);
        c.set(std::numeric_limits<double>::quiet_NaN());
        c.set(INFINITY);
        EXPECT_EQ(c.get(), c.value);
    }
}

TEST(SurfaceSettings, TinOrGridGivesThePreviousMode)
{
    dmSetTinOrTgrid(0);
    EXPECT_EQ(dmSetTinOrTgrid(1), 0);
    EXPECT_EQ(dmSetTinOrTgrid(7), 1);
    EXPECT_EQ(dmGetTinOrTgrid(), 1);
    EXPECT_EQ(dmSetTinOrTgrid(0), 1);
    EXPECT_EQ(dmGetTinOrTgrid(), 0);
}

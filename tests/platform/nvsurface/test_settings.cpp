// The surface library's settings: refused when they would stall or divide
// by zero, kept as given otherwise, and back to their defaults on loading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nvsurface/nvsurface.h"

TEST(SurfaceSettings, ValuesAreKeptOrRefusedWithTheOldOneKept) {
    dmLoadDm("");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        double (*get)();
        void (*set)(double);
        double good;
        std::vector<double> refused;
    } cases[] = {
        {"contour interval", dmGetContourInterval, dmSetContourInterval, 0.5, {0.0, -1.0, nan, INFINITY}},
        {"minimum elevation", dmGetMinZ, dmSetMinZ, -12.25, {nan, -INFINITY}},
        {"grid size", dmGetGridSize, dmSetGridSize, 3.0, {-1.0, nan, INFINITY}},
        {"maximum side", dmGetMaxside, dmSetMaxside, 150.0, {-0.5, nan, INFINITY}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(c.good);
        EXPECT_EQ(c.get(), c.good);
        for (double v : c.refused) {
            c.set(v);
            EXPECT_EQ(c.get(), c.good) << v;
        }
    }
    // No limit, and no grid while triangles are built.
    dmSetMaxside(0.0);
    EXPECT_EQ(dmGetMaxside(), 0.0);
    dmSetGridSize(0.0);
    EXPECT_EQ(dmGetGridSize(), 0.0);

    dmLoadDm("");
    EXPECT_EQ(dmGetContourInterval(), 2.0);
    // Only points without an elevation are kept out until the surveyor
    // sets a limit.
    EXPECT_EQ(dmGetMinZ(), dmUnsetElevation);
    EXPECT_EQ(dmGetGridSize(), 0.0);
    EXPECT_EQ(dmGetMaxside(), 0.0);
    EXPECT_EQ(dmGetTinOrTgrid(), 0);
}

TEST(SurfaceSettings, GridModeNeedsACellSize) {
    dmLoadDm("");
    // No cell size yet: the grid is refused and the mode held stays.
    EXPECT_EQ(dmSetTinOrTgrid(1), 0);
    EXPECT_EQ(dmGetTinOrTgrid(), 0);
    dmSetGridSize(5.0);
    EXPECT_EQ(dmSetTinOrTgrid(7), 0);
    EXPECT_EQ(dmGetTinOrTgrid(), 1);
    // In grid mode the cell size cannot become 0.
    dmSetGridSize(0.0);
    EXPECT_EQ(dmGetGridSize(), 5.0);
    EXPECT_EQ(dmSetTinOrTgrid(0), 1);
    EXPECT_EQ(dmGetTinOrTgrid(), 0);
    dmSetGridSize(0.0);
    EXPECT_EQ(dmGetGridSize(), 0.0);
}

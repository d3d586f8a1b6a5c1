// The driver's instrument height and the prism constant in use by target
// side, as the raw-data log reads them.
#include <gtest/gtest.h>

#include "app/totalstation/T2.h"

TEST(T2Targets, InstrumentHeightAndPrismConstantBySide)
{
    T2 t2;
    t2.SetTargetHeight(1.55, 4);
    t2.SetTargetHeight(2.0, 1);  // a target's height is not the driver's
    EXPECT_DOUBLE_EQ(t2.GetTargetHeight(4), 1.55);

    t2.SetPrismConstant(-0.0344, 1);
    t2.SetPrismConstant(-0.03, 2);
    const struct {
        int side;
        double current;
    } cases[] = {{1, -0.0344}, {2, -0.03}, {0, 0.0}, {3, 0.0}};
    for (const auto& c : cases) {
        t2.SetTargetSide(c.side);
        EXPECT_DOUBLE_EQ(t2.GetPrismConstant(3), c.current) << c.side;
    }
    EXPECT_DOUBLE_EQ(t2.GetPrismConstant(1), -0.0344);
    EXPECT_DOUBLE_EQ(t2.GetPrismConstant(2), -0.03);
    EXPECT_DOUBLE_EQ(t2.GetPrismConstant(7), 0.0);

    EXPECT_EQ(t2.GetPrismFlag(), 0);
    t2.SetPrismFlag(1);
    EXPECT_EQ(t2.GetPrismFlag(), 1);
}

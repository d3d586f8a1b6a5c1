// Target heights and prism constants: the profile holds the constants, the
// target library the targets' heights, the height presets override both.
#include <gtest/gtest.h>

#include "app/setup/ProfileT2.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"

TEST(T2Targets, PrismConstantInUseFollowsTheTargetSide)
{
    T2 t2;
    t2.SetPrismConstant(-0.0344, 1);
    t2.SetPrismConstant(-0.03, 2);
    t2.SetPrismConstant(0.5, 3);  // not a stored kind
    EXPECT_DOUBLE_EQ(t2.GetProfile()->m_prismOffsetFS, -0.0344);
    EXPECT_DOUBLE_EQ(t2.GetProfile()->m_prismOffsetBS, -0.03);
    EXPECT_DOUBLE_EQ(t2.GetProfile()->m_prismOffsetRL, 0.0);
    const struct {
        int side;
        double current;
    } cases[] = {{1, -0.0344}, {2, -0.03}, {0, 0.0}, {3, 0.0}};
    for (const auto& c : cases) {
        t2.SetTargetSide(c.side);
        EXPECT_DOUBLE_EQ(t2.GetPrismConstant(3), c.current) << c.side;
    }
    EXPECT_DOUBLE_EQ(t2.GetPrismConstant(7), 0.0);
    t2.SetPrismOffsetApply(0);
    EXPECT_EQ(t2.GetPrismOffsetApply(), 0);
    t2.SetPrismOffsetApply(5);
    EXPECT_EQ(t2.GetProfile()->m_prismOffsetApply, 1);
}

TEST(T2Targets, HeightsByKind)
{
    T2 t2;
    CTargetCollection targets;
    CTarget foresight;
    foresight.m_name = L"Round";
    foresight.m_height = 1.8;
    CTarget backsight;
    backsight.m_name = L"Mini";
    backsight.m_height = 1.3;
    targets.Add(&backsight);
    targets.Add(&foresight);
    t2.GetProfile()->SetBacksightIndex(0);
    t2.GetProfile()->SetForesightIndex(1);
    targets.LoadCurrentIndexes(*t2.GetProfile());

    // Without the library nothing holds a target's height.
    t2.SetTargetHeight(2.0, 1);
    EXPECT_DOUBLE_EQ(t2.GetTargetHeight(1), 0.0);

    t2.SetTargets(&targets);
    EXPECT_DOUBLE_EQ(t2.GetTargetHeight(1), 1.8);
    EXPECT_DOUBLE_EQ(t2.GetTargetHeight(2), 1.3);
    EXPECT_DOUBLE_EQ(t2.GetTargetHeight(9), 1.8);  // any other kind is the foresight
    t2.SetTargetHeight(2.1, 2);
    t2.SetTargetHeight(1.55, 4);
    t2.SetTargetHeight(0.4, 3);
    EXPECT_DOUBLE_EQ(targets.GetAt(0)->m_height, 2.1);
    EXPECT_DOUBLE_EQ(targets.GetAt(1)->m_height, 1.8);
    EXPECT_DOUBLE_EQ(t2.GetTargetHeight(4), 1.55);
    EXPECT_DOUBLE_EQ(t2.GetProfile()->m_targetHeightTemp, 0.4);
    EXPECT_DOUBLE_EQ(t2.GetTargetHeight(3), 0.4);
}

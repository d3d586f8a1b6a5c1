// Target heights and prism constants: the profile holds the constants, the
// target library the targets' heights, the height presets override both.
#include <gtest/gtest.h>

#include <functional>

#include "T2TestHost.h"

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

// What is in force is written as it is set, so a program killed right
// after gives it back: a rod height of a target or of the temporary rod
// (here a US survey foot rod of 6.5 ft, 1.981203962 m), and the EDM mode.
// Setting what stands writes nothing; the instrument's height belongs to the
// station setup, which the raw log keeps.
TEST(T2Targets, ARodHeightAndAnEdmModeAreWrittenAsTheyAreSet)
{
    kvtest::T2TestHost host;
    T2 t2;
    t2.SetHost(&host);
    ASSERT_EQ(t2.SelectModel(0x10008, 1), 1);
    CTargetCollection targets;
    CTarget foresight;
    foresight.m_name = L"Round";
    foresight.m_height = 1.8;
    targets.Add(&foresight);
    t2.GetProfile()->SetForesightIndex(0);
    t2.GetProfile()->SetBacksightIndex(0);
    targets.LoadCurrentIndexes(*t2.GetProfile());
    t2.SetTargets(&targets);
    const double rod = 6.5 * 1200.0 / 3937.0;
    const int other = t2.GetEdmModeIndex() == 0 ? 1 : 0;
    const struct {
        const char* what;
        std::function<void()> set;
        size_t written;
    } steps[] = {
        {"a rod height", [&] { t2.SetTargetHeight(rod, 1); }, 1},
        {"the same rod height", [&] { t2.SetTargetHeight(rod, 1); }, 1},
        {"the instrument's height", [&] { t2.SetTargetHeight(1.55, 4); }, 1},
        {"the temporary rod", [&] { t2.SetTargetHeight(0.4, 3); }, 2},
        {"another EDM mode", [&] { t2.SetEdmMode(other, 0, nullptr); }, 3},
        {"the same EDM mode", [&] { t2.SetEdmMode(other, 0, nullptr); }, 3},
    };
    for (const auto& step : steps) {
        step.set();
        EXPECT_EQ(host.keptInForce.size(), step.written) << step.what;
    }
    ASSERT_EQ(host.keptInForce.size(), 3u);
    EXPECT_DOUBLE_EQ(host.keptInForce[0].rodHeight, rod) << "written with the new height in place";
    EXPECT_EQ(host.keptInForce[2].edmMode, other) << "written with the new mode in place";
    t2.SetHost(nullptr);
}

// The redraw guard and the driver windows of a running program's map view.
#include <gtest/gtest.h>

#include "../core/ViewedApp.h"
#include "app/mapview/SuspendRedraw.h"

using kvtest::ProgramFolder;
using kvtest::ViewedApp;

namespace {

struct RunningMap : ::testing::Test {
    RunningMap() : app(folder) {}
    void SetUp() override
    {
        ASSERT_TRUE(app.run.started);
        ASSERT_NE(app.map, nullptr);
        app.run.app->SetRedraw(1);
        ASSERT_EQ(app.run.app->IsAutoRedraw(), 1);
    }
    ProgramFolder folder;
    ViewedApp app;
};

}  // namespace

TEST_F(RunningMap, NestedGuardsRedrawOnceWhenTheOuterEnds)
{
    NDCView* map = app.map;
    const int before = map->GetRedrawCount();
    {
        CSuspendRedraw outer;
        map->UpdateDisplay(0);
        {
            CSuspendRedraw inner;
            map->UpdateDisplay(1);
        }
        EXPECT_EQ(map->GetRedrawCount(), before);
        EXPECT_EQ(app.run.app->IsAutoRedraw(), 0);
    }
    EXPECT_EQ(map->GetRedrawCount(), before + 1);
    EXPECT_EQ(app.run.app->IsAutoRedraw(), 1);
    {
        CSuspendRedraw quiet(1);
        map->UpdateDisplay(0);
    }
    EXPECT_EQ(map->GetRedrawCount(), before + 1);
}

TEST_F(RunningMap, DriverWindowsAreNumberedFromOne)
{
    const nvgraphics::Key first = app.map->CreateDriverWindow(app.view);
    const nvgraphics::Key second = app.map->CreateDriverWindow(app.view);
    auto& db = *app.map->GetModel();
    EXPECT_EQ(db.KeyByPath("/driver/msw/window0+1"), first);
    EXPECT_EQ(db.KeyByPath("/driver/msw/window0+2"), second);
    const auto looks = db.EffectiveAttributes(first);
    EXPECT_EQ(looks->Option(nvgraphics::OptionGroup::Heuristics, "quick moves"), "off");
    EXPECT_EQ(looks->Option(nvgraphics::OptionGroup::Driver, "disable input"), "on");
}

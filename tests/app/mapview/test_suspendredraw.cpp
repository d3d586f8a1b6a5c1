// The redraw guard and the driver windows of a running program's map view.
#include <gtest/gtest.h>

#include "../core/ViewedApp.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/SuspendRedraw.h"

using kvtest::ProgramFolder;
using kvtest::ViewedApp;

namespace {

// Starts the program in a folder of its own and gives the tests its map view. The folder is
// declared first because the application is built from it and must be destroyed before it.
struct RunningMap : ::testing::Test {
    RunningMap() : app(folder) {}
    void SetUp() override
    {
        ASSERT_TRUE(app.run.started);
        ASSERT_NE(app.map, nullptr);
        // Automatic redraw has to be on beforehand, or the tests could not tell that a guard
        // switched it off and restored it.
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
        // The end of the inner guard must not release the redraw while the outer one lives; both
        // requests then collapse into one.
        EXPECT_EQ(map->GetRedrawCount(), before);
        EXPECT_EQ(app.run.app->IsAutoRedraw(), 0);
    }
    EXPECT_EQ(map->GetRedrawCount(), before + 1);
    EXPECT_EQ(app.run.app->IsAutoRedraw(), 1);
    {
        // With 1 the guard drops the redraw requested under it, so the count stays at before + 1.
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

TEST_F(RunningMap, MarkerClassesAreClearedOneByOneOrAll)
{
    NDCModel* model = NDCModel::Get();
    ASSERT_NE(model, nullptr);
    auto& db = *app.map->GetModel();
    Pnt p(1000, 2000, 5);
    p.SetIdTxt(L"P7");
    // The bitmap (1443) comes before the class (7) in the call, but the segment path has the class
    // first.
    ASSERT_NE(model->InsertImageMarker(p, 1443, 7, 1, CString(), 1), nvgraphics::kNoKey);
    ASSERT_NE(model->InsertImageMarker(Pnt(1010, 2000, 5), 1443, 7, 0, CString(), 1), nvgraphics::kNoKey);
    ASSERT_NE(model->InsertImageMarker(Pnt(1020, 2000, 5), 1445, 8, 0, L"End", 1), nvgraphics::kNoKey);
    const nvgraphics::Key seven = db.KeyByPath("?project/workarea/markers/7/1443");
    ASSERT_NE(seven, nvgraphics::kNoKey);
    // Both markers of one class and bitmap share a segment; the label is
    // there, hidden by the work area's text look.
    EXPECT_EQ(db.SearchContents(seven, "markers,images").size(), 2u);
    // Two images but one text: just the first point has an id and passes 1 as the fourth argument.
    EXPECT_EQ(db.SearchContents(seven, "text").size(), 1u);
    EXPECT_FALSE(db.EffectiveVisibility(seven)->Shows(nvgraphics::Part::Text));
    const nvgraphics::Key eight = db.KeyByPath("?project/workarea/markers/8/1445");
    EXPECT_TRUE(db.EffectiveVisibility(eight)->Shows(nvgraphics::Part::Text));  // a title shows
    EXPECT_EQ(db.SearchContents(db.KeyByPath("?project/workarea/markers/8/1445/title"), "text").size(), 1u);
    // A point with this x is refused and yields no key.
    EXPECT_EQ(model->InsertImageMarker(Pnt(-99999999.0, 0, 0), 1443, 7, 0, CString(), 1), nvgraphics::kNoKey);

    // Clearing a class deletes its segment, so the key held for it becomes invalid; -1 clears the
    // remaining classes too.
    model->ClearMarkers(7);
    EXPECT_FALSE(db.IsValidKey(seven));
    EXPECT_TRUE(db.IsValidKey(eight));
    model->ClearMarkers(-1);
    EXPECT_FALSE(db.IsValidKey(eight));
    // Inserting, refusing and clearing must each leave no segment open, or later geometry would
    // land in the wrong one.
    EXPECT_EQ(db.OpenDepth(), 0u);
}

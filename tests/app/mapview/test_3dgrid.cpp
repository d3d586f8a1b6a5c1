// The map's plan grid: defaults from the scene, cell counts, and grids that
// must not be drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../core/ViewedApp.h"
#include "app/mapview/3DSettingsDlg.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointsKV.h"

using kvtest::ProgramFolder;
using kvtest::ViewedApp;

namespace {

// Checks how C3DSettingsDlg turns the extents of a scene into a plan grid, and when that grid must
// vanish from the graphics database. The fixture starts the program on its own folder, AddScene
// puts two markers into the scene segment, ApplyXYGrid works out and draws the grid, and Grid
// reads back what was drawn. The scene has to be there before ApplyXYGrid, because the default
// origin, size and spacing come from it. The dialog object keeps its settings between calls, so a
// test can change one field and apply again.
struct PlanGrid : ::testing::Test {
    PlanGrid() : app(folder) {}
    void SetUp() override
    {
        ASSERT_TRUE(app.run.started);
        ASSERT_NE(app.map, nullptr);
    }
    void AddScene(nvgraphics::Point3 a, nvgraphics::Point3 b)
    {
        auto& db = nvgraphics::GraphicsDatabase::Default();
        ASSERT_NE(db.OpenSegment("?project/model/scene"), nvgraphics::kNoKey);
        // The markers are in drawing coordinates, relative to the model's origin; two opposite
        // corners are enough to give the scene an extent.
        db.InsertMarker(a.x, a.y, a.z);
        db.InsertMarker(b.x, b.y, b.z);
        db.CloseSegment();
    }
    std::vector<nvgraphics::Geometry> Grid()
    {
        auto& db = nvgraphics::GraphicsDatabase::Default();
        const nvgraphics::Key key = db.KeyByPath("?project/xygrid");
        // A missing segment and one without geometry both read as an empty list, so the tests need
        // not tell them apart.
        return key == nvgraphics::kNoKey ? std::vector<nvgraphics::Geometry>{} : db.GeometryOf(key);
    }
    // Declared before app, which is built from it: members are destroyed in reverse order, so the
    // folder outlives the program running on it.
    ProgramFolder folder;
    ViewedApp app;
    C3DSettingsDlg settings;
};

}  // namespace

TEST(PlanGridCells, CountsRoundUpAndRefuseWhatCannotBeDrawn)
{
    struct Case {
        double length, spacing;
        long cells;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 500 / 120 is 4.17 and rounds up to 5 cells. A result of 0 means no grid: for a zero,
    // negative, NaN or unset input, and also for 1e9 / 1e-3, whose 1e12 cells are too many to
    // draw.
    const Case cases[] = {
        {500, 100, 5}, {500, 120, 5}, {500, 500, 1}, {500, 0, 0},   {500, -50, 0},
        {0, 10, 0},    {nan, 10, 0},  {500, nan, 0}, {1e9, 1e-3, 0}, {UNSET_VALUE, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(C3DSettingsDlg::GridCells(c.length, c.spacing), c.cells) << c.length << " / " << c.spacing;
}

TEST_F(PlanGrid, DefaultsComeFromTheSceneAndGiveFiveByFiveCells)
{
    AddScene({100, 200, 0}, {600, 450, 10});
    settings.ApplyXYGrid(1);
    const NDCModel& model = CgPointsKV::DrawingModel();
    // The settings hold world coordinates, so the model's origin is added to the marker's 100.
    EXPECT_NEAR(settings.gridOrigin.easting, 100 + model.GetOriginX(), 1e-6);
    EXPECT_NEAR(settings.gridOrigin.northing, 200 + model.GetOriginY(), 1e-6);
    EXPECT_NEAR(settings.gridWidth, 500, 1e-6);
    EXPECT_NEAR(settings.gridHeight, 250, 1e-6);
    // The default spacing is a fifth of each side, 500 / 5 and 250 / 5, so the cells need not be
    // square.
    EXPECT_NEAR(settings.gridSpacingX, 100, 1e-6);
    EXPECT_NEAR(settings.gridSpacingY, 50, 1e-6);
    const auto grid = Grid();
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0].kind, nvgraphics::GeometryKind::Mesh);
    // The mesh counts grid points, not cells: 5 cells have 6 lines.
    EXPECT_EQ(grid[0].width, 6);
    EXPECT_EQ(grid[0].height, 6);

    // A spacing of 0 typed in: no grid, the old one gone.
    settings.gridSpacingX = 0;
    settings.ApplyXYGrid(1);
    EXPECT_TRUE(Grid().empty());
    // Switched off: empty.
    settings.gridSpacingX = 120;
    settings.ApplyXYGrid(1);
    ASSERT_EQ(Grid().size(), 1u);
    EXPECT_EQ(Grid()[0].width, 6);  // 5 columns, the last past the width
    settings.ApplyXYGrid(0);
    EXPECT_TRUE(Grid().empty());
}

TEST_F(PlanGrid, ASceneWithoutExtentDrawsNoGrid)
{
    // Both markers on one point give a width of 0, for which there are no cells to draw.
    AddScene({100, 200, 0}, {100, 200, 0});
    settings.ApplyXYGrid(1);
    EXPECT_EQ(settings.gridWidth, 0.0);
    EXPECT_TRUE(Grid().empty());
}

// A grid setting typed that does not read (a decimal comma, a unit between
// digits) is refused with a word where it was typed: its value stays, the
// grid is not drawn from it, and OK keeps the dialog open until it is
// corrected.
TEST_F(PlanGrid, ARefusedSettingIsNeverUsed)
{
    AddScene({100, 200, 0}, {600, 450, 10});
    settings.ApplyXYGrid(1);
    ASSERT_NEAR(settings.gridSpacingX, 100, 1e-6);
    kv::ui::test::Session& session = app.run.session;
    // Registered before DoModal, which blocks until the dialog closes; the handler runs while it
    // is open.
    session.on<C3DSettingsDlg>([&](kv::ui::test::WindowDriver& d) {
        for (const wchar_t* typed : {L"20,5", L"2m0"}) {
            SCOPED_TRACE(CString(typed).ToUtf8());
            int told = 0;
            auto answer = [&](const kv::msgbox::Request&) {
                ++told;
                return IDOK;
            };
            session.on_message_box(answer);
            d.type(C3DSettingsDlg::IDC_3DS_SPACING_X, typed);
            d.click(IDOK);
            EXPECT_GE(told, 1);
            EXPECT_TRUE(d.exists());
            EXPECT_NEAR(settings.gridSpacingX, 100, 1e-6);
            ASSERT_EQ(Grid().size(), 1u);
            EXPECT_EQ(Grid()[0].width, 6);
            EXPECT_EQ(d.text(C3DSettingsDlg::IDC_3DS_SPACING_X), CString(typed));
        }
        // Readable at last, so this OK closes the dialog: 500 / 250 gives 2 columns and a mesh 3
        // points wide.
        d.type(C3DSettingsDlg::IDC_3DS_SPACING_X, L"250");
        d.click(IDOK);
    });
    EXPECT_EQ(settings.DoModal(), IDOK);
    EXPECT_NEAR(settings.gridSpacingX, 250, 1e-6);
    ASSERT_EQ(Grid().size(), 1u);
    EXPECT_EQ(Grid()[0].width, 3);
}

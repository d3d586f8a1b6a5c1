// Coordinate averaging: the mean of the included points, their residuals,
// the dialog's check column and the raw-data log of a stored mean.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "../points/PictureProject.h"
#include "app/cogo/CoordAverager.h"
#include "app/cogo/CoordAveragerDlg.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "kits/CGridCtrl.h"
#include "kits/KitsDriver.h"
#include "model/CgPoint.h"
#include "screen/WindowSurfaces.h"

using kv::kits::test::toggle_check_cell;
using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::read_bytes;

namespace {

// Each test gets its own opened project. The fatal check in SetUp keeps a test body from running
// on a project that did not open. The averager is handed what FindPoint returns, so a test stores
// its points before it looks them up by name.
struct Averaging : ::testing::Test {
    ExchangeProject project;

    void SetUp() override { ASSERT_TRUE(project.opened); }
    CgPoint* point(const wchar_t* name) { return project.store()->FindPoint(name); }
};

}  // namespace

TEST_F(Averaging, TwoPointsOneMetreApart)
{
    ASSERT_EQ(project.store_point(L"1", 1000.0, 2000.0, 50.0), 1);
    ASSERT_EQ(project.store_point(L"2", 1001.0, 2000.0, 51.0), 1);
    CCoordAverager averager;
    averager.Add(point(L"1"));
    averager.Add(point(L"2"));
    ASSERT_EQ(averager.GetCount(), 2);

    // Both the return value and the filled Pnt count: 1 means at least one checked point went into
    // the mean.
    Pnt mean;
    ASSERT_EQ(averager.ComputeMean(mean), 1);
    EXPECT_NEAR(mean.northing, 1000.5, 1e-9);
    EXPECT_NEAR(mean.easting, 2000.0, 1e-9);
    EXPECT_NEAR(mean.elevation, 50.5, 1e-9);
    EXPECT_EQ(mean.key, 0);

    Pnt r1, r2;
    // Residual takes the zero-based order of adding and reuses the Pnt's fields: easting holds the
    // horizontal distance, northing the direction in degrees. With the mean at 1000.5 each point
    // lies 0.5 away, on opposite sides, so the directions differ by 180. The test fixes only that
    // difference, not which point has which direction.
    averager.Residual(mean, 0, r1);
    averager.Residual(mean, 1, r2);
    EXPECT_NEAR(r1.easting, 0.5, 1e-9);
    EXPECT_NEAR(r2.easting, 0.5, 1e-9);
    EXPECT_NEAR(std::fabs(r1.northing - r2.northing), 180.0, 1e-9);
    // Mean minus point.
    EXPECT_NEAR(r1.elevation, 0.5, 1e-9);
    EXPECT_NEAR(r2.elevation, -0.5, 1e-9);

    // One point alone: the mean is the point, the residuals vanish.
    averager.SetCheck(1, 0);
    // Unchecking leaves the entry in the list, so index 0 still means point 1 here.
    ASSERT_EQ(averager.ComputeMean(mean), 1);
    EXPECT_DOUBLE_EQ(mean.northing, 1000.0);
    averager.Residual(mean, 0, r1);
    EXPECT_NEAR(r1.easting, 0.0, 1e-12);
    EXPECT_NEAR(r1.elevation, 0.0, 1e-12);

    // None: no mean, and the one given stays as it was.
    averager.SetCheck(0, 0);
    // The 7.0 is a marker: it could not survive if ComputeMean cleared or wrote its output before
    // finding that nothing is checked.
    Pnt untouched;
    untouched.InitPnt();
    untouched.northing = 7.0;
    EXPECT_EQ(averager.ComputeMean(untouched), 0);
    EXPECT_DOUBLE_EQ(untouched.northing, 7.0);
    // Index 5 lies past the two entries and reads as unchecked.
    EXPECT_EQ(averager.GetCheck(5), 0);
}

// Northing and elevation are averaged over different counts: (10 + 12 + 14) / 3 = 12, but (100 +
// 102) / 2 = 101, because point 2 has a position and no height.
TEST_F(Averaging, UnsetElevationsStayOutOfTheMean)
{
    ASSERT_EQ(project.store_point(L"1", 10.0, 10.0, 100.0), 1);
    ASSERT_EQ(project.store_point(L"2", 12.0, 10.0, UNSET_VALUE), 1);
    ASSERT_EQ(project.store_point(L"3", 14.0, 10.0, 102.0), 1);
    CCoordAverager averager;
    for (const wchar_t* n : {L"1", L"2", L"3"})
        averager.Add(point(n));
    Pnt mean;
    ASSERT_EQ(averager.ComputeMean(mean), 1);
    EXPECT_NEAR(mean.northing, 12.0, 1e-9);
    EXPECT_NEAR(mean.elevation, 101.0, 1e-9);
    Pnt r;
    averager.Residual(mean, 1, r);
    EXPECT_FALSE(defined(r.elevation));

    // Only point 2 stays checked, so no elevation is left to average. The mean still succeeds on
    // its position, and its elevation must come out unset rather than 0.
    averager.SetCheck(0, 0);
    averager.SetCheck(2, 0);
    ASSERT_EQ(averager.ComputeMean(mean), 1);
    EXPECT_FALSE(defined(mean.elevation));
}

TEST_F(Averaging, TheDialogStoresTheMeanOfTheCheckedPointsAndLogsIt)
{
    ASSERT_EQ(project.store_point(L"1", 100.0, 200.0, 10.0), 1);
    ASSERT_EQ(project.store_point(L"2", 100.2, 200.0, 10.2), 1);
    ASSERT_EQ(project.store_point(L"3", 100.4, 200.0, 10.4), 1);
    ASSERT_EQ(project.store_point(L"4", 150.0, 250.0, 90.0), 1);
    // The log is searched as plain text further down, so enciphering is switched off before the
    // dialog writes to it. The bytes read next already cover what was logged earlier, which lets
    // the test look at the dialog's own records alone.
    project.app().GetRawFile()->SetEnciphered(0);
    const std::string before = read_bytes(project.dir / "Site.raw");

    CCoordAveragerDlg dlg;
    for (const wchar_t* n : {L"1", L"2", L"3", L"4"})
        dlg.GetAverager().Add(point(n));
    CString mean;
    // The handler has to be registered before DoModal, which returns only once the dialog is
    // closed. It drives the open dialog from inside that call.
    project.session().on<CCoordAveragerDlg>([&](WindowDriver& d) {
        CGridCtrl& grid = dynamic_cast<CCoordAveragerDlg*>(d.wnd())->GetGrid();
        // Row 0 is the heading, so four points make five rows, and grid row 4 is averager index 3.
        ASSERT_EQ(grid.GetRowCount(), 5);
        EXPECT_EQ(grid.GetItemText(4, CCoordAveragerDlg::kColumnId), L"4");
        // A tap beside the check column includes or leaves out nothing.
        const CString text = d.text(CCoordAveragerDlg::IDC_CA_NORTHING);
        toggle_check_cell(project.session(), grid, 4, CCoordAveragerDlg::kColumnId);
        EXPECT_EQ(d.text(CCoordAveragerDlg::IDC_CA_NORTHING), text);
        toggle_check_cell(project.session(), grid, 4, CCoordAveragerDlg::kColumnCheck);
        EXPECT_EQ(dlg.GetAverager().GetCheck(3), 0);
        mean = d.text(CCoordAveragerDlg::IDC_CA_NORTHING);
        // This handler is set up before the click on OK, since that click opens the point editor
        // and the name must be typed there.
        project.session().on<CDlgEditPnts>([](WindowDriver& e) {
            e.type(CDlgEditPnts::IDC_EP_ID, L"100");
            e.click(IDOK);
        });
        d.click(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // (100 + 100.2 + 100.4) / 3 = 100.2. With point 4 still included the northing would be 112.65.
    EXPECT_NE(mean.Find(L"100.2"), -1);
    ASSERT_NE(dlg.GetStoredPoint(), nullptr);
    EXPECT_EQ(dlg.GetStoredPoint()->getName(), L"100");
    EXPECT_NEAR(dlg.GetStoredPoint()->getNorthing(), 100.2, 1e-9);
    EXPECT_NEAR(dlg.GetStoredPoint()->getElevation(), 10.2, 1e-9);

    const std::string after = read_bytes(project.dir / "Site.raw");
    ASSERT_GT(after.size(), before.size());
    const std::string added = after.substr(before.size());
    const size_t heading = added.find("--Coordinate Averaging");
    const size_t first = added.find("--Point 1");
    const size_t third = added.find("--Point 3");
    const size_t store = added.find("SP,PN100");
    ASSERT_NE(heading, std::string::npos) << added;
    // find gives npos, the largest size_t, for a missing text, so a missing point line breaks the
    // chain of comparisons. A missing store record would pass as the last term, which is why it
    // has its own check at the end.
    EXPECT_LT(heading, first);
    EXPECT_LT(first, added.find("--Point 2"));
    EXPECT_LT(added.find("--Point 2"), third);
    EXPECT_LT(third, store);
    EXPECT_EQ(added.find("--Point 4"), std::string::npos);
    EXPECT_NE(store, std::string::npos);
}

using AveragingPicture = kvtest::PictureProject;

TEST_F(AveragingPicture, LooksRight)
{
    ASSERT_EQ(project->store_point(L"1", 100.0, 200.0, 10.0, L"CP"), 1);
    ASSERT_EQ(project->store_point(L"2", 100.3, 200.4, 10.1, L"CP"), 1);
    kv::screen::WindowSurfaces surfaces;
    CCoordAveragerDlg dlg;
    dlg.GetAverager().Add(project->store()->FindPoint(L"1"));
    dlg.GetAverager().Add(project->store()->FindPoint(L"2"));
    // The picture is compared inside the handler, so a dialog that never opened would pass
    // unnoticed. The count also stays 0 when the fatal check on the capture leaves the handler
    // early.
    int looked = 0;
    project->session().on<CCoordAveragerDlg>([&](WindowDriver& d) {
        // Pending messages are worked off first so that the capture shows a painted dialog.
        project->session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/coordinate_averaging.png"));
        ++looked;
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(looked, 1);
}

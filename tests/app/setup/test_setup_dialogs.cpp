// The resection list, reference line, trilateration and traverse dialogs
// through the test driver, each with a picture painted as the screen paints
// it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/ReferenceLineDlg.h"
#include "app/setup/ResectionToolbar.h"
#include "app/setup/TravCloseDlg.h"
#include "app/setup/TravDefineDlg.h"
#include "app/setup/TrilaterationDlg.h"
#include "compute/StatusRecords.h"
#include "draw/Canvas.h"
#include "model/CgPoint.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// Runs setup dialogs under a scripted driver, feeds them points and shots computed from known
// positions, and checks the resulting values, field texts and captured pictures. A test registers
// a handler for a dialog class with session().on and then opens the dialog; the handler works on
// it while it is modal and closes it with a click. A prompt or child dialog needs its own handler,
// registered before the click that raises it. The fixture's folder, application and capture
// surfaces serve one test and are built anew for the next.
constexpr double kPi = 3.14159265358979323846;

class SetupDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        started = std::make_unique<kvtest::StartedApp>(folder);
        // A failed assertion here makes GoogleTest skip the test body, so the tests can use
        // started without checking it.
        ASSERT_TRUE(started->started);
        MSG m;
        // Takes the messages left from starting the application off the queue without dispatching
        // them.
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        surfaces = std::make_unique<kv::screen::WindowSurfaces>();
    }
    void TearDown() override
    {
        // The surfaces go before the application, and the font caches are released when both are
        // gone. Keep this order when adding members.
        surfaces.reset();
        started.reset();
        kv::draw::release_font_caches();
    }
    kv::ui::test::Session& session() { return started->session; }
    void Look(WindowDriver& d, const char* name)
    {
        // Pumping first lets pending messages, painting among them, run before the capture. A
        // failed assertion below leaves just this function, so the handler that called it goes on
        // and can still close its dialog.
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }
    static CgPoint Point(const wchar_t* name, double e, double n, double z)
    {
        CgPoint p;
        p.setName(name);
        p.setEasting(e);
        p.setNorthing(n);
        p.setElevation(z);
        return p;
    }
    // The observation from (5000, 3000, 100), instrument 1.6, target 1.8.
    static Shot Observe(const CgPoint& p)
    {
        const double dE = p.getEasting() - 5000.0, dN = p.getNorthing() - 3000.0;
        // 101.6 is the station height 100 plus the instrument height 1.6. For P1 at (5100, 3050,
        // 101.2) dE is 100, dN is 50, hd is 111.803 and dz is 1.4, which gives hz 63.43, zenith
        // 89.28 and a slope distance of 111.812.
        const double hd = std::hypot(dE, dN), dz = p.getElevation() + 1.8 - 101.6;
        Shot s;
        // Passing east first gives an azimuth clockwise from north, but from -180 to 180. Adding
        // 360 and taking the remainder brings it into 0 to 360: P3 gives -128.66, stored as
        // 231.34.
        s.hz = std::fmod(std::atan2(dE, dN) * 180.0 / kPi + 360.0, 360.0);
        s.zenith = std::atan2(hd, dz) * 180.0 / kPi;
        s.slopeDist = std::hypot(hd, dz);
        s.targetHt = 1.8;
        return s;
    }

    kvtest::ProgramFolder folder;
    std::unique_ptr<kvtest::StartedApp> started;
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

TEST_F(SetupDialogs, ResectionListFollowsTheCheckBoxes)
{
    CgPoint p[4] = {Point(L"P1", 5100, 3050, 101.2), Point(L"P2", 4950, 3120, 99.5), Point(L"P3", 4900, 2920, 100.8),
                    Point(L"P4", 5060, 2890, 98.7)};
    CResection resection;
    resection.instrumentHeight = 1.6;
    for (CgPoint& q : p)
        resection.AddObservation(&q, Observe(q));
    // P4 is observed a second time with 5 cm added to the distance. The other four shots fit the
    // station exactly, so this one alone pulls the result away from (5000, 3000, 100).
    Shot off = Observe(p[3]);
    off.slopeDist += 0.05;
    resection.AddObservation(&p[3], off);
    CResectionDlg dlg;
    session().on<CResectionDlg>([&](WindowDriver& d) {
        CGridCtrl& grid = dlg.GetGrid();
        ASSERT_EQ(grid.GetRowCount(), 6);
        EXPECT_EQ(grid.GetItemText(1, 0), CString(L"P1"));
        EXPECT_TRUE(grid.GetItemText(1, 4).IsEmpty());  // the reference has no angle
        EXPECT_FALSE(grid.GetItemText(5, 5).IsEmpty());
        Look(d, "resection_list");
        // The fifth observation off the plan (a tap on its box) and the
        // height: the station comes out exact again.
        CRect box = grid.GetCheckRect(5, 2);
        // The box is in the grid's client coordinates while tap is given the dialog's, so the
        // point goes through screen coordinates.
        CPoint centre = box.CenterPoint();
        grid.ClientToScreen(&centre);
        d.wnd()->ScreenToClient(&centre);
        d.tap(centre.x, centre.y);
        session().pump();
        // Grid row 5 is observation 4, since row 0 is the header. The tap clears the horizontal
        // use and must leave the vertical use alone.
        EXPECT_EQ(resection.GetAt(4)->useHorizontal, 0);
        EXPECT_EQ(resection.GetAt(4)->useVertical, 1);
        dlg.CellChanged(5, 3, 0);
        EXPECT_NEAR(resection.easting, 5000.0, 0.0002);
        EXPECT_NEAR(resection.elevation, 100.0, 0.0002);
        EXPECT_FALSE(grid.GetItemText(5, 5).IsEmpty());  // residuals still shown
        // Only one backsight.
        dlg.CellChanged(3, 1, 1);
        EXPECT_EQ(resection.GetAt(0)->isBacksight, 0);
        EXPECT_EQ(resection.GetAt(2)->isBacksight, 1);
        d.click(IDCANCEL);
    });
    dlg.EditObservations(&resection);
}

TEST_F(SetupDialogs, ReferenceLineShowsTheMisclosure)
{
    CReferenceLineDlg dlg;
    dlg.instrumentHeight = 1.5;
    dlg.lineAzimuth = 60.0;
    dlg.firstSegment = 20.0;
    dlg.middleSegment = 30.0;
    dlg.lastSegment = 25.0;
    // From a station 40 right of the first point.
    auto shot = [](double az, double d) {
        Shot s;
        s.hz = az;
        s.zenith = 90.0;
        s.slopeDist = d;
        s.targetHt = 1.5;
        return s;
    };
    // The line starts at the origin and runs 75 (20 + 30 + 25) at azimuth 60. The station lies 40
    // from the origin at azimuth 130, about (30.64, -25.71), so the shots become 310 degrees at 40
    // and about 28.49 degrees at 71.92. Both are level, with equal instrument and target heights.
    const double ax = 40 * std::sin(130 * kPi / 180), ay = 40 * std::cos(130 * kPi / 180);
    const double bx = 75 * std::sin(60 * kPi / 180), by = 75 * std::cos(60 * kPi / 180);
    // measureTarget selects the end that the next OnMeasured fills, so it is set before each call.
    dlg.measureTarget = 0;
    dlg.OnMeasured(shot(std::atan2(-ax, -ay) * 180 / kPi + 360, 40.0));
    dlg.measureTarget = 1;
    dlg.OnMeasured(shot(std::atan2(bx - ax, by - ay) * 180 / kPi, std::hypot(bx - ax, by - ay)));
    session().on<CReferenceLineDlg>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_enabled(IDOK));
        EXPECT_EQ(d.text(CReferenceLineDlg::IDC_STATUS).Find(L"Error: "), 0);
        Look(d, "reference_line");
        d.type(CReferenceLineDlg::IDC_MIDDLE_SEGMENT, L"0");
        // Clicking another field takes the focus away from the zero just typed. A middle segment
        // of 0 must leave the line uncomputed.
        d.click(CReferenceLineDlg::IDC_HEIGHT);
        session().pump();
        EXPECT_EQ(dlg.lineComputed, 0);
        d.click(IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(SetupDialogs, TrilaterationListAndNewPoint)
{
    CgPoint a = Point(L"A", 1000, 1000, 10), b = Point(L"B", 1100, 1000, 10);
    CTrilaterationDlg dlg;
    dlg.SetBasePoints(&a, &b);
    auto add = [&](const wchar_t* name, double d1, double d2, int side, int stored) {
        auto r = std::make_unique<structObsRec>();
        r->pnt.SetIdTxt(name);
        r->distance1 = d1;
        r->distance2 = d2;
        r->side = side;
        r->stored = stored;
        dlg.AppendRecord(std::move(r));
    };
    // The base A to B is 100 long. Distances 50 and 70 meet 38 along it from A and about 32.5 to
    // the side, so T1 can be solved. T2 lacks its second distance, which must show as an empty
    // cell, and is marked as not stored.
    add(L"T1", 50.0, 70.0, 1, 1);
    add(L"T2", 60.0, UNSET_VALUE, 0, 0);
    session().on<CTrilaterationDlg>([&](WindowDriver& d) {
        // Choosing the mode again offers a new list; no keeps this one.
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        dlg.Reset();
        CGridCtrl& grid = dlg.GetGrid();
        ASSERT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(grid.GetItemText(2, 0), CString(L"T2"));
        EXPECT_TRUE(grid.GetItemText(2, 2).IsEmpty());
        Look(d, "trilateration");
        // A new point: the add dialog proposes the next name.
        session().on<CTrilaterationAddDlg>([&](WindowDriver& add) {
            EXPECT_EQ(add.text(CTrilaterationAddDlg::IDC_ID), CString(L"T3"));
            Look(add, "trilateration_add");
            add.click(CTrilaterationAddDlg::IDC_LEFT);
            add.click(IDOK);
        });
        d.click(CTrilaterationDlg::IDC_ADD);
        ASSERT_EQ(dlg.GetRecordCount(), 3);
        // The left button gives side 0, and the choice also becomes the default side for the next
        // point.
        EXPECT_EQ(dlg.GetRecord(2)->side, 0);
        EXPECT_EQ(dlg.defaultSide, 0);
        // Leaving with unstored points asks first; no keeps the dialog.
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        d.click(IDCANCEL);
        ASSERT_TRUE(d.exists());
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        d.click(IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(SetupDialogs, TraverseClosureAndDefinition)
{
    TscStat* status = started->app->GetState();
    ASSERT_NE(status, nullptr);
    CTravDefineDlg definition;
    definition.ResetTraverse(status);
    auto pnt = [](int key, const wchar_t* id, double e, double n, double z) {
        Pnt p(e, n, z);
        p.key = key;
        p.SetIdTxt(id);
        return p;
    };
    definition.AddRecord(pnt(1, L"B", 1000, 900, 50), nullptr, kTravBacksight);
    definition.AddRecord(pnt(2, L"S", 1000, 1000, 50), nullptr, kTravStart);
    definition.AddRecord(pnt(3, L"T1", 1000, 1100, 51), nullptr, kTravStation);
    definition.AddRecord(pnt(4, L"T2", 1200, 1100, 52), nullptr, kTravStation);
    TravStat& t = status->trav;
    t.pnt4 = pnt(4, L"T2", 1200, 1100, 52);
    t.pnt5 = pnt(5, L"R", 1200, 1200, 52);
    // K differs from T2 by -0.03 east and 0.04 north, a misclosure of 0.05. The legs S to T1 and
    // T1 to T2 are 100 and 200, so 300 / 0.05 gives 1:6000. R and KR lie due north of T2 and K,
    // which agrees with the closing azimuth of 0.
    t.pnt6 = pnt(6, L"K", 1199.97, 1100.04, 52.02);
    t.pnt7 = pnt(7, L"KR", 1199.97, 1200.04, 52.02);
    t.closureKind = 4;
    t.closingAzimuth = 0.0;
    CTravCloseDlg close(&definition, status);
    session().on<CTravCloseDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(872), CString(L"2"));
        EXPECT_EQ(d.text(909), CString(L"1:6000"));
        EXPECT_TRUE(d.is_enabled(CTravCloseDlg::IDC_ANGULAR));
        Look(d, "traverse_closure");
        // A no to the question changes nothing.
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        d.click(CTravCloseDlg::IDC_COMPASS);
        // T1 is a third of the way along the traverse, so a compass adjustment would shift its
        // easting by about 0.01. The exact comparison would catch that.
        EXPECT_DOUBLE_EQ(definition.GetRecord(2)->pnt.easting, 1000.0);
        d.click(IDCANCEL);
    });
    close.DoModal();

    CTravDefineDlg define;
    session().on<CTravDefineDlg>([&](WindowDriver& d) {
        Look(d, "traverse_definition");
        d.click(IDCANCEL);
    });
    EXPECT_EQ(define.DoModal(), IDCANCEL);
}

} // namespace


// On the handheld's landscape screen the trilateration's closing button
// reads "Close" beside its picture, as every dialog's single closing button
// does; the title stays in the header.
TEST(TrilaterationOnHandheld, CloseButtonReadsCloseWithItsPicture)
{
    {
        kvtest::ProgramFolder folder;
        kvtest::StartedApp started(folder, 640, 480);
        ASSERT_TRUE(started.started);
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        kv::screen::WindowSurfaces surfaces;
        CgPoint a, b;
        a.setName(L"A");
        a.setEasting(1000);
        a.setNorthing(1000);
        b.setName(L"B");
        b.setEasting(1100);
        b.setNorthing(1000);
        CTrilaterationDlg dlg;
        dlg.SetBasePoints(&a, &b);
        // The checks inside the handler run just when the dialog opens. The count makes the test
        // fail if it did not, or if the handler returned early on a missing picture.
        int looked = 0;
        started.session.on<CTrilaterationDlg>([&](WindowDriver& d) {
            EXPECT_EQ(d.text(IDCANCEL), CString(CLoadStr(26296)));
            EXPECT_EQ(dlg.GetTitle(), CString(CLoadStr(28753)));
            started.session.pump();
            const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
            ASSERT_FALSE(picture.view().empty());
            EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                                  std::string(KV_TEST_DATA_DIR) + "/pictures/trilateration_640x480.png"));
            ++looked;
            d.click(IDCANCEL);
        });
        dlg.DoModal();
        EXPECT_EQ(looked, 1);
    }
    kv::draw::release_font_caches();
}

// The distance-offset (mode 7) and plane-projection (mode 10) measurements
// through the bar with the manual total station: the typed offsets carry the
// point, the raw-data log gets its offset records, a refused geometry stores
// nothing; a picture of the offset dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../core/ExchangeProject.h"
#include "BarProjectTest.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/SelectPointToolbar.h"
#include "app/mapview/NDCModel.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/AngleOffsetDlg.h"
#include "app/tsui/DistOffsetDlg.h"
#include "app/tsui/LineModeDlg.h"
#include "app/tsui/OccupyRoomDlg.h"
#include "app/tsui/PlanarProjDlg.h"
#include "app/tsui/DlgManualShot.h"
#include "app/tsui/T2DialogBar.h"
#include "draw/Canvas.h"
#include "model/CgPoint.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

int mmgeo_has(const Shot& s) { return s.hz != -99999999.0 && s.zenith != -99999999.0 ? 1 : 0; }

class OffsetModes : public kvtest::BarProjectTest {
protected:
    void SetUp() override
    {
        project = std::make_unique<kvtest::ExchangeProject>("Site", std::string(), width, height);
        ASSERT_TRUE(project->opened);
        ASSERT_NE(frame(), nullptr);
        CDlgManualShot::SetLastValues(0.0, 0.0, 0.0);
        surfaces = std::make_unique<kv::screen::WindowSurfaces>();
    }
    // A map pick asks with its prompt as the bar's title; the prompt offered
    // as a point name would be taken for one when the surveyor accepts.
    void ExpectPromptNotOfferedAsName()
    {
        CSelectPointToolbar* pick = frame()->GetSelectPointToolbar();
        ASSERT_NE(pick, nullptr);
        EXPECT_FALSE(pick->GetPrompt().IsEmpty());
        EXPECT_TRUE(pick->GetIdText().IsEmpty()) << pick->GetIdText().ToUtf8();
    }
    std::string Raw() { return kvtest::read_bytes(project->dir / "Site.raw"); }

    // Station 900 at N 5000, E 1000, Z 100, backsight north read 0.
    void Orient()
    {
        ASSERT_EQ(project->store_point(L"900", 5000.0, 1000.0, 100.0), 1);
        ASSERT_EQ(project->store_point(L"901", 5100.0, 1000.0, 100.0), 1);
        COrientate* o = setup()->GetOrientate();
        o->stationPoint = project->store()->FindPoint(L"900");
        o->backsightPoint = project->store()->FindPoint(L"901");
        o->backsightShot.hz = 0.0;
        o->backsightShot.zenith = 90.0;
        o->backsightShot.slopeDist = 100.0;
        o->instrumentHeight = 0.0;
        o->stationSet = o->heightSet = o->backsightObserved = 1;
        ASSERT_EQ(t2().IsStationOriented(), 1);
    }
    void Type(const wchar_t* hz, const wchar_t* zenith, const wchar_t* slope)
    {
        session().on<CDlgManualShot>([=](WindowDriver& d) {
            d.type(CDlgManualShot::IDC_HZ, hz);
            d.type(CDlgManualShot::IDC_ZENITH, zenith);
            if (d.is_enabled(CDlgManualShot::IDC_SLOPE))
                d.type(CDlgManualShot::IDC_SLOPE, slope);
            d.click(IDOK);
        });
    }
    // The typed observation of a point (e, n, z) from station 900 (HI 0,
    // target height 0, circle on grid azimuth); angles only on request.
    void TypePoint(double e, double n, double z, bool anglesOnly = false)
    {
        const double hd = std::hypot(e - 1000.0, n - 5000.0), dz = z - 100.0;
        double az = std::atan2(e - 1000.0, n - 5000.0) * 180.0 / M_PI;
        if (az < 0)
            az += 360.0;
        const CString hz = Dms(az), zenith = Dms(std::atan2(hd, dz) * 180.0 / M_PI);
        CString slope;
        if (!anglesOnly)
            slope.Format(L"%.6f", std::hypot(hd, dz));
        session().on<CDlgManualShot>([=](WindowDriver& d) {
            d.type(CDlgManualShot::IDC_HZ, hz);
            d.type(CDlgManualShot::IDC_ZENITH, zenith);
            if (d.is_enabled(CDlgManualShot::IDC_SLOPE))
                d.type(CDlgManualShot::IDC_SLOPE, slope);
            d.click(IDOK);
        });
    }
    // The line dialog opens again after each observation and asks for the next.
    template <class Dlg>
    void Next()
    {
        session().on<Dlg>([](WindowDriver& d) {
            EXPECT_FALSE(d.is_enabled(CLineModeDlg::IDC_STORE));
            d.click(IDOK);
        });
    }
    // The last opening: a picture, Store with the point confirmed, then Cancel.
    template <class Dlg>
    void StoreAndClose(const char* picture, std::function<void(WindowDriver&)> before = {})
    {
        session().on<Dlg>([this, picture, before](WindowDriver& d) {
            if (before)
                before(d);
            EXPECT_TRUE(d.is_enabled(CLineModeDlg::IDC_STORE));
            Look(d, picture);
            session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDOK); });
            d.click(CLineModeDlg::IDC_STORE);
            EXPECT_FALSE(d.is_enabled(CLineModeDlg::IDC_STORE));
            d.click(IDCANCEL);
        });
    }
    void ExpectPoint(const wchar_t* id, double e, double n, double z)
    {
        Pnt p;
        ASSERT_EQ(project->store()->ReadPoint(&p, id), 1) << CString(id).ToUtf8();
        EXPECT_NEAR(p.easting, e, 1e-3);
        EXPECT_NEAR(p.northing, n, 1e-3);
        EXPECT_NEAR(p.elevation, z, 1e-3);
    }
    void Look(WindowDriver& d, const char* name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }

    // The controls lie between the grid and the bottom buttons, none over
    // another.
    static void ExpectBelowGrid(WindowDriver& d, std::initializer_list<int> ids)
    {
        CWnd* dlg = d.wnd();
        const auto rect = [dlg](int id) {
            CRect r;
            dlg->GetDlgItem(id)->GetWindowRect(&r);
            dlg->ScreenToClient(&r);
            return r;
        };
        CRect client;
        dlg->GetClientRect(&client);
        const CRect grid = rect(CLineModeDlg::IDC_GRID);
        const CRect prompt = rect(CLineModeDlg::IDC_PROMPT);
        EXPECT_LE(prompt.bottom, grid.top);
        const int buttons = rect(IDCANCEL).top;
        std::vector<CRect> seen;
        for (int id : ids) {
            const CRect r = rect(id);
            EXPECT_GE(r.top, grid.bottom) << id;
            EXPECT_LE(r.bottom, buttons) << id;
            for (const CRect& other : seen) {
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&r, &other)) << id;
            }
            seen.push_back(r);
        }
    }

    int width = 480, height = 640;
};

} // namespace

TEST_F(OffsetModes, DistanceOffsetCarriesThePointAndWritesTheOffsets)
{
    Connect();
    Orient();
    setup()->SetNextPointId(L"20");
    bar()->SetMeasurementMode(7);
    // The prism due east at 25; the point 2 further, 1 to the left, 0.5 up.
    Type(L"90", L"90", L"25");
    session().on<CDistOffsetDlg>([this](WindowDriver& d) {
        EXPECT_EQ(d.focus_id(), CDistOffsetDlg::IDC_HD);
        EXPECT_TRUE(d.is_checked(CDistOffsetDlg::IDC_AT_INSTRUMENT));
        // An offset that does not read is refused, by a tap on another field
        // or by Enter: told once, the text and the focus stay, and no shot
        // is taken with it.
        for (bool enter : {false, true}) {
            SCOPED_TRACE(enter ? "Enter" : "a tap on another field");
            kvtest::ExpectRefused(session(), d, CDistOffsetDlg::IDC_HD, L"2..", [&] {
                if (enter)
                    d.press(VK_RETURN);
                else
                    d.click(CDistOffsetDlg::IDC_LR);
            });
        }
        d.type(CDistOffsetDlg::IDC_HD, L"2");
        d.type(CDistOffsetDlg::IDC_LR, L"-1");  // a magnitude: the sign button decides
        d.type(CDistOffsetDlg::IDC_VD, L"0.5");
        d.type(CDistOffsetDlg::IDC_HD, L"2");
        d.click(CDistOffsetDlg::IDC_LR_SIGN);
        EXPECT_EQ(d.text(CDistOffsetDlg::IDC_LR_SIGN), CString(L"Left"));
        Look(d, "tsui_distance_offset");
        d.click(IDOK);
    });
    session().on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    Pnt p;
    ASSERT_EQ(project->store()->ReadPoint(&p, L"20"), 1);
    EXPECT_NEAR(p.easting, 1027.0, 1e-6);
    EXPECT_NEAR(p.northing, 5001.0, 1e-6);
    const double ht = bar()->GetLastShot().targetHt;
    EXPECT_NEAR(p.elevation, 100.0 + 0.5 - ht, 1e-6);
    const std::string raw = Raw();
    EXPECT_NE(raw.find("OF,HD2.0000,--Horizontal Distance Offset"), std::string::npos) << raw;
    EXPECT_NE(raw.find("OF,LR-1.0000,--Left / Right Offset"), std::string::npos) << raw;
    EXPECT_NE(raw.find("OF,VD0.5000,--Elevation Offset"), std::string::npos) << raw;

    // The sign chosen stays for the next point; the offsets start at 0.
    Type(L"90", L"90", L"25");
    session().on<CDistOffsetDlg>([](WindowDriver& d) {
        EXPECT_EQ(d.text(CDistOffsetDlg::IDC_LR_SIGN), CString(L"Left"));
        d.click(IDCANCEL);
    });
    const int before = project->store()->GetPointCount();
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(project->store()->GetPointCount(), before);
}

TEST_F(OffsetModes, DistanceOffsetToTheInstrumentIsRefused)
{
    Connect();
    Orient();
    bar()->SetMeasurementMode(7);
    Type(L"90", L"90", L"25");
    session().on<CDistOffsetDlg>([](WindowDriver& d) {
        d.type(CDistOffsetDlg::IDC_HD, L"25");
        d.click(CDistOffsetDlg::IDC_HD_SIGN);
        d.click(IDOK);
    });
    CString notice;
    session().on<CPrompt>([&](WindowDriver& d) {
        notice = dynamic_cast<CPrompt*>(d.wnd())->GetMessage();
        d.click(IDCANCEL);
    });
    const int before = project->store()->GetPointCount();
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_NE(notice.Find(L"no horizontal distance"), -1) << notice.ToUtf8();
    EXPECT_EQ(project->store()->GetPointCount(), before);
}

TEST_F(OffsetModes, PlaneProjectionStoresTheWallPointAndRefusesAParallelSight)
{
    Connect();
    Orient();
    // A wall running north-south 10 east of the station.
    ASSERT_EQ(project->store_point(L"A", 5010.0, 1010.0, 100.0), 1);
    ASSERT_EQ(project->store_point(L"B", 4990.0, 1010.0, 100.0), 1);
    // One plane point only, or the same twice: the mode does not start.
    TypePlane(L"A", L"A");
    bar()->OnMeasurementMode(10);
    EXPECT_EQ(bar()->GetCurrentMode(), bar()->GetDefaultMode());
    session().on<CPlanarProjDlg>([this](WindowDriver& d) {
        // The plane is remembered from the last run.
        EXPECT_EQ(d.text(CPlanarProjDlg::IDC_POINT_A), CString(L"A"));
        d.type(CPlanarProjDlg::IDC_POINT_B, L"B");
        d.type(CPlanarProjDlg::IDC_POINT_A, L"A");
        Look(d, "tsui_planar_projection");
        d.click(IDOK);
    });
    bar()->OnMeasurementMode(10);
    EXPECT_EQ(bar()->GetCurrentMode(), 10);
    TscStat* stat = setup()->GetStatus();
    ASSERT_NE(stat->pntA.key, 0);
    ASSERT_NE(stat->pntA.key, stat->pntB.key);
    setup()->SetNextPointId(L"30");
    // 45 degrees up, towards north-east: the wall at (1010, 5010), 14.142 away.
    Type(L"45", L"45", L"");
    session().on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    Pnt p;
    ASSERT_EQ(project->store()->ReadPoint(&p, L"30"), 1);
    EXPECT_NEAR(p.easting, 1010.0, 1e-4);
    EXPECT_NEAR(p.northing, 5010.0, 1e-4);
    EXPECT_NEAR(p.elevation, 100.0 + std::sqrt(200.0), 1e-4);
    EXPECT_NE(Raw().find("VS,PAA,PBB"), std::string::npos) << Raw();

    // Picking a plane point shows the plane as a dashed line on the map
    // while the pick runs; the set-up comes back with the pick, and closing
    // it takes the line away.
    nvgraphics::GraphicsDatabase* db = NDCModel::Get() ? NDCModel::Get()->GetDatabase() : nullptr;
    ASSERT_NE(db, nullptr);
    const auto planeLines = [db] {
        const nvgraphics::Key lines = db->KeyByPath("?project/workarea/constructionlines");
        return lines == nvgraphics::kNoKey ? std::size_t{0} : db->GeometryOf(lines).size();
    };
    session().on<CPlanarProjDlg>([](WindowDriver& d) { d.click(CPlanarProjDlg::IDC_PICK_B); });
    setup()->RunPlanarProjection();
    EXPECT_EQ(session().pending_handlers(), 0u);
    ASSERT_EQ(planeLines(), 1u);
    ExpectPromptNotOfferedAsName();
    EXPECT_EQ(db->OwnAttributes(db->KeyByPath("?project/workarea/constructionlines"))->linePattern, "- -");
    ASSERT_EQ(project->store_point(L"C", 4980.0, 1010.0, 100.0), 1);
    session().on<CPlanarProjDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(CPlanarProjDlg::IDC_POINT_B), CString(L"C"));
        EXPECT_EQ(planeLines(), 1u);
        d.click(IDOK);
    });
    setup()->OnPlanePointPicked(2382, project->store()->FindPoint(L"C"));
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(planeLines(), 0u);
    EXPECT_EQ(bar()->GetCurrentMode(), 10);

    // Along the wall the sight never meets it.
    Type(L"0", L"80", L"");
    CString notice;
    session().on<CPrompt>([&](WindowDriver& d) {
        notice = dynamic_cast<CPrompt*>(d.wnd())->GetMessage();
        d.click(IDCANCEL);
    });
    const int before = project->store()->GetPointCount();
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_NE(notice.Find(L"parallel"), -1) << notice.ToUtf8();
    EXPECT_EQ(project->store()->GetPointCount(), before);
}

TEST_F(OffsetModes, AngleOffsetThroughTheBarStoresThePointBesideThePrism)
{
    Connect();
    Orient();
    setup()->SetNextPointId(L"40");
    // The wanted point due east at 20, the prism 1 north of it, square to the sight.
    const double prismHz = std::atan2(20.0, 1.0) * 180.0 / M_PI;
    session().on<CAngleOffsetDlg>([](WindowDriver& d) {
        EXPECT_FALSE(d.is_enabled(CAngleOffsetDlg::IDC_STORE));
        d.click(CAngleOffsetDlg::IDC_MEASURE_ANGLES);
    });
    bar()->OnMeasurementMode(5);
    EXPECT_EQ(bar()->GetCurrentMode(), 5);
    EXPECT_EQ(bar()->m_offsetMeasureKind, CT2DialogBar::kAnglesOnly);

    Type(L"90", L"90", L"");
    session().on<CAngleOffsetDlg>([](WindowDriver& d) {
        EXPECT_FALSE(d.is_enabled(CAngleOffsetDlg::IDC_STORE));
        d.click(CAngleOffsetDlg::IDC_MEASURE_DISTANCE);
    });
    bar()->OnMeasure();
    EXPECT_EQ(bar()->m_offsetMeasureKind, CT2DialogBar::kAnglesAndDistance);

    const CString hz = Dms(prismHz);
    CString slope;
    slope.Format(L"%.6f", std::sqrt(401.0));
    Type(hz.GetString(), L"90", slope.GetString());
    session().on<CAngleOffsetDlg>([this](WindowDriver& d) {
        EXPECT_TRUE(d.is_enabled(CAngleOffsetDlg::IDC_STORE));
        EXPECT_NE(d.text(CAngleOffsetDlg::IDC_RESULT).Find(L"1.000"), -1) << d.text(CAngleOffsetDlg::IDC_RESULT).ToUtf8();
        Look(d, "tsui_angle_offset");
        session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDOK); });
        d.click(CAngleOffsetDlg::IDC_STORE);
        // Stored: both observations go, the dialog stays for the next point.
        EXPECT_FALSE(d.is_enabled(CAngleOffsetDlg::IDC_STORE));
        d.click(IDCANCEL);
    });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(bar()->GetCurrentMode(), bar()->GetDefaultMode());
    Pnt p;
    ASSERT_EQ(project->store()->ReadPoint(&p, L"40"), 1);
    EXPECT_NEAR(p.easting, 1020.0, 1e-4);
    EXPECT_NEAR(p.northing, 5000.0, 1e-4);

    // Mode 6 next: the same dialog, emptied; Cancel leaves the bar as it was.
    CAngleOffsetDlg* first = setup()->GetAngleOffsetDialog();
    session().on<CAngleOffsetDlg>([](WindowDriver& d) {
        EXPECT_FALSE(d.is_enabled(CAngleOffsetDlg::IDC_STORE));
        d.click(IDCANCEL);
    });
    bar()->OnMeasurementMode(6);
    EXPECT_EQ(setup()->GetAngleOffsetDialog(), first);
    EXPECT_EQ(first->m_remoteHeight, 1);
    EXPECT_EQ(mmgeo_has(first->m_distanceShot), 0);
    EXPECT_EQ(bar()->GetCurrentMode(), bar()->GetDefaultMode());
}

TEST_F(OffsetModes, RemoteHeightShowsTheHeightAndQuickMeasureStartsTheNextObservation)
{
    Connect();
    Orient();
    setup()->m_quickMeasureMode = 1;
    session().on<CAngleOffsetDlg>([](WindowDriver& d) { d.click(CAngleOffsetDlg::IDC_MEASURE_DISTANCE); });
    bar()->OnMeasurementMode(6);
    EXPECT_EQ(bar()->GetCurrentMode(), 6);
    // The posted measure command runs the prism observation at once.
    Type(L"90", L"90", L"30");
    session().on<CAngleOffsetDlg>([](WindowDriver& d) { d.click(CAngleOffsetDlg::IDC_MEASURE_ANGLES); });
    // And again for the object, 7.30 above the ground point of the prism.
    const double ht = t2().GetTargetHeight(1);
    const CString zenith = Dms(90.0 - std::atan2(7.30 - ht, 30.0) * 180.0 / M_PI);
    Type(L"90", zenith.GetString(), L"");
    session().on<CAngleOffsetDlg>([this](WindowDriver& d) {
        EXPECT_NE(d.text(CAngleOffsetDlg::IDC_RESULT).Find(L"7.30"), -1) << d.text(CAngleOffsetDlg::IDC_RESULT).ToUtf8();
        Look(d, "tsui_remote_height");
        d.click(IDCANCEL);
    });
    session().pump();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(bar()->GetCurrentMode(), bar()->GetDefaultMode());
}

// A wall along E 1010 from N 5010 (Z 101) to N 4990 (Z 103): Z = 101 + (5010 - N) / 10.
TEST_F(OffsetModes, LineAngleOffsetCornerOnTheExtensionWithItsRawNotes)
{
    Connect();
    Orient();
    setup()->SetNextPointId(L"50");
    Next<CLineAngOffsetDlg>();
    bar()->OnMeasurementMode(12);
    EXPECT_EQ(bar()->GetCurrentMode(), 12);
    TypePoint(1010, 5010, 101);
    Next<CLineAngOffsetDlg>();
    bar()->OnMeasure();
    TypePoint(1010, 4990, 103);
    session().on<CLineAngOffsetDlg>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasure();
    // Row 3 asks for angles only: the corner at N 4985, Z 103.5.
    EXPECT_EQ(bar()->m_lineAngleMeasureKind, CT2DialogBar::kAnglesOnly);
    TypePoint(1010, 4985, 100, true);
    StoreAndClose<CLineAngOffsetDlg>("tsui_line_angle_offset");
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(bar()->GetCurrentMode(), bar()->GetDefaultMode());
    ExpectPoint(L"50", 1010.0, 4985.0, 103.5);
    const std::string raw = Raw();
    const auto title = raw.find("--Line and angle offset");
    const auto first = raw.find("--HI0.000,HR0.000,AR", title);
    const auto one = raw.find(",SD14.1774,--Pnt 1 of Line", title);
    const auto two = raw.find(",SD14.4568,--Pnt 2 of Line", title);
    const auto angle = raw.find(",--Angle Offset", title);
    const auto sp = raw.find("SP,PN50,", title);
    ASSERT_NE(title, std::string::npos) << raw;
    EXPECT_TRUE(first < one && one < two && two < angle && angle < sp && sp != std::string::npos) << raw;
}

TEST_F(OffsetModes, TwoLineIntersectionAndPerpendicularFootThroughTheBar)
{
    Connect();
    Orient();
    setup()->SetNextPointId(L"60");
    // Line 1 the wall, line 2 along N 4985 rising east: Z = 103.5 + (E - 1010) / 10 ... at the corner 103.5 and 104.
    Next<CLineIntersectDlg>();
    bar()->OnMeasurementMode(11);
    TypePoint(1010, 5010, 101);
    Next<CLineIntersectDlg>();
    bar()->OnMeasure();
    TypePoint(1010, 4990, 103);
    Next<CLineIntersectDlg>();
    bar()->OnMeasure();
    TypePoint(1020, 4985, 105);
    Next<CLineIntersectDlg>();
    bar()->OnMeasure();
    TypePoint(1030, 4985, 106);
    StoreAndClose<CLineIntersectDlg>("tsui_line_intersection");
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    ExpectPoint(L"60", 1010.0, 4985.0, (103.5 + 104.0) * 0.5);
    EXPECT_NE(Raw().find(",--Pnt 2 of Line 2"), std::string::npos) << Raw();

    // The foot of the perpendicular from a stored point typed by its name.
    ASSERT_EQ(project->store_point(L"OFF", 5000.0, 1017.0, 130.0), 1);
    setup()->SetNextPointId(L"70");
    Next<CLinePerpPntDlg>();
    bar()->OnMeasurementMode(14);
    TypePoint(1010, 5010, 101);
    Next<CLinePerpPntDlg>();
    bar()->OnMeasure();
    TypePoint(1010, 4990, 103);
    StoreAndClose<CLinePerpPntDlg>("tsui_line_perpendicular",
                                   [](WindowDriver& d) {
                                       ExpectBelowGrid(d, {CLinePerpPntDlg::IDC_POINT_ID, CLinePerpPntDlg::IDC_PICK});
                                       d.type(CLinePerpPntDlg::IDC_POINT_ID, L"OFF");
                                       // Leaving the field looks the name up.
                                       d.click(CLineModeDlg::IDC_GRID);
                                   });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    ExpectPoint(L"70", 1010.0, 5000.0, 102.0);
    EXPECT_NE(Raw().find("SP,PNOFF,N 5000.0000,E 1017.0000,EL130.0000,--Point off the Line"), std::string::npos)
        << Raw();
}

TEST_F(OffsetModes, LineDistanceOffsetAlongAcrossAndUp)
{
    Connect();
    Orient();
    setup()->SetNextPointId(L"80");
    Next<CLineDistOffsetDlg>();
    bar()->OnMeasurementMode(13);
    TypePoint(1010, 5010, 101);
    Next<CLineDistOffsetDlg>();
    bar()->OnMeasure();
    TypePoint(1010, 4990, 103);
    // From P1 3 along (clockwise from the station: south), 2 away (east), 0.5 down.
    StoreAndClose<CLineDistOffsetDlg>("tsui_line_distance_offset", [](WindowDriver& d) {
        // On the portrait page the offsets move down under the taller grid.
        ExpectBelowGrid(d, {CLineDistOffsetDlg::IDC_ALONG, CLineDistOffsetDlg::IDC_ALONG_SIGN,
                            CLineDistOffsetDlg::IDC_ACROSS, CLineDistOffsetDlg::IDC_ACROSS_SIGN,
                            CLineDistOffsetDlg::IDC_VERTICAL, CLineDistOffsetDlg::IDC_VERTICAL_SIGN});
        d.type(CLineDistOffsetDlg::IDC_ALONG, L"3");
        d.type(CLineDistOffsetDlg::IDC_ACROSS, L"2");
        d.type(CLineDistOffsetDlg::IDC_VERTICAL, L"0.5");
        d.click(CLineDistOffsetDlg::IDC_VERTICAL_SIGN);
        EXPECT_EQ(d.text(CLineDistOffsetDlg::IDC_VERTICAL_SIGN), CString(L"Down"));
    });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    ExpectPoint(L"80", 1012.0, 5007.0, 101.3 - 0.5);
    EXPECT_NE(Raw().find("--Vertical offset -0.5000"), std::string::npos) << Raw();
}

TEST_F(OffsetModes, OccupyRoomPlacesTheStationSoTheBaselineRunsEast)
{
    Connect();
    // The true station, unknown to the program, and a circle turned anyhow.
    const double se = 14.0, sn = 12.0, sz = 98.7, hi = 1.45, circle = 123.4567;
    const double ht = t2().GetTargetHeight(1);
    auto observe = [&](double e, double n, double z) {
        const double hd = std::hypot(e - se, n - sn), dz = z + ht - (sz + hi);
        double hz = std::atan2(e - se, n - sn) * 180.0 / M_PI - circle;
        while (hz < 0)
            hz += 360.0;
        const CString h = Dms(hz), zenith = Dms(std::atan2(hd, dz) * 180.0 / M_PI);
        CString slope;
        slope.Format(L"%.6f", std::hypot(hd, dz));
        session().on<CDlgManualShot>([=](WindowDriver& d) {
            d.type(CDlgManualShot::IDC_HZ, h);
            d.type(CDlgManualShot::IDC_ZENITH, zenith);
            d.type(CDlgManualShot::IDC_SLOPE, slope);
            d.click(IDOK);
        });
    };
    session().on<COccupyRoomDlg>([this](WindowDriver& d) {
        EXPECT_FALSE(d.is_enabled(COccupyRoomDlg::IDC_COMPUTE));
        // A height that does not read is refused, by a tap on another field
        // or by Enter: told once, the text and the focus stay, and no
        // observation starts from it.
        for (bool enter : {false, true}) {
            SCOPED_TRACE(enter ? "Enter" : "a tap on another field");
            kvtest::ExpectRefused(session(), d, COccupyRoomDlg::IDC_HEIGHT, L"1,45", [&] {
                if (enter)
                    d.press(VK_RETURN);
                else
                    d.click(COccupyRoomDlg::IDC_NORTH);
            });
        }
        d.type(COccupyRoomDlg::IDC_HEIGHT, L"1.45");
        d.type(COccupyRoomDlg::IDC_NORTH, L"20");
        d.type(COccupyRoomDlg::IDC_EAST, L"10");
        d.type(COccupyRoomDlg::IDC_ELEVATION, L"100");
        d.type(COccupyRoomDlg::IDC_HEIGHT, L"1.45");
        d.choose(COccupyRoomDlg::IDC_DIRECTION, L"Baseline to the east (90)");
        d.type(COccupyRoomDlg::IDC_NORTH, L"20");
        Look(d, "tsui_occupy_room");
        d.click(IDOK);
    });
    bar()->OnMeasurementMode(19);
    EXPECT_EQ(bar()->GetCurrentMode(), 19);
    observe(10.0, 20.0, 100.0);
    bar()->OnMeasure();
    observe(18.5, 20.0, 100.3);
    setup()->SetNextPointId(L"STN");
    session().on<COccupyRoomDlg>([this](WindowDriver& d) {
        EXPECT_TRUE(d.is_enabled(COccupyRoomDlg::IDC_COMPUTE));
        session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDOK); });
        d.click(COccupyRoomDlg::IDC_COMPUTE);
    });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(bar()->GetCurrentMode(), bar()->GetDefaultMode());
    ExpectPoint(L"STN", se, sn, sz);
    COrientate* o = setup()->GetOrientate();
    ASSERT_EQ(o->IsReady(1), 1);
    EXPECT_NEAR(o->instrumentHeight, 1.45, 1e-9);
    // Oriented on the origin, the baseline point lies due east of it.
    Pnt b;
    const Shot last = bar()->GetLastShot();
    ASSERT_EQ(t2().ComputeShotCoordinates(last.hz, last.zenith, last.slopeDist, last.targetHt, &b, 0, nullptr), 1);
    EXPECT_NEAR(b.easting, 18.5, 1e-3);
    EXPECT_NEAR(b.northing, 20.0, 1e-3);
    EXPECT_NEAR(b.elevation, 100.3, 1e-3);
    const std::string raw = Raw();
    EXPECT_NE(raw.find("--N 20.0000,E 10.0000,EL100.0000,--Origin Pnt"), std::string::npos) << raw;
    EXPECT_NE(raw.find(",--Pnt on Baseline"), std::string::npos) << raw;
}

TEST_F(OffsetModes, PerpendicularPointPickedOnTheMap)
{
    Connect();
    Orient();
    ASSERT_EQ(project->store_point(L"OFF", 4996.0, 1003.0, 130.0), 1);
    setup()->SetNextPointId(L"90");
    Next<CLinePerpPntDlg>();
    bar()->OnMeasurementMode(14);
    TypePoint(1010, 5010, 101);
    Next<CLinePerpPntDlg>();
    bar()->OnMeasure();
    TypePoint(1010, 4990, 103);
    // Row 3 from the map: the dialog closes for the pick and comes back with it.
    session().on<CLinePerpPntDlg>([](WindowDriver& d) { d.click(CLinePerpPntDlg::IDC_PICK); });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    ExpectPromptNotOfferedAsName();
    session().on<CLinePerpPntDlg>([](WindowDriver& d) {
        EXPECT_EQ(d.text(CLinePerpPntDlg::IDC_POINT_ID), CString(L"OFF"));
        EXPECT_TRUE(d.is_enabled(CLineModeDlg::IDC_STORE));
        d.click(CLineModeDlg::IDC_STORE);
        d.click(IDCANCEL);
    });
    session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDOK); });
    setup()->OnPerpendicularPointPicked(2382, project->store()->FindPoint(L"OFF"));
    EXPECT_EQ(session().pending_handlers(), 0u);
    ExpectPoint(L"90", 1010.0, 4996.0, 102.4);
}

namespace {
class OffsetModesLandscape : public OffsetModes {
protected:
    OffsetModesLandscape()
    {
        width = 640;
        height = 480;
    }
};
} // namespace

// On a landscape page the prompt is lower and the grid shorter, and the
// mode's own controls stay where the template puts them under the grid.
TEST_F(OffsetModesLandscape, LineDialogsFitTheirLandscapePage)
{
    Connect();
    Orient();
    session().on<CLineDistOffsetDlg>([this](WindowDriver& d) {
        ExpectBelowGrid(d, {CLineDistOffsetDlg::IDC_ALONG, CLineDistOffsetDlg::IDC_ALONG_SIGN,
                            CLineDistOffsetDlg::IDC_ACROSS, CLineDistOffsetDlg::IDC_ACROSS_SIGN,
                            CLineDistOffsetDlg::IDC_VERTICAL, CLineDistOffsetDlg::IDC_VERTICAL_SIGN});
        Look(d, "tsui_line_distance_offset_landscape");
        d.click(IDCANCEL);
    });
    bar()->OnMeasurementMode(13);
    session().on<CLinePerpPntDlg>([this](WindowDriver& d) {
        ExpectBelowGrid(d, {CLinePerpPntDlg::IDC_POINT_ID, CLinePerpPntDlg::IDC_PICK});
        Look(d, "tsui_line_perpendicular_landscape");
        d.click(IDCANCEL);
    });
    bar()->OnMeasurementMode(14);
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(bar()->GetCurrentMode(), bar()->GetDefaultMode());
}

// Regenerate the references: KV_UPDATE_PICTURES=1 ctest -R staking (in build/test), then look at every one.
//
// The staking dialogs driven as a surveyor would: the stake points dialog
// with an offset, the stake line dialog on a figure, the stake information
// dialog setting the circle, the stake elevation dialog and the staking
// list; each with its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "StakingFixture.h"
#include "app/core/SurveyUtility.h"
#include "app/cogo/PointTool.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/StakingListKV.h"
#include "app/rawdata/TDSRaw.h"
#include "app/staking/StakeHgtDlg.h"
#include "app/staking/StakeInfoDlg.h"
#include "app/staking/StakeListDlg.h"
#include "app/staking/StkLineDlg.h"
#include "app/staking/StkPntDlg.h"
#include "compute/StatusRecords.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

struct Dialogs : kvtest::StakingTest {
    Dialogs() = default;
    Dialogs(int width, int height) : kvtest::StakingTest(width, height) {}
    void TearDown() override
    {
        frame()->ShowStakeView(0, CString());
        kvtest::StakingTest::TearDown();
        kv::draw::release_font_caches();
    }
    ::testing::AssertionResult Picture(HWND w, const char* name)
    {
        kv::screen::WindowSurfaces surfaces;
        InvalidateAll(w);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(w);
        return kvtest::matches_reference(picture.view(),
                                         std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png");
    }
    std::string Raw() { return kvtest::read_bytes(project.dir / "Site.raw"); }
};

// ---------------------------------------------------------------- stake points

TEST_F(Dialogs, StakePointsWithAnOffsetHandsOverANewPoint)
{
    ASSERT_EQ(project.store_point(L"A", 200.0, 100.0, 5.0, L"CORNER"), 1);
    Pnt a;
    app().GetSurveyUtility()->ReadPointById(L"A", &a, 0);
    ASSERT_NE(a.key, 0);
    CStkPntDlg dlg(frame());
    dlg.ShowModeless(1);
    dlg.SetPoint(&a);
    session().pump();
    kv::ui::test::WindowDriver d = session().window(&dlg);
    EXPECT_EQ(d.text(CStkPntDlg::IDC_SP_ID), CString(L"A"));
    EXPECT_EQ(d.text(CStkPntDlg::IDC_SP_DESC), CString(L"CORNER"));
    EXPECT_TRUE(d.is_enabled(IDOK));
    EXPECT_TRUE(d.is_enabled(CStkPntDlg::IDC_SP_HIDE));
    // An offset that does not read is refused, by a tap on another field, by
    // Tab or by OK: told once, the text and the focus stay, the offset stays
    // nil and nothing is staked.
    for (int id : {CStkPntDlg::IDC_SP_DIRECTION, CStkPntDlg::IDC_SP_DISTANCE}) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::to_string(way) + " from field " + std::to_string(id));
            kvtest::ExpectRefused(session(), d, id, L"5,5", [&] {
                if (way == 0)
                    d.click(CStkPntDlg::IDC_SP_ID);
                else if (way == 1)
                    d.press(VK_TAB);
                else
                    d.click(IDOK);
            });
            EXPECT_TRUE(dlg.IsWindowVisible());
            EXPECT_NE(bar->StakeMode, 1);
            EXPECT_EQ(dlg.OffsetDistance, 0.0);
            EXPECT_EQ(dlg.OffsetDirection, 0.0);
        }
        d.type(id, L"0");
        d.press(VK_TAB);
    }
    // Offset 5.0 at 90 degrees: E 105 N 200.
    d.type(CStkPntDlg::IDC_SP_DIRECTION, L"90");
    d.type(CStkPntDlg::IDC_SP_DISTANCE, L"5");
    d.click(CStkPntDlg::IDC_SP_USE_LIST);  // moves the focus: the distance is taken
    d.click(CStkPntDlg::IDC_SP_USE_LIST);
    EXPECT_NEAR(dlg.OffsetDistance, 5.0, 1e-12);
    EXPECT_NEAR(dlg.OffsetDirection, 90.0, 1e-12);
    EXPECT_NEAR(dlg.GetStakedPoint().easting, 105.0, 1e-9);
    EXPECT_NEAR(dlg.GetStakedPoint().northing, 200.0, 1e-9);
    EXPECT_NEAR(dlg.GetStakedPoint().elevation, 5.0, 1e-12);
    // An offset is no reason to skip the dialog next time.
    EXPECT_FALSE(d.is_enabled(CStkPntDlg::IDC_SP_HIDE));
    EXPECT_TRUE(Picture(dlg.m_hWnd, "stake_points"));
    d.click(IDOK);
    session().pump();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(bar->StakeMode, 1);
    EXPECT_NEAR(bar->DesignPoint.easting, 105.0, 1e-9);
    EXPECT_NEAR(bar->DesignPoint.northing, 200.0, 1e-9);
    EXPECT_EQ(bar->DesignPoint.key, 0);
    EXPECT_EQ(stk->m_restakeConfirmed, 0);
    frame()->ShowStakePoint(0, nullptr);
    dlg.DestroyWindow();
}

// A typed offset direction is one of the job's directions, the distance a
// ground distance: 34 50 22 from the south is 214 50 22 from grid north, and
// the 3.477 on the ground is 3.477 k on the grid.
TEST_F(Dialogs, StakePointsOffsetIsReadInTheJobsFrame)
{
    ASSERT_EQ(project.store_point(L"A", -1160653.0, 512345.0, 5.0, L"CORNER"), 1);
    Pnt a;
    app().GetSurveyUtility()->ReadPointById(L"A", &a, 0);
    CSurveyUtility* u = app().GetSurveyUtility();
    const int direction = u->GetDirection(0);
    const double scale = u->GetScaleFactor(0);
    const double typed = 34.0 + 50.0 / 60.0 + 22.0 / 3600.0;
    const struct {
        int reference;
        double scale;
        double northAzimuth;
    } cases[] = {{1, 1.0, typed + 180.0}, {1, 0.9996, typed + 180.0}, {0, 1.000037, typed}, {1, 1.000037, typed + 180.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.reference << " " << k.scale);
        u->SetDirection(0, k.reference);
        u->SetScaleFactor(0, k.scale);
        CStkPntDlg dlg(frame());
        dlg.ShowModeless(1);
        dlg.SetPoint(&a);
        session().pump();
        kv::ui::test::WindowDriver d = session().window(&dlg);
        d.type(CStkPntDlg::IDC_SP_DIRECTION, L"34.5022");
        d.type(CStkPntDlg::IDC_SP_DISTANCE, L"3.477");
        d.click(CStkPntDlg::IDC_SP_USE_LIST);
        d.click(CStkPntDlg::IDC_SP_USE_LIST);
        const double r = k.northAzimuth * kvtest::kPi / 180.0;
        EXPECT_NEAR(dlg.GetStakedPoint().easting, 512345.0 + 3.477 * k.scale * std::sin(r), 1e-4);
        EXPECT_NEAR(dlg.GetStakedPoint().northing, -1160653.0 + 3.477 * k.scale * std::cos(r), 1e-4);
        // Shown again as typed.
        CString shown;
        u->FormatAngle(shown, typed, 1, 0, 0, -1);
        EXPECT_EQ(d.text(CStkPntDlg::IDC_SP_DIRECTION), shown);
        dlg.DestroyWindow();
    }
    u->SetDirection(0, direction);
    u->SetScaleFactor(0, scale);
}

TEST_F(Dialogs, StakePointsFollowsTheTypedIdAndForeignPoints)
{
    ASSERT_EQ(project.store_point(L"12", 10.0, 20.0, 1.0), 1);
    CStkPntDlg dlg(frame());
    dlg.ShowModeless(1);
    dlg.SetPoint(nullptr);
    session().pump();
    kv::ui::test::WindowDriver d = session().window(&dlg);
    // Typed key by key: only "12" names a stored point.
    d.type(CStkPntDlg::IDC_SP_ID, L"1");
    EXPECT_FALSE(d.is_enabled(IDOK));
    EXPECT_EQ(d.text(CStkPntDlg::IDC_SP_VALUE1), CString());
    d.type(CStkPntDlg::IDC_SP_ID, L"12");
    EXPECT_TRUE(d.is_enabled(IDOK));
    EXPECT_NE(d.text(CStkPntDlg::IDC_SP_VALUE1), CString());
    // Offset distance 0 with a direction: no offset point, yet an offset.
    dlg.OffsetDirection = 45.0;
    dlg.UpdateDisplay();
    EXPECT_EQ(dlg.HasOffset(), 1);
    EXPECT_NEAR(dlg.GetStakedPoint().easting, 20.0, 1e-12);
    EXPECT_FALSE(d.is_enabled(CStkPntDlg::IDC_SP_HIDE));
    dlg.OffsetDirection = 0.0;
    // A point of another group: no stepping, no list; OK needs only an id.
    Pnt other(1.0, 2.0, 3.0);
    other.SetIdTxt(L"X9");
    other.status = 3;
    dlg.SetPoint(&other);
    EXPECT_FALSE(d.is_enabled(CStkPntDlg::IDC_SP_PREV));
    EXPECT_FALSE(d.is_enabled(CStkPntDlg::IDC_SP_NEXT));
    EXPECT_FALSE(d.is_visible(CStkPntDlg::IDC_SP_LIST));
    EXPECT_FALSE(d.is_visible(CStkPntDlg::IDC_SP_USE_LIST));
    EXPECT_TRUE(d.is_enabled(IDOK));
    // Given no point while the current one is foreign: the dialog cancels.
    dlg.SetPoint(nullptr);
    session().pump();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetChosenPoint().GetIdTxt(), CString());
    dlg.DestroyWindow();
}

// The point offered for staking is named on the map by the point tool; a
// stake-out given up in the dialog leaves no name behind, unless the point
// tool is open and shows that point.
TEST_F(Dialogs, AStakeGivenUpLeavesTheMapNamingNoPoint)
{
    ASSERT_EQ(project.store_point(L"12", 10.0, 20.0, 1.0, L"PEG"), 1);
    CgPointKV* stored = project.store()->FindPoint(L"12");
    ASSERT_NE(stored, nullptr);
    Pnt offered;
    stored->getPnt(&offered);
    NDCView* map = app().GetNDCView();
    ASSERT_NE(map, nullptr);
    CStkPntDlg dlg(frame());
    for (const bool toolOpen : {false, true}) {
        SCOPED_TRACE(toolOpen ? "point tool open" : "offered by point staking");
        if (toolOpen)
            frame()->ShowPointTool(1, stored);
        else
            frame()->GetPointTool()->SetPoint(stored);
        session().pump();
        ASSERT_NE(map->GetHudMessage().Find(L"12"), -1) << map->GetHudMessage().ToUtf8();
        dlg.ShowModeless(1);
        dlg.SetPoint(&offered);
        session().pump();
        session().window(&dlg).click(IDCANCEL);
        session().pump();
        EXPECT_FALSE(dlg.IsWindowVisible());
        EXPECT_EQ(map->GetHudMessage().IsEmpty(), !toolOpen) << map->GetHudMessage().ToUtf8();
    }
    frame()->ShowPointTool(0, nullptr);
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------- stake line

struct StraightFigure {
    // 80.0 long, running east from E 1000 N 5000.
    StraightFigure()
    {
        nodes[0].pnt = Pnt(1000.0, 5000.0, 0.0);
        nodes[1].pnt = Pnt(1080.0, 5000.0, 0.0);
        nodes[0].pnt.SetIdTxt(L"F1");
        nodes[1].pnt.SetIdTxt(L"F2");
        nodes[0].next = &nodes[1];
        nodes[1].prev = &nodes[0];
        nodes[0].fig = nodes[1].fig = &figure;
        figure.first = &nodes[0];
        figure.num = 4;
        figure.count = 2;
    }
    FigInfo figure;
    SegmentPnt nodes[2];
};

TEST_F(Dialogs, StakeLineStationOffsetOnAStraightFigure)
{
    StraightFigure f;
    CStkLineDlg dlg(frame());
    dlg.ShowModeless(1);
    EXPECT_EQ(dlg.SetLine(&f.figure, 0), 1);
    session().pump();
    kv::ui::test::WindowDriver d = session().window(&dlg);
    d.type(CStkLineDlg::IDC_SL_START, L"100");
    d.click(CStkLineDlg::IDC_SL_OFFSET_MORE);  // leaves the start entry
    EXPECT_NEAR(dlg.StartStation, 100.0, 1e-12);
    EXPECT_NEAR(dlg.Station, 100.0, 1e-12);  // a new start moves the station
    dlg.Offset = 0.0;
    // Five steps of 10 on: station 150.
    for (int i = 0; i < 5; ++i)
        d.click(CStkLineDlg::IDC_SL_NEXT_STATION);
    EXPECT_NEAR(dlg.Station, 150.0, 1e-12);
    d.click(CStkLineDlg::IDC_SL_OFFSET_LESS);
    d.click(CStkLineDlg::IDC_SL_OFFSET_LESS);
    EXPECT_NEAR(dlg.Offset, -2.0, 1e-12);
    EXPECT_TRUE(Picture(dlg.m_hWnd, "stake_line_station"));
    // A station or offset that does not read is refused, by a tap on a step
    // button, by Tab or by OK: told once, the text and the focus stay, and
    // nothing is staked by it.
    for (int id : {CStkLineDlg::IDC_SL_STATION, CStkLineDlg::IDC_SL_OFFSET}) {
        const CString written = d.text(id);
        kvtest::ExpectRefusedEveryWay(session(), d, id, L"1+5O", CStkLineDlg::IDC_SL_OFFSET_MORE, IDOK, [&] {
            EXPECT_TRUE(dlg.IsWindowVisible());
            EXPECT_NEAR(dlg.Station, 150.0, 1e-12);
        });
        d.type(id, written);
        d.press(VK_TAB);
    }
    EXPECT_NEAR(dlg.Offset, -2.0, 1e-12);
    d.click(IDOK);
    session().pump();
    // 50.0 along the figure, 2.0 to its left (north of an eastward line).
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(bar->EntryMode, 2);
    EXPECT_EQ(bar->FromLineStaking, 1);
    EXPECT_NEAR(bar->DesignStation, 150.0, 1e-12);
    EXPECT_NEAR(bar->DesignOffset, -2.0, 1e-12);
    EXPECT_NEAR(bar->DesignPoint.easting, 1050.0, 1e-9);
    EXPECT_NEAR(bar->DesignPoint.northing, 5002.0, 1e-9);
    // The figure as an alignment: station 150 lies at the same point.
    ASSERT_NE(dlg.GetFigureAlignment(), nullptr);
    Pnt onAlignment;
    ASSERT_EQ(dlg.GetFigureAlignment()->StaOffsetToPoint(&onAlignment, 150.0, -2.0, 1), 1);
    EXPECT_NEAR(onAlignment.easting, 1050.0, 1e-9);
    EXPECT_NEAR(onAlignment.northing, 5002.0, 1e-9);
    frame()->ShowStakeStation(0, nullptr, nullptr, 0, 0.0, 0.0);

    // Beyond the figure's end nothing is staked and the dialog stays.
    dlg.ShowModeless(1);
    dlg.Station = 190.0;
    dlg.UpdateDisplay();
    d.click(IDOK);
    EXPECT_TRUE(dlg.IsWindowVisible());
    // Re-entering the same start leaves the station alone.
    d.type(CStkLineDlg::IDC_SL_START, L"100");
    d.click(CStkLineDlg::IDC_SL_OFFSET_MORE);
    EXPECT_NEAR(dlg.Station, 190.0, 1e-12);
    // The line page names the figure.
    d.click(CStkLineDlg::IDC_SL_PAGE_LINE);
    EXPECT_EQ(dlg.Page, 2);
    EXPECT_TRUE(d.is_visible(CStkLineDlg::IDC_SL_FIGURE));
    EXPECT_FALSE(d.is_visible(CStkLineDlg::IDC_SL_START));
    EXPECT_NE(d.text(CStkLineDlg::IDC_SL_FIGURE).Find(L"F1"), -1);
    EXPECT_TRUE(Picture(dlg.m_hWnd, "stake_line_line"));
    dlg.DestroyWindow();
}

TEST_F(Dialogs, StakeLineIntervalIsSavedOnceAndNoFigureDisablesOk)
{
    CStkLineDlg dlg(frame());
    dlg.ShowModeless(1);
    dlg.SetLine(nullptr, 0);
    session().pump();
    kv::ui::test::WindowDriver d = session().window(&dlg);
    EXPECT_FALSE(d.is_enabled(IDOK));
    d.type(CStkLineDlg::IDC_SL_STATION_STEP, L"25");
    d.click(CStkLineDlg::IDC_SL_OFFSET_MORE);
    EXPECT_NEAR(stk->m_stationInterval, 25.0, 1e-12);
    EXPECT_NEAR(dlg.StationStep, 25.0, 1e-12);
    const std::string ini = kvtest::read_bytes(app().GetSettingsFile().ToUtf8());
    EXPECT_NE(ini.find("StationInterval=25"), std::string::npos) << ini;
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------- stake info

// The instrument's side answers as the test says.
struct ScriptedInfoDlg : CStakeInfoDlg {
    using CStakeInfoDlg::CStakeInfoDlg;
    double measured = 0.0;
    int accept = 1;
    double setTo = -1.0;
    int MeasureAngles(Shot* out) override
    {
        out->InitShot();
        out->hz = measured;
        out->zenith = 90.0;
        return 1;
    }
    int SetHorizontalCircle(double degrees) override
    {
        setTo = degrees;
        return accept;
    }
};

TEST_F(Dialogs, SetCircleToTheDesignDirection)
{
    COrientate* o = app().GetSetupManager()->GetOrientate();
    o->backsightShot.InitShot();
    o->backsightShot.hz = 100.0;
    o->backsightShot.zenith = 90.0;
    o->backsightShot.slopeDist = 50.0;
    o->backsightAzimuth = 45.0;
    o->stationSet = 1;
    o->changed = 0;
    // Design 30, measured 10: the circle goes to 340 and the backsight
    // reading moves by 330 with it; the setup records are written.
    ScriptedInfoDlg dlg(frame());
    dlg.ShownShot.hz = 30.0;
    dlg.measured = 10.0;
    const size_t mark = Raw().size();
    EXPECT_EQ(dlg.SetCircleToDesign(), 1);
    EXPECT_NEAR(dlg.setTo, 340.0, 1e-9);
    EXPECT_NEAR(o->backsightShot.hz, 70.0, 1e-9);  // 100 + 330, normalised
    EXPECT_EQ(o->changed, 1);
    EXPECT_NEAR(dlg.ShownShot.hz, 0.0, 1e-12);
    const std::string added = Raw().substr(mark);
    EXPECT_NE(added.find("OC,OPSTN"), std::string::npos) << added;
    EXPECT_NE(added.find("BK,OPSTN"), std::string::npos) << added;
    // Refused by the instrument: the design angle stays, nothing changes.
    ScriptedInfoDlg refused(frame());
    refused.ShownShot.hz = 30.0;
    refused.measured = 10.0;
    refused.accept = 0;
    o->changed = 0;
    const size_t before = Raw().size();
    EXPECT_EQ(refused.SetCircleToDesign(), 0);
    EXPECT_EQ(refused.GetCircleRefused(), 1);
    EXPECT_NEAR(refused.ShownShot.hz, 30.0, 1e-12);
    EXPECT_NEAR(o->backsightShot.hz, 70.0, 1e-9);
    EXPECT_EQ(o->changed, 0);
    EXPECT_EQ(Raw().size(), before);
}

TEST_F(Dialogs, StakeInfoBeforeTheTurnAndItsPicture)
{
    // The turn question is the stake information dialog.
    stk->m_roboticMode = 0;
    Shot shot;
    shot.InitShot();
    shot.hz = 45.5;
    shot.zenith = 90.0;
    shot.slopeDist = 141.421;
    session().on<CStakeInfoDlg>([&](kv::ui::test::WindowDriver& d) {
        EXPECT_NE(d.text(CStakeInfoDlg::IDC_SI_SD), CString());
        EXPECT_TRUE(Picture(d.hwnd(), "stake_info"));
        d.click(IDCANCEL);
    });
    CStakeInfoDlg dlg(frame());
    dlg.SetPointId(L"D1");
    dlg.ShownShot = shot;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// ---------------------------------------------------------------- stake elevation

TEST_F(Dialogs, StakeElevationStartsElevationStakingAndComesBack)
{
    CStkPntDlg back(frame());
    back.ShowModeless(1);
    back.HideModeless();
    CStakeHgtDlg dlg(frame());
    dlg.ShowModeless(1);
    dlg.SetReturnDialog(&back);
    session().pump();
    kv::ui::test::WindowDriver d = session().window(&dlg);
    // An elevation that does not read is refused, by a tap on the point
    // button, by Enter or by OK: told once, the text and the focus stay,
    // and no staking starts.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        kvtest::ExpectRefused(session(), d, CStakeHgtDlg::IDC_SH_ELEVATION, L"12.5+", [&] {
            if (way == 0)
                d.press(VK_TAB);
            else if (way == 1)
                d.press(VK_RETURN);
            else
                d.click(IDOK);
        });
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_NE(bar->StakeMode, 6);
    }
    // The entry computes: 12.5 + 0.25.
    d.type(CStakeHgtDlg::IDC_SH_ELEVATION, L"12.5+0.25");
    EXPECT_TRUE(Picture(dlg.m_hWnd, "stake_elevation"));
    d.click(IDOK);
    session().pump();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(back.IsWindowVisible());
    EXPECT_EQ(bar->StakeMode, 6);
    EXPECT_NEAR(bar->DesignElevation, 12.75, 1e-9);
    EXPECT_NEAR(dlg.StakeElevation, 12.75, 1e-9);
    frame()->ShowStakeBar(0, 0.0, nullptr);
    back.DestroyWindow();
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------- staking list

struct List : Dialogs {
    void Add(const wchar_t* id, double n, double e)
    {
        ASSERT_EQ(project.store_point(id, n, e, 0.0), 1);
        Pnt p;
        app().GetSurveyUtility()->ReadPointById(id, &p, 0);
        ASSERT_EQ(TheLXDoc().stakingList().AddPointById(&p, nullptr), 1);
    }
    int Order(const wchar_t* id)
    {
        CgPointKV* p = project.store()->FindPoint(id);
        return p ? static_cast<int>(p->GetStakeOrder()) : -1;
    }
    std::vector<CString> Ids(CStakeListDlg& dlg)
    {
        std::vector<CString> out;
        for (int r = 1; r < dlg.GetGrid().GetRowCount(); ++r)
            out.push_back(dlg.GetGrid().GetItemText(r, 0));
        return out;
    }
};

TEST_F(List, RemovingOrderingMovingAndTheStationPoint)
{
    stk->m_sortStakeListById = 0;
    stk->m_sortStakeListByPath = 0;
    Add(L"9", 10.0, 0.0);
    Add(L"10", 20.0, 0.0);
    Add(L"10A", 30.0, 0.0);
    CStakeListDlg dlg(frame());
    dlg.ShowModeless(1);
    dlg.Open(nullptr, nullptr);
    session().pump();
    kv::ui::test::WindowDriver d = session().window(&dlg);
    EXPECT_EQ(Ids(dlg), (std::vector<CString>{L"9", L"10", L"10A"}));
    // Remove the middle: orders 1 and 3 stay, the next added gets 4.
    dlg.GetGrid().SetSelectedRange(2, 0, 2, 3);
    dlg.EnableButtons();
    session().on<CPrompt>([](kv::ui::test::WindowDriver& p) { p.click(IDOK); });
    d.click(CStakeListDlg::IDC_SLD_REMOVE);
    EXPECT_EQ(Order(L"9"), 1);
    EXPECT_EQ(Order(L"10"), 0);
    EXPECT_EQ(Order(L"10A"), 3);
    Add(L"11", 40.0, 0.0);
    EXPECT_EQ(Order(L"11"), 4);
    // By identifier: two numbers by value, so 10 after 9 ...
    TheLXDoc().stakingList().RemovePoint(project.store()->FindPoint(L"10A"));
    Add(L"10", 20.0, 0.0);
    dlg.Open(nullptr, nullptr);
    d.click(CStakeListDlg::IDC_SLD_BY_ID);
    EXPECT_EQ(stk->m_sortStakeListById, 1);
    EXPECT_TRUE(d.is_checked(CStakeListDlg::IDC_SLD_BY_ID));
    EXPECT_EQ(Ids(dlg), (std::vector<CString>{L"9", L"10", L"11"}));
    EXPECT_EQ(Order(L"9"), 1);
    EXPECT_EQ(Order(L"10"), 2);
    EXPECT_EQ(Order(L"11"), 3);
    // ... and anything else as text, so 10A before 9.
    TheLXDoc().stakingList().ClearAll();
    Add(L"9", 10.0, 0.0);
    Add(L"10A", 30.0, 0.0);
    dlg.Open(nullptr, nullptr);
    d.click(CStakeListDlg::IDC_SLD_BY_ID);
    EXPECT_EQ(Ids(dlg), (std::vector<CString>{L"10A", L"9"}));
    Add(L"10", 20.0, 0.0);
    Add(L"11", 40.0, 0.0);
    dlg.Open(nullptr, nullptr);
    // By path from the first row: nearest next, along the line of points.
    dlg.GetGrid().SetSelectedRange(1, 0, 1, 3);
    dlg.EnableButtons();
    const CString first = dlg.GetGrid().GetItemText(1, 0);
    d.click(CStakeListDlg::IDC_SLD_BY_PATH);
    EXPECT_EQ(dlg.GetGrid().GetItemText(1, 0), first);
    EXPECT_EQ(stk->m_sortStakeListByPath, 1);
    EXPECT_EQ(stk->m_sortStakeListById, 0);
    // Moving a row clears both orders' boxes.
    dlg.GetGrid().SetSelectedRange(2, 0, 2, 3);
    dlg.EnableButtons();
    const CString moved = dlg.GetGrid().GetItemText(2, 0);
    d.click(CStakeListDlg::IDC_SLD_UP);
    EXPECT_EQ(dlg.GetGrid().GetItemText(1, 0), moved);
    EXPECT_EQ(stk->m_sortStakeListById, 0);
    EXPECT_EQ(stk->m_sortStakeListByPath, 0);
    EXPECT_FALSE(d.is_checked(CStakeListDlg::IDC_SLD_BY_ID));
    EXPECT_FALSE(d.is_checked(CStakeListDlg::IDC_SLD_BY_PATH));
    // The occupied station may sit in the list but is not staked from it.
    Add(L"STN", 5000.0, 1000.0);
    dlg.Open(nullptr, nullptr);
    const std::vector<CString> ids = Ids(dlg);
    const int stationRow = static_cast<int>(std::find(ids.begin(), ids.end(), CString(L"STN")) - ids.begin()) + 1;
    dlg.GetGrid().SetSelectedRange(stationRow, 0, stationRow, 3);
    dlg.EnableButtons();
    EXPECT_FALSE(d.is_enabled(CStakeListDlg::IDC_SLD_STAKE));
    dlg.GetGrid().SetSelectedRange(1, 0, 1, 3);
    dlg.EnableButtons();
    EXPECT_TRUE(d.is_enabled(CStakeListDlg::IDC_SLD_STAKE));
    EXPECT_TRUE(Picture(dlg.m_hWnd, "staking_list"));
    dlg.DestroyWindow();
}

TEST_F(List, AnEmptyListDisablesWhatNeedsARow)
{
    CStakeListDlg dlg(frame());
    dlg.ShowModeless(1);
    dlg.Open(nullptr, nullptr);
    session().pump();
    kv::ui::test::WindowDriver d = session().window(&dlg);
    EXPECT_EQ(dlg.GetGrid().GetRowCount(), 1);
    for (int id : {CStakeListDlg::IDC_SLD_CLEAR, CStakeListDlg::IDC_SLD_UP, CStakeListDlg::IDC_SLD_DOWN,
                   CStakeListDlg::IDC_SLD_STAKE})
        EXPECT_FALSE(d.is_enabled(id)) << id;
    d.click(CStakeListDlg::IDC_SLD_BY_PATH);
    EXPECT_TRUE(d.is_checked(CStakeListDlg::IDC_SLD_BY_PATH));
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------- landscape

// The stake points and stake line dialogs on a screen wider than tall.
struct LandscapeDialogs : Dialogs {
    LandscapeDialogs() : Dialogs(640, 480) {}
};

CRect ClientRect(CWnd& dlg, int id)
{
    CRect r;
    dlg.GetDlgItem(id)->GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    return r;
}

TEST_F(LandscapeDialogs, StakePointsInItsLandscapeLayout)
{
    ASSERT_EQ(project.store_point(L"A", 200.0, 100.0, 5.0, L"CORNER"), 1);
    Pnt a;
    app().GetSurveyUtility()->ReadPointById(L"A", &a, 0);
    CStkPntDlg dlg(frame());
    EXPECT_EQ(dlg.GetTemplateId(), static_cast<UINT>(CStkPntDlg::IDD_LANDSCAPE));
    dlg.ShowModeless(1);
    dlg.SetPoint(&a);
    session().pump();
    kv::ui::test::WindowDriver d = session().window(&dlg);
    EXPECT_EQ(d.text(CStkPntDlg::IDC_SP_DESC), CString(L"CORNER"));
    // No instrument and no receiver: no position to find the nearest point from.
    EXPECT_FALSE(d.is_enabled(CStkPntDlg::IDC_SP_NEAREST));
    d.type(CStkPntDlg::IDC_SP_DIRECTION, L"90");
    d.type(CStkPntDlg::IDC_SP_DISTANCE, L"5");
    d.click(CStkPntDlg::IDC_SP_USE_LIST);
    d.click(CStkPntDlg::IDC_SP_USE_LIST);
    EXPECT_NEAR(dlg.GetStakedPoint().easting, 105.0, 1e-9);
    EXPECT_TRUE(Picture(dlg.m_hWnd, "stake_points_landscape"));
    d.click(IDCANCEL);
    session().pump();
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.DestroyWindow();
}

TEST_F(LandscapeDialogs, StakeLinePagesShareTheirPlace)
{
    StraightFigure f;
    CStkLineDlg dlg(frame());
    EXPECT_EQ(dlg.GetTemplateId(), static_cast<UINT>(CStkLineDlg::IDD_LANDSCAPE));
    dlg.ShowModeless(1);
    EXPECT_EQ(dlg.SetLine(&f.figure, 0), 1);
    session().pump();
    kv::ui::test::WindowDriver d = session().window(&dlg);
    d.click(CStkLineDlg::IDC_SL_PAGE_STATION);
    d.click(CStkLineDlg::IDC_SL_NEXT_STATION);
    EXPECT_NEAR(dlg.Station, dlg.StationStep, 1e-12);
    EXPECT_TRUE(Picture(dlg.m_hWnd, "stake_line_station_landscape"));

    // Wherever the line page's controls were put, the page lies over the
    // station page, its controls keeping their places among themselves.
    CRect was = ClientRect(dlg, CStkLineDlg::IDC_SL_FIGURE_LABEL);
    const CRect button = ClientRect(dlg, CStkLineDlg::IDC_SL_SELECT_LINE);
    const int gap = button.top - was.top;
    for (int id : {CStkLineDlg::IDC_SL_FIGURE_LABEL, CStkLineDlg::IDC_SL_FIGURE, CStkLineDlg::IDC_SL_SELECT_LABEL,
                   CStkLineDlg::IDC_SL_SELECT_LINE}) {
        CRect away = ClientRect(dlg, id);
        away.OffsetRect(37, 11);
        dlg.GetDlgItem(id)->MoveWindow(&away, FALSE);
    }
    d.click(CStkLineDlg::IDC_SL_PAGE_LINE);
    const CRect anchor = ClientRect(dlg, CStkLineDlg::IDC_SL_START_LABEL);
    const CRect now = ClientRect(dlg, CStkLineDlg::IDC_SL_FIGURE_LABEL);
    EXPECT_EQ(now.left, anchor.left);
    EXPECT_EQ(now.top, anchor.top);
    EXPECT_EQ(ClientRect(dlg, CStkLineDlg::IDC_SL_SELECT_LINE).top - now.top, gap);
    EXPECT_TRUE(d.is_visible(CStkLineDlg::IDC_SL_SELECT_LINE));
    EXPECT_NE(d.text(CStkLineDlg::IDC_SL_FIGURE).Find(L"F1"), -1);
    EXPECT_TRUE(Picture(dlg.m_hWnd, "stake_line_line_landscape"));
    d.click(IDCANCEL);
    session().pump();
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.DestroyWindow();
}

}  // namespace

// The small point tools of the map: baseline station and offset, the
// offset intersection and the invert below a point, against closed forms,
// with what their stores leave in the raw-data log.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/RefusedEntry.h"
#include "../core/ExchangeProject.h"
#include "app/cogo/BaselineToolbar.h"
#include "app/cogo/InvertTool.h"
#include "app/cogo/OffsetX.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "model/CgPoint.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;

namespace {

constexpr double kTol = 1e-6;

struct PointTools : ::testing::Test {
    ExchangeProject project;
    std::string before;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        // (name, northing, easting, elevation)
        ASSERT_EQ(project.store_point(L"1", 0.0, 0.0, 100.0), 1);
        ASSERT_EQ(project.store_point(L"2", 100.0, 0.0, 110.0), 1);
        ASSERT_EQ(project.store_point(L"3", 0.0, 100.0, UNSET_VALUE), 1);
        project.app().GetRawFile()->SetEnciphered(0);
        before = kvtest::read_bytes(project.dir / "Site.raw");
    }
    std::string Added() { return kvtest::read_bytes(project.dir / "Site.raw").substr(before.size()); }
    void StoreAs(const wchar_t* id)
    {
        project.session().on<CDlgEditPnts>([id](WindowDriver& e) {
            e.type(CDlgEditPnts::IDC_EP_ID, id);
            e.click(IDOK);
        });
    }
    void Cancel()
    {
        project.session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDCANCEL); });
    }
};

}  // namespace

TEST_F(PointTools, BaselineStationAndOffset)
{
    struct Case {
        const wchar_t *station, *offset;
        int right;
        double e, n;
    } cases[] = {
        {L"10", L"5", 1, 5.0, 10.0},    {L"10", L"5", 0, -5.0, 10.0},    {L"10", L"-5", 1, -5.0, 10.0},
        {L"-10", L"0", 1, 0.0, -10.0},  {L"150", L"2", 1, 2.0, 150.0},   {L"0", L"0", 0, 0.0, 0.0},
    };
    CBaselineToolbar bar;
    bar.SetPointText(1, L"1");
    bar.SetPointText(2, L"2");
    ASSERT_EQ(bar.IsStoreEnabled(), 1);
    for (const Case& c : cases) {
        bar.SetStationText(c.station);
        bar.SetOffsetText(c.offset);
        bar.SetSide(c.right);
        Pnt p, foot;
        p.InitPnt();
        foot.InitPnt();
        ASSERT_EQ(bar.ComputePoint(&p, &foot), 1);
        EXPECT_NEAR(p.easting, c.e, kTol) << c.station << " " << c.offset;
        EXPECT_NEAR(p.northing, c.n, kTol) << c.station << " " << c.offset;
        EXPECT_NEAR(foot.easting, 0.0, kTol);
        EXPECT_NEAR(foot.northing, c.n, kTol);
    }
    // The same point at both ends is no baseline.
    bar.SetPointText(2, L"1");
    EXPECT_EQ(bar.IsStoreEnabled(), 0);
    Pnt p;
    p.InitPnt();
    EXPECT_EQ(bar.ComputePoint(&p, nullptr), 0);
    EXPECT_EQ(bar.OnStorePoint(), 0);
}

TEST_F(PointTools, BaselineStoreWritesTheNoteBeforeThePoint)
{
    CBaselineToolbar bar;
    bar.SetPointText(1, L"1");
    bar.SetPointText(2, L"2");
    bar.SetStationText(L"10");
    bar.SetOffsetText(L"5");
    bar.SetSide(0);
    Cancel();
    EXPECT_EQ(bar.OnStorePoint(), 0);
    EXPECT_EQ(Added(), "");

    StoreAs(L"B1");
    ASSERT_EQ(bar.OnStorePoint(), 1);
    CgPoint* stored = project.store()->FindPoint(L"B1");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getEasting(), -5.0, kTol);
    EXPECT_NEAR(stored->getNorthing(), 10.0, kTol);
    const std::string added = Added();
    const size_t note = added.find("--Baseline 1-2 Sta 10.000 Off -5.000");
    const size_t sp = added.find("SP,PNB1");
    ASSERT_NE(note, std::string::npos) << added;
    ASSERT_NE(sp, std::string::npos) << added;
    EXPECT_LT(note, sp);
}

TEST_F(PointTools, OffsetIntersection)
{
    const double h = 10.0 / std::sqrt(2.0);
    struct Case {
        const char* name;
        const wchar_t *dir1, *off1, *dir2, *off2;
        double scale;
        int ready;
        double e, n;
    } cases[] = {
        // Zero offsets: the plain crossing of 45 from (0,0) and 315 from (100,0).
        {"plain", L"45", L"0", L"315", L"0", 1.0, 1, 50.0, 50.0},
        // Line 1 moved 10 to its right (south-east); the lines cross at right
        // angles, so the crossing slides 10 along line 2.
        {"right", L"45", L"10", L"315", L"0", 1.0, 1, 50.0 + h, 50.0 - h},
        {"left", L"45", L"-10", L"315", L"0", 1.0, 1, 50.0 - h, 50.0 + h},
        {"scaled", L"45", L"10", L"315", L"0", 0.9996, 1, 50.0 + h * 0.9996, 50.0 - h * 0.9996},
        {"parallel", L"45", L"5", L"45", L"0", 1.0, 0, 0, 0},
        {"opposite", L"45", L"5", L"225", L"0", 1.0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        project.app().GetSurveyUtility()->SetScaleFactor(0, c.scale);
        COffsetX bar;
        bar.SetPointText(1, L"1");
        bar.SetPointText(2, L"3");
        bar.SetDirectionText(1, c.dir1);
        bar.SetOffsetText(1, c.off1);
        bar.SetDirectionText(2, c.dir2);
        EXPECT_EQ(bar.IsResultReady(), 0) << c.name;
        bar.SetOffsetText(2, c.off2);
        ASSERT_EQ(bar.IsResultReady(), c.ready) << c.name;
        if (!c.ready) {
            EXPECT_EQ(bar.Store(), 0);
            continue;
        }
        EXPECT_NEAR(bar.GetResult().easting, c.e, kTol) << c.name;
        EXPECT_NEAR(bar.GetResult().northing, c.n, kTol) << c.name;
        // Emptying an offset takes the result away.
        bar.SetOffsetText(2, L"");
        EXPECT_EQ(bar.IsResultReady(), 0) << c.name;
    }
}

// The same crossing (45 from 1 moved 10 to its right, 315 from 3) typed in
// every direction reference: the lines are the job's directions, turned to
// grid azimuths before anything is laid off.
TEST_F(PointTools, OffsetIntersectionTakesTheJobsDirections)
{
    const double h = 10.0 / std::sqrt(2.0);
    const struct {
        const char* name;
        int reference;
        int unit;
        const wchar_t *dir1, *dir2;
    } cases[] = {
        {"north azimuths", 0, UNIT_DEG_DECIMAL, L"45", L"315"},
        {"south azimuths", 1, UNIT_DEG_DECIMAL, L"225", L"135"},
        {"south azimuths in gon", 1, UNIT_GON, L"250", L"150"},
        {"bearings", 2, UNIT_DEG_DECIMAL, L"145", L"445"},
    };
    CSurveyUtility* u = project.app().GetSurveyUtility();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u->SetDirection(0, c.reference);
        u->SetAngleUnit(0, c.unit);
        COffsetX bar;
        bar.SetPointText(1, L"1");
        bar.SetPointText(2, L"3");
        bar.SetDirectionText(1, c.dir1);
        bar.SetOffsetText(1, L"10");
        bar.SetDirectionText(2, c.dir2);
        bar.SetOffsetText(2, L"0");
        ASSERT_EQ(bar.IsResultReady(), 1);
        EXPECT_NEAR(bar.GetResult().easting, 50.0 + h, kTol);
        EXPECT_NEAR(bar.GetResult().northing, 50.0 - h, kTol);
    }
}

TEST_F(PointTools, OffsetIntersectionStoresANewPoint)
{
    COffsetX bar;
    bar.SetPointText(1, L"1");
    bar.SetPointText(2, L"3");
    bar.SetDirectionText(1, L"45");
    bar.SetOffsetText(1, L"0");
    bar.SetDirectionText(2, L"315");
    bar.SetOffsetText(2, L"0");
    ASSERT_EQ(bar.IsResultReady(), 1);
    StoreAs(L"X1");
    ASSERT_EQ(bar.Store(), 1);
    CgPoint* stored = project.store()->FindPoint(L"X1");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getEasting(), 50.0, kTol);
    // Point 1 is untouched.
    EXPECT_NEAR(project.store()->FindPoint(L"1")->getEasting(), 0.0, kTol);
    EXPECT_NE(Added().find("SP,PNX1"), std::string::npos);
}

// A direction or offset that does not read, or a point the project does not
// hold, is refused in its field however it is left: told once, the text and
// the focus stay, the crossing stays the one of the values given (none for a
// point not held) and Store stores nothing; corrected, the crossing is
// stored.
TEST_F(PointTools, OffsetIntersectionEntriesThatDoNotReadStayInTheirFields)
{
    project.app().OnProjectOpened(nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(project.app().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    frame->ShowOffsetIntersection(1);
    auto* bar = dynamic_cast<COffsetX*>(frame->GetBar(CMainFrame::BarOffsetX));
    ASSERT_NE(bar, nullptr);
    bar->SetPointText(1, L"1");
    bar->SetPointText(2, L"3");
    bar->SetDirectionText(1, L"45");
    bar->SetOffsetText(1, L"0");
    bar->SetDirectionText(2, L"315");
    bar->SetOffsetText(2, L"0");
    frame->OnIdleUpdateCmdUI();
    project.session().pump();
    ASSERT_EQ(bar->IsResultReady(), 1);
    int editors = 0;
    bool corrected = false;
    project.session().on<CDlgEditPnts>([&](WindowDriver& e) {
        ++editors;
        if (corrected)
            e.type(CDlgEditPnts::IDC_EP_ID, L"X9");
        e.click(corrected ? IDOK : IDCANCEL);
    });
    WindowDriver d = project.session().window(bar);
    const std::string logged = Added();
    const struct {
        int field, other;
        const wchar_t* refused;
        bool pointGone;
    } fields[] = {
        {COffsetX::IDC_OX_DIR1, COffsetX::IDC_OX_OFFSET1, L"45x", false},
        {COffsetX::IDC_OX_OFFSET2, COffsetX::IDC_OX_DIR2, L"0O", false},
        {COffsetX::IDC_OX_POINT2, COffsetX::IDC_OX_DIR2, L"NOPE", true},
    };
    for (const auto& f : fields) {
        const CString written = d.text(f.field);
        auto nothingStored = [&] {
            EXPECT_EQ(editors, 0) << "Store offers nothing to store";
            EXPECT_EQ(Added(), logged);
            if (f.pointGone) {
                EXPECT_EQ(bar->IsResultReady(), 0) << "no crossing from a point not held";
            } else {
                ASSERT_EQ(bar->IsResultReady(), 1);
                EXPECT_NEAR(bar->GetResult().easting, 50.0, kTol);
                EXPECT_NEAR(bar->GetResult().northing, 50.0, kTol);
            }
        };
        kvtest::ExpectRefusedInBar(project.session(), d, f.field, f.refused, f.other, COffsetX::IDC_OX_STORE,
                                   nothingStored);
        d.type(f.field, written);
        d.click(f.other);
    }
    d.type(COffsetX::IDC_OX_OFFSET1, L"0");
    corrected = true;
    d.click(COffsetX::IDC_OX_STORE);
    CgPoint* stored = project.store()->FindPoint(L"X9");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getEasting(), 50.0, kTol);
    EXPECT_NEAR(stored->getNorthing(), 50.0, kTol);
    frame->ShowOffsetIntersection(0);
}

TEST_F(PointTools, InvertBelowAPoint)
{
    struct Case {
        const wchar_t* depth;
        const wchar_t* id;
        double elevation;
        const char* note;
    } cases[] = {
        {L"1.25", L"I1", 98.75, "--OS,OP1,FPI1,ND0.000,ED0.000,LD1.250"},
        {L"0", L"I2", 100.0, "--OS,OP1,FPI2,ND0.000,ED0.000,LD0.000"},
        {L"-0.5", L"I3", 100.5, "--OS,OP1,FPI3,ND0.000,ED0.000,LD-0.500"},
    };
    CInvertTool bar;
    ASSERT_EQ(bar.SetPickedPoint(project.store()->FindPoint(L"1")), 1);
    // A pick alone does not make the tool ready; leaving the depth does.
    EXPECT_EQ(bar.IsReady(), 0);
    EXPECT_EQ(bar.StoreInvert(), 0);
    for (const Case& c : cases) {
        bar.SetDepthText(c.depth);
        ASSERT_EQ(bar.IsReady(), 1);
        const std::string start = kvtest::read_bytes(project.dir / "Site.raw");
        StoreAs(c.id);
        ASSERT_EQ(bar.StoreInvert(), 1);
        CgPoint* stored = project.store()->FindPoint(c.id);
        ASSERT_NE(stored, nullptr);
        EXPECT_NEAR(stored->getElevation(), c.elevation, kTol);
        EXPECT_NEAR(stored->getEasting(), 0.0, kTol);
        const std::string added = kvtest::read_bytes(project.dir / "Site.raw").substr(start.size());
        const size_t note = added.find(c.note);
        ASSERT_NE(note, std::string::npos) << added;
        EXPECT_LT(note, added.find(std::string("SP,PN") + CString(c.id).ToUtf8()));
    }
    // The reference point keeps its elevation.
    EXPECT_NEAR(project.store()->FindPoint(L"1")->getElevation(), 100.0, kTol);
}

// A depth that does not read is refused in its field however it is left:
// told once, the text and the focus stay, the depth given before stays and
// Store stores nothing; corrected, the invert is stored at the depth typed.
TEST_F(PointTools, InvertDepthThatDoesNotReadStaysInItsField)
{
    project.app().OnProjectOpened(nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(project.app().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    frame->ShowInvertTool(1);
    auto* bar = dynamic_cast<CInvertTool*>(frame->GetBar(CMainFrame::BarInvertTool));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->SetPickedPoint(project.store()->FindPoint(L"1")), 1);
    bar->SetDepthText(L"1.25");
    frame->OnIdleUpdateCmdUI();
    project.session().pump();
    ASSERT_EQ(bar->IsReady(), 1);
    int editors = 0;
    bool corrected = false;
    project.session().on<CDlgEditPnts>([&](WindowDriver& e) {
        ++editors;
        if (corrected)
            e.type(CDlgEditPnts::IDC_EP_ID, L"I9");
        e.click(corrected ? IDOK : IDCANCEL);
    });
    WindowDriver d = project.session().window(bar);
    const std::string logged = Added();
    auto nothingStored = [&] {
        EXPECT_EQ(editors, 0) << "Store offers nothing to store";
        EXPECT_EQ(bar->GetDepth(), 1.25);
        EXPECT_EQ(Added(), logged);
    };
    kvtest::ExpectRefusedInBar(project.session(), d, CInvertTool::IDC_IV_DEPTH, L"1.2S", CInvertTool::IDC_IV_PICK,
                               CInvertTool::IDC_IV_STORE, nothingStored);
    d.type(CInvertTool::IDC_IV_DEPTH, L"1.5");
    corrected = true;
    d.click(CInvertTool::IDC_IV_STORE);
    CgPoint* stored = project.store()->FindPoint(L"I9");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getElevation(), 100.0 - 1.5, kTol);
    frame->ShowInvertTool(0);
}

TEST_F(PointTools, InvertRefusesAPointWithoutElevationAndACancelLogsNothing)
{
    CInvertTool bar;
    CString message;
    project.session().on<CPrompt>([&](WindowDriver& d) {
        message = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(bar.SetPickedPoint(project.store()->FindPoint(L"3")), 0);
    EXPECT_NE(message.Find(L"no elevation"), -1) << message.ToUtf8();
    bar.SetDepthText(L"1");
    EXPECT_EQ(bar.IsReady(), 0);
    EXPECT_EQ(bar.StoreInvert(), 0);

    ASSERT_EQ(bar.SetPickedPoint(project.store()->FindPoint(L"2")), 1);
    bar.SetDepthText(L"1");
    Cancel();
    EXPECT_EQ(bar.StoreInvert(), 0);
    EXPECT_EQ(Added(), "");
}

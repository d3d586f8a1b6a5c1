// The linework tools of the map: offsets and parallel copies of figures,
// the line partition, the draw tool bar and the point tool bar, against
// closed forms worked here, with what they leave in the figure table and
// the raw-data log.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "../../support/RefusedEntry.h"
#include "../core/ExchangeProject.h"
#include "app/cogo/DrawToolbar.h"
#include "app/cogo/BaselineToolbar.h"
#include "app/cogo/LinePartitionToolbar.h"
#include "app/cogo/OffsetToolbar.h"
#include "app/cogo/PointTool.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaView.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Model.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/SmartMenu.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "kits/CGridCtrl.h"
#include "kits/KitsDriver.h"
#include "ui/CLoadStr.h"
#include "model/CgPoint.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;

namespace {

constexpr double kTol = 1e-6;
constexpr double kPi = std::numbers::pi;

struct Node {
    const wchar_t* id;
    int type;  // node type: 0 line, 1 short arc, 2 long arc, 3 arc through
};

struct Linework : ::testing::Test {
    ExchangeProject project{"Site", std::string(), 480, 640};
    CMainFrame* frame = nullptr;
    std::string before;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        project.app().OnProjectOpened(nullptr);
        frame = dynamic_cast<CMainFrame*>(project.app().m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        project.app().GetRawFile()->SetEnciphered(0);
        before = kvtest::read_bytes(project.dir / "Site.raw");
    }
    CFigures* Figures() { return project.app().GetFigures(); }
    std::string Added() { return kvtest::read_bytes(project.dir / "Site.raw").substr(before.size()); }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // (name, easting, northing): the store takes northing first.
    void Point(const wchar_t* name, double e, double n, double z = 10.0)
    {
        ASSERT_EQ(project.store_point(name, n, e, z), 1) << CString(name).ToUtf8();
    }
    FigInfo* Figure(std::initializer_list<Node> nodes)
    {
        FigInfo* figure = nullptr;
        for (const Node& n : nodes) {
            Pnt p;
            project.store()->FindPoint(n.id)->getPnt(&p);
            const int command = n.type == 0 ? 2332 : n.type == 3 ? 2334 : 2336;
            figure = Figures()->AddPoint(&p, command, nullptr, figure, 0, n.type == 2 ? 1 : 0);
        }
        return figure;
    }
    void NextId(const wchar_t* id) { project.app().GetSetupManager()->SetNextPointId(id); }
    // Node types and point names of a figure, in order.
    static std::vector<int> Types(const FigInfo* f)
    {
        std::vector<int> out;
        for (const SegmentPnt* n = f ? f->first : nullptr; n; n = n->next)
            out.push_back(n->type);
        return out;
    }
    static std::vector<CString> Names(const FigInfo* f)
    {
        std::vector<CString> out;
        for (const SegmentPnt* n = f ? f->first : nullptr; n; n = n->next)
            out.push_back(n->pnt.GetIdTxt());
        return out;
    }
    CgPoint* Stored(const wchar_t* name) { return project.store()->FindPoint(name); }
};

}  // namespace

// ------------------------------------------------------------------ offsets

struct Offsets : Linework {
    COffsetToolbar* bar = nullptr;
    void Open(FigInfo* figure)
    {
        Figures()->MakeActive(figure);
        frame->ShowOffsetToolbar(1, nullptr, 0, nullptr, 1);
        bar = frame->GetOffsetToolbar();
        ASSERT_NE(bar, nullptr);
        bar->SetObject(figure, nullptr);
    }
};

TEST_F(Offsets, PointsAtStationAndOffsetOnLinesAndArcs)
{
    Point(L"1", 1000, 1000);
    Point(L"2", 1000, 1100);
    Point(L"10", 1010, 2000);
    Point(L"C", 1000, 2000);
    Point(L"11", 1000, 2010);
    FigInfo* line = Figure({{L"1", 0}, {L"2", 0}});
    // A quarter circle of radius 10 turning left: the right side is outside.
    FigInfo* arc = Figure({{L"10", 0}, {L"C", 1}, {L"11", 0}});
    const double r45 = std::sqrt(0.5);
    struct Case {
        const char* what;
        FigInfo* figure;
        const wchar_t *station, *offset;
        int side;
        double e, n;
    };
    const Case cases[] = {
        {"line right", line, L"50", L"5", 1, 1005, 1050},
        {"line left", line, L"50", L"5", 0, 995, 1050},
        {"before the start", line, L"-10", L"5", 1, 1005, 990},
        {"past the end", line, L"120", L"2", 0, 998, 1120},
        {"arc outside", arc, L"7.853981634", L"2", 1, 1000 + 12 * r45, 2000 + 12 * r45},
        {"arc inside", arc, L"7.853981634", L"2", 0, 1000 + 8 * r45, 2000 + 8 * r45},
    };
    for (const Case& c : cases) {
        Open(c.figure);
        bar->SetMode(COffsetToolbar::ModePoint);
        bar->SetSide(c.side);
        bar->SetStationText(c.station);
        bar->SetOffsetText(c.offset);
        ASSERT_EQ(bar->IsResultReady(), 1) << c.what;
        EXPECT_NEAR(bar->GetResultPoint().easting, c.e, 1e-6) << c.what;
        EXPECT_NEAR(bar->GetResultPoint().northing, c.n, 1e-6) << c.what;
    }
    // No figure: nothing computed, all numbers 0.
    bar->SetObject(nullptr, nullptr);
    EXPECT_EQ(bar->IsResultReady(), 0);
    EXPECT_EQ(bar->GetOffset(), 0.0);
    EXPECT_EQ(bar->GetStation(), 0.0);
}

TEST_F(Offsets, StationAndOffsetOfAPointAndBackToASide)
{
    Point(L"1", 1000, 1000);
    Point(L"2", 1000, 1100);
    Point(L"5", 1003, 1040);
    Point(L"6", 997.5, 1040);
    FigInfo* line = Figure({{L"1", 0}, {L"2", 0}});
    Open(line);
    struct Case {
        const wchar_t* point;
        double station, offset;
        int side;  // after switching to mode 0
    };
    for (const Case c : {Case{L"5", 40, 3, 1}, Case{L"6", 40, -2.5, 0}}) {
        bar->SetMode(COffsetToolbar::ModeStationOffset);
        bar->SetPointText(c.point);
        ASSERT_EQ(bar->IsResultReady(), 1);
        EXPECT_NEAR(bar->GetStation(), c.station, kTol);
        EXPECT_NEAR(bar->GetOffset(), c.offset, kTol);
        EXPECT_NEAR(bar->GetFootPoint().easting, 1000, kTol);
        EXPECT_NEAR(bar->GetFootPoint().northing, 1040, kTol);
        bar->SetMode(COffsetToolbar::ModePoint);
        EXPECT_EQ(bar->GetSide(), c.side);
        EXPECT_NEAR(bar->GetOffset(), std::fabs(c.offset), kTol);
    }
    // Both sides is a mode 2 choice only.
    bar->SetSide(2);
    EXPECT_EQ(bar->GetSide(), 0);

    // The stored foot point gets its store-point record.
    bar->SetMode(COffsetToolbar::ModeStationOffset);
    bar->SetPointText(L"5");
    project.session().on<CDlgEditPnts>([](WindowDriver& e) {
        e.type(CDlgEditPnts::IDC_EP_ID, L"F1");
        e.click(IDOK);
    });
    bar->OnStore();
    ASSERT_NE(Stored(L"F1"), nullptr);
    EXPECT_EQ(Count(Added(), "SP,PNF1,"), 1) << Added();
}

// A station or offset that does not read, or a point the project does not
// hold, is refused in its field however it is left: told once, the text and
// the focus stay, no result is offered from it and Store stores nothing.
TEST_F(Offsets, RefusedEntriesStayInTheirFieldsAndStoreNothing)
{
    Point(L"1", 1000, 1000);
    Point(L"2", 1000, 1100);
    Point(L"5", 1003, 1040);
    FigInfo* line = Figure({{L"1", 0}, {L"2", 0}});
    Open(line);
    int editors = 0;
    bool corrected = false;
    project.session().on<CDlgEditPnts>([&](WindowDriver& e) {
        ++editors;
        if (corrected)
            e.type(CDlgEditPnts::IDC_EP_ID, L"F9");
        e.click(corrected ? IDOK : IDCANCEL);
    });
    using B = COffsetToolbar;
    const struct {
        int mode, field, other;
        const wchar_t* refused;
    } fields[] = {
        {B::ModePoint, B::IDC_OF_OFFSET, B::IDC_OF_STATION, L"5x"},
        {B::ModePoint, B::IDC_OF_STATION, B::IDC_OF_OFFSET, L"5O"},
        {B::ModePoint, B::IDC_OF_START, B::IDC_OF_STATION, L"1+OO"},
        {B::ModeStationOffset, B::IDC_OF_POINT, B::IDC_OF_START, L"NOPE"},
    };
    const size_t stored = project.store()->GetPointCount();
    for (const auto& f : fields) {
        bar->SetMode(f.mode);
        bar->SetSide(1);
        if (f.mode == B::ModePoint) {
            bar->SetStationText(L"50");
            bar->SetOffsetText(L"5");
        } else {
            bar->SetPointText(L"5");
        }
        frame->OnIdleUpdateCmdUI();
        project.session().pump();
        ASSERT_EQ(bar->IsResultReady(), 1);
        WindowDriver d = project.session().window(bar);
        const CString written = d.text(f.field);
        auto nothingTaken = [&] {
            EXPECT_EQ(editors, 0) << "Store offers nothing to store";
            EXPECT_EQ(project.store()->GetPointCount(), stored);
            EXPECT_EQ(bar->IsResultReady(), 0) << "no result from an entry refused";
        };
        kvtest::ExpectRefusedInBar(project.session(), d, f.field, f.refused, f.other, B::IDC_OF_STORE, nothingTaken);
        d.type(f.field, written);
        d.click(f.other);
    }
    // Corrected, the point at station 50, offset 5 right is the one stored.
    bar->SetMode(B::ModePoint);
    WindowDriver d = project.session().window(bar);
    d.type(B::IDC_OF_STATION, L"50");
    d.type(B::IDC_OF_OFFSET, L"5");
    corrected = true;
    d.click(B::IDC_OF_STORE);
    CgPoint* f9 = Stored(L"F9");
    ASSERT_NE(f9, nullptr);
    EXPECT_NEAR(f9->getEasting(), 1005, kTol);
    EXPECT_NEAR(f9->getNorthing(), 1050, kTol);
}

TEST_F(Offsets, ArcLimitIsToldOnce)
{
    // The first arc bulges to the right, so its centre lies on the left.
    Point(L"10", 1010, 2000);
    Point(L"C", 1000, 2000);
    Point(L"11", 1000, 2010);
    FigInfo* arc = Figure({{L"10", 0}, {L"C", 1}, {L"11", 0}});
    Open(arc);
    bar->SetMode(COffsetToolbar::ModeFigure);
    int told = 0;
    CString message;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        ++told;
        message = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    bar->SetSide(0);
    bar->SetOffsetText(L"10");
    EXPECT_EQ(bar->IsResultReady(), 0);
    bar->SetOffsetText(L"12");
    EXPECT_EQ(told, 1) << "told once until a side is chosen again";
    EXPECT_NE(message.Find(L"radius"), -1);
    bar->SetOffsetText(L"9.9");
    EXPECT_EQ(bar->IsResultReady(), 1);
    bar->SetSide(1);
    bar->SetOffsetText(L"50");
    EXPECT_EQ(bar->IsResultReady(), 1) << "away from the centre any offset goes";
    ASSERT_NE(bar->GetRightFigure(), nullptr);
    // The copy stays concentric: radius 60 about the same centre.
    const SegmentPnt* first = bar->GetRightFigure()->first;
    EXPECT_NEAR(first->pnt.easting, 1060, kTol);
    EXPECT_NEAR(first->next->pnt.easting, 1000, kTol);
    EXPECT_NEAR(first->next->next->pnt.northing, 2060, kTol);
}

TEST_F(Offsets, ClosedSquareBothWaysIsStoredAsTwoClosedFigures)
{
    Point(L"A", 1000, 1000);
    Point(L"B", 1000, 1010);
    Point(L"C", 1010, 1010);
    Point(L"D", 1010, 1000);
    FigInfo* square = Figure({{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"A", 0}});
    ASSERT_EQ(Types(square).size(), 5u);
    Open(square);
    bar->SetMode(COffsetToolbar::ModeFigure);
    bar->SetSide(2);
    bar->SetOffsetText(L"1");
    ASSERT_EQ(bar->IsResultReady(), 1);
    // Walking clockwise, the left copy lies outside and the right one inside.
    const double outer[5][2] = {{999, 999}, {999, 1011}, {1011, 1011}, {1011, 999}, {999, 999}};
    const double inner[5][2] = {{1001, 1001}, {1001, 1009}, {1009, 1009}, {1009, 1001}, {1001, 1001}};
    for (int side = 0; side < 2; ++side) {
        const FigInfo* f = side == 0 ? bar->GetLeftFigure() : bar->GetRightFigure();
        const auto& expected = side == 0 ? outer : inner;
        int i = 0;
        for (const SegmentPnt* n = f ? f->first : nullptr; n; n = n->next, ++i) {
            ASSERT_LT(i, 5);
            EXPECT_NEAR(n->pnt.easting, expected[i][0], kTol) << side << " node " << i;
            EXPECT_NEAR(n->pnt.northing, expected[i][1], kTol) << side << " node " << i;
        }
        EXPECT_EQ(i, 5);
    }
    NextId(L"500");
    const int figuresBefore = Figures()->GetFigureCount();
    bar->OnStore();
    // Read back from the figure table: two new figures, each closed on its
    // own first stored point.
    Figures()->DeleteAll();
    Figures()->LoadFigures();
    ASSERT_EQ(Figures()->GetFigureCount(), figuresBefore + 2);
    int closed = 0;
    for (FigInfo* f = Figures()->GetFirstFigure(); f; f = f->next) {
        const std::vector<CString> names = Names(f);
        if (names.front() == L"A")
            continue;
        ASSERT_EQ(names.size(), 5u);
        EXPECT_EQ(names.front(), names.back());
        CgPoint* corner = Stored(names.front());
        ASSERT_NE(corner, nullptr);
        Pnt p;
        corner->getPnt(&p);
        EXPECT_TRUE((std::fabs(p.easting - 999) < kTol && std::fabs(p.northing - 999) < kTol) ||
                    (std::fabs(p.easting - 1001) < kTol && std::fabs(p.northing - 1001) < kTol));
        ++closed;
    }
    EXPECT_EQ(closed, 2);
    EXPECT_NE(Stored(L"500"), nullptr);
    EXPECT_NE(Stored(L"507"), nullptr);
    EXPECT_EQ(Stored(L"508"), nullptr) << "eight corners, no point for a closing node";
}

TEST_F(Offsets, CornersOfLinesAndArcs)
{
    // A line east, then a quarter arc of radius 10 turning left, then a line
    // north: offset 2 to the right (outside the bend) the arc grows to 12.
    Point(L"1", 0, 0);
    Point(L"2", 100, 0);
    Point(L"C", 100, 10);
    Point(L"3", 110, 10);
    Point(L"4", 110, 50);
    FigInfo* f = Figure({{L"1", 0}, {L"2", 0}, {L"C", 1}, {L"3", 0}, {L"4", 0}});
    Open(f);
    bar->SetMode(COffsetToolbar::ModeFigure);
    bar->SetSide(1);
    bar->SetOffsetText(L"2");
    ASSERT_EQ(bar->IsResultReady(), 1);
    const double expected[5][2] = {{0, -2}, {100, -2}, {100, 10}, {112, 10}, {112, 50}};
    int i = 0;
    for (const SegmentPnt* n = bar->GetRightFigure()->first; n; n = n->next, ++i) {
        EXPECT_NEAR(n->pnt.easting, expected[i][0], kTol) << i;
        EXPECT_NEAR(n->pnt.northing, expected[i][1], kTol) << i;
    }
    EXPECT_EQ(i, 5);
}

// ------------------------------------------------------------------ partition

struct Partition : Linework {
    CLinePartitionToolbar* Open(SegmentPnt* node)
    {
        frame->ShowLinePartitionToolbar(1, node);
        return dynamic_cast<CLinePartitionToolbar*>(frame->GetWorkerToolbar());
    }
};

TEST_F(Partition, DivisionDistances)
{
    Point(L"1", 2000, 2000);
    Point(L"2", 2010, 2000);
    FigInfo* line = Figure({{L"1", 0}, {L"2", 0}});
    CLinePartitionToolbar* bar = Open(line->first);
    ASSERT_NE(bar, nullptr);
    struct Case {
        int method;
        const wchar_t* value;
        std::vector<double> distances;
    };
    const Case cases[] = {
        {CLinePartitionToolbar::MethodCount, L"4", {2.5, 5.0, 7.5}},
        {CLinePartitionToolbar::MethodCount, L"3", {10.0 / 3, 20.0 / 3}},
        // A count is read whole: "3.7" or "1,5" parts is no 3 or 15.
        {CLinePartitionToolbar::MethodCount, L"3.7", {}},
        {CLinePartitionToolbar::MethodCount, L"1,5", {}},
        {CLinePartitionToolbar::MethodCount, L"4x", {}},
        {CLinePartitionToolbar::MethodCount, L"1", {}},
        {CLinePartitionToolbar::MethodCount, L"0", {}},
        {CLinePartitionToolbar::MethodInterval, L"3", {3, 6, 9}},
        {CLinePartitionToolbar::MethodInterval, L"10", {}},
        {CLinePartitionToolbar::MethodInterval, L"2.5", {2.5, 5, 7.5}},
    };
    for (const Case& c : cases) {
        bar->ChooseMethod(c.method);
        EXPECT_EQ(bar->GetValue(), 2.0) << "a new method starts at 2";
        bar->SetValueText(c.value, 1);
        const std::vector<double> got = bar->DivisionDistances();
        ASSERT_EQ(got.size(), c.distances.size()) << CString(c.value).ToUtf8();
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.distances[i], 1e-9);
        EXPECT_EQ(bar->IsPreviewValid(), c.distances.empty() ? 0 : 1);
    }
    bar->SetValueText(L"0", 1);
    EXPECT_TRUE(bar->GetValueText().IsEmpty()) << "a value of 0 shows an empty field";
    // The angle is offered for arcs only.
    bar->ChooseMethod(CLinePartitionToolbar::MethodAngle);
    EXPECT_NE(bar->GetMethod(), CLinePartitionToolbar::MethodAngle);
}

// An interval that does not read is refused in its field: told once, the
// text and the focus stay, and nothing is divided or stored by it.
TEST_F(Partition, AnIntervalThatDoesNotReadStaysInItsField)
{
    Point(L"1", 2000, 2000);
    Point(L"2", 2010, 2000);
    FigInfo* line = Figure({{L"1", 0}, {L"2", 0}});
    CLinePartitionToolbar* bar = Open(line->first);
    ASSERT_NE(bar, nullptr);
    bar->ChooseMethod(CLinePartitionToolbar::MethodInterval);
    bar->SetValueText(L"2.5", 1);
    frame->OnIdleUpdateCmdUI();
    project.session().pump();
    WindowDriver d = project.session().window(bar);
    ASSERT_TRUE(d.is_enabled(CLinePartitionToolbar::IDC_LP_STORE));
    d.type(CLinePartitionToolbar::IDC_LP_VALUE, L"2,5m");
    project.session().on_message_box(IDOK);
    d.click(CLinePartitionToolbar::IDC_LP_STORE);
    project.session().pump();
    EXPECT_EQ(project.session().message_boxes().size(), 1u) << "told once";
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_EQ(d.focus_id(), CLinePartitionToolbar::IDC_LP_VALUE);
    EXPECT_EQ(d.text(CLinePartitionToolbar::IDC_LP_VALUE), CString(L"2,5m"));
    EXPECT_EQ(bar->IsPreviewValid(), 0);
    EXPECT_EQ(Stored(L"100"), nullptr) << "nothing stored";
    // Close leaves without a word, whatever the field holds.
    d.click(CLinePartitionToolbar::IDC_LP_CLOSE);
    project.session().pump();
    EXPECT_EQ(project.session().message_boxes().size(), 1u);
}

// The baseline bar refuses what it cannot read, a station in letters or a
// point the project does not hold, by a tap on another field or on Store:
// told once, the text and the focus stay, and no point is stored from it.
TEST_F(Linework, BaselineEntriesThatDoNotReadStayInTheirFields)
{
    Point(L"1", 0, 0);
    Point(L"2", 0, 100);
    frame->ShowBaselineToolbar(1);
    frame->OnIdleUpdateCmdUI();
    project.session().idle();
    auto* bar = dynamic_cast<CBaselineToolbar*>(frame->GetBar(CMainFrame::BarBaseline));
    ASSERT_NE(bar, nullptr);
    WindowDriver d = project.session().window(bar);
    d.type(CBaselineToolbar::IDC_BL_FIRST, L"1");
    d.type(CBaselineToolbar::IDC_BL_SECOND, L"2");
    d.type(CBaselineToolbar::IDC_BL_STATION, L"10");
    d.type(CBaselineToolbar::IDC_BL_OFFSET, L"5");
    d.click(CBaselineToolbar::IDC_BL_STATION);
    frame->OnIdleUpdateCmdUI();
    project.session().pump();
    ASSERT_EQ(bar->IsStoreEnabled(), 1);
    const struct {
        int field, other;
        const wchar_t* refused;
    } fields[] = {
        {CBaselineToolbar::IDC_BL_STATION, CBaselineToolbar::IDC_BL_OFFSET, L"1O"},
        {CBaselineToolbar::IDC_BL_SECOND, CBaselineToolbar::IDC_BL_STATION, L"NOPE"},
    };
    const size_t stored = project.store()->GetPointCount();
    for (const auto& f : fields) {
        const CString written = d.text(f.field);
        for (bool store : {false, true}) {
            SCOPED_TRACE(CString(f.refused).ToUtf8() + (store ? " then Store" : " then another field"));
            kvtest::ExpectRefused(project.session(), d, f.field, f.refused, [&] {
                d.click(store ? CBaselineToolbar::IDC_BL_STORE : f.other);
            });
            EXPECT_EQ(project.store()->GetPointCount(), stored) << "nothing stored";
        }
        d.type(f.field, written);
        d.click(f.other);
    }
    d.click(CBaselineToolbar::IDC_BL_CLOSE);
    project.session().pump();
}

TEST_F(Partition, LineByCountIsStoredIntoTheFigure)
{
    Point(L"1", 2000, 2000);
    Point(L"2", 2010, 2000);
    FigInfo* line = Figure({{L"1", 0}, {L"2", 0}});
    CLinePartitionToolbar* bar = Open(line->first);
    ASSERT_NE(bar, nullptr);
    bar->ChooseMethod(CLinePartitionToolbar::MethodCount);
    bar->SetValueText(L"4", 1);
    NextId(L"100");
    ASSERT_EQ(bar->OnPartition(), 1);
    Figures()->DeleteAll();
    Figures()->LoadFigures();
    FigInfo* f = Figures()->GetFirstFigure();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Figures()->GetFigureCount(), 1);
    EXPECT_EQ(Names(f), (std::vector<CString>{L"1", L"100", L"101", L"102", L"2"}));
    const double east[] = {2002.5, 2005, 2007.5};
    for (int i = 0; i < 3; ++i) {
        CString name;
        name.Format(L"%d", 100 + i);
        Pnt p;
        ASSERT_NE(Stored(name), nullptr);
        Stored(name)->getPnt(&p);
        EXPECT_NEAR(p.easting, east[i], kTol);
        EXPECT_NEAR(p.northing, 2000, kTol);
    }
}

TEST_F(Partition, APointThatCannotBeStoredLeavesTheFigureAsItWas)
{
    Point(L"1", 2000, 2000);
    Point(L"2", 2010, 2000);
    FigInfo* line = Figure({{L"1", 0}, {L"2", 0}});
    CLinePartitionToolbar* bar = Open(line->first);
    ASSERT_NE(bar, nullptr);
    bar->ChooseMethod(CLinePartitionToolbar::MethodCount);
    bar->SetValueText(L"4", 1);
    // The next identifier is taken behind the tool's back.
    NextId(L"100");
    Point(L"100", 0, 0);
    CString told;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    EXPECT_EQ(bar->OnPartition(), 0);
    EXPECT_NE(told.Find(L"100 cannot be stored"), -1) << told.ToUtf8();
    EXPECT_EQ(Stored(L"101"), nullptr);
    Figures()->DeleteAll();
    Figures()->LoadFigures();
    ASSERT_EQ(Figures()->GetFigureCount(), 1);
    EXPECT_EQ(Names(Figures()->GetFirstFigure()), (std::vector<CString>{L"1", L"2"}));
}

TEST_F(Partition, ArcPiecesKeepTheCentreAndTheirOwnSweep)
{
    // A quarter circle by 30 degrees, and a three-quarter circle (the long
    // way) by 100 degrees: every piece is under a half circle.
    struct Case {
        const char* what;
        double endE, endN;
        int type;
        const wchar_t* angle;
        std::vector<double> sweeps;  // degrees from the start, of the points
    };
    const Case cases[] = {
        {"quarter by 30", 3000, 3010, 1, L"30", {30, 60}},
        {"three quarters by 100", 3000, 2990, 2, L"100", {100, 200}},
    };
    int k = 0;
    for (const Case& c : cases) {
        CString s, cc, e;
        s.Format(L"S%d", k);
        cc.Format(L"C%d", k);
        e.Format(L"E%d", k);
        ++k;
        Point(s, 3010, 3000);
        Point(cc, 3000, 3000);
        Point(e, c.endE, c.endN);
        FigInfo* arc = Figure({{s, 0}, {cc, c.type}, {e, 0}});
        CLinePartitionToolbar* bar = Open(arc->first);
        ASSERT_NE(bar, nullptr);
        bar->ChooseMethod(CLinePartitionToolbar::MethodAngle);
        ASSERT_EQ(bar->GetMethod(), CLinePartitionToolbar::MethodAngle) << c.what;
        bar->SetValueText(c.angle, 1);
        CString first;
        first.Format(L"%d", 200 + 10 * k);
        NextId(first);
        ASSERT_EQ(bar->OnPartition(), 1) << c.what;
        FigInfo* f = nullptr;
        for (FigInfo* g = Figures()->GetFirstFigure(); g; g = g->next)
            if (g->first && g->first->pnt.GetIdTxt() == s)
                f = g;
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_EQ(Types(f), (std::vector<int>{0, 1, 0, 1, 0, 1, 0})) << c.what;
        int i = 0;
        for (const SegmentPnt* n = f->first; n; n = n->next) {
            if (n->type == 1) {
                EXPECT_EQ(n->pnt.GetIdTxt(), cc) << c.what;
            }
            if (n->type == 0 && n != f->first && n->next) {
                // Turning left from east of the centre: azimuth 90 - sweep.
                const double a = (90.0 - c.sweeps[static_cast<size_t>(i++)]) * kPi / 180;
                EXPECT_NEAR(n->pnt.easting, 3000 + 10 * std::sin(a), 1e-6) << c.what;
                EXPECT_NEAR(n->pnt.northing, 3000 + 10 * std::cos(a), 1e-6) << c.what;
            }
        }
        EXPECT_EQ(i, 2) << c.what;
    }
}

// ------------------------------------------------------------------ draw

struct Draw : Linework {
    CDrawToolbar* bar = nullptr;
    void Open(const wchar_t* start)
    {
        Pnt p;
        project.store()->FindPoint(start)->getPnt(&p);
        frame->ShowDrawToolbar(1, &p, nullptr);
        bar = dynamic_cast<CDrawToolbar*>(frame->GetWorkerToolbar());
        ASSERT_NE(bar, nullptr);
    }
};

TEST_F(Draw, FirstShowingIsJoinMode)
{
    Point(L"100", 5000, 5000);
    Open(L"100");
    EXPECT_EQ(bar->GetMode(), CDrawToolbar::ModeJoin);
    EXPECT_EQ(bar->GetStepAngle(), 90.0);
    EXPECT_EQ(bar->GetArcValue(), 90.0);
    EXPECT_EQ(bar->GetRadius(), 0.0);
    EXPECT_EQ(bar->GetDistance(), 0.0);
    EXPECT_EQ(bar->GetRotation(), 0);
    // Turning: 10 left by 30 is 340; 350 right by 45 is 35.
    bar->SetValueText(CDrawToolbar::IDC_DR_DIRECTION, L"10");
    bar->SetStepAngle(30);
    bar->Turn(0);
    EXPECT_NEAR(bar->GetDirection(), 340, 1e-9);
    bar->SetValueText(CDrawToolbar::IDC_DR_DIRECTION, L"350");
    bar->SetStepAngle(45);
    bar->Turn(1);
    EXPECT_NEAR(bar->GetDirection(), 35, 1e-9);
    bar->SetArcQuantity(CDrawToolbar::QuantityChord);
    EXPECT_EQ(bar->GetArcValue(), 0.0);
    bar->SetArcQuantity(CDrawToolbar::QuantityDelta);
    EXPECT_EQ(bar->GetArcValue(), 90.0);
    // A negative distance is refused with a message; a rounding one is not.
    int told = 0;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        ++told;
        p.click(IDCANCEL);
    });
    bar->SetValueText(CDrawToolbar::IDC_DR_DISTANCE, L"-5");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(bar->GetDistance(), 0.0);
    bar->SetValueText(CDrawToolbar::IDC_DR_DISTANCE, L"-0.0005");
    EXPECT_EQ(told, 1);
    EXPECT_NEAR(bar->GetDistance(), -0.0005, 1e-12);
}

// A step angle typed that does not read is refused with a word where it was
// typed; the turn buttons turn nothing while it is there, and the step is
// never 0. Corrected, they turn by the value typed.
TEST_F(Draw, ARefusedStepAngleTurnsNothing)
{
    Point(L"100", 5000, 5000);
    Open(L"100");
    bar->SetMode(CDrawToolbar::ModeLine);
    bar->SetValueText(CDrawToolbar::IDC_DR_DIRECTION, L"10");
    project.session().idle();
    WindowDriver d(project.session(), bar->m_hWnd);
    for (const wchar_t* typed : {L"30,5", L"3O", L"30 deg"}) {
        SCOPED_TRACE(CString(typed).ToUtf8());
        int told = 0;
        auto answer = [&](const kv::msgbox::Request&) {
            ++told;
            return IDOK;
        };
        // Each tap on a turn button tells it again.
        project.session().on_message_box(answer);
        d.type(CDrawToolbar::IDC_DR_STEP, typed);
        d.click(CDrawToolbar::IDC_DR_TURN_LEFT);
        project.session().on_message_box(answer);
        d.click(CDrawToolbar::IDC_DR_TURN_RIGHT);
        EXPECT_EQ(told, 2);
        EXPECT_EQ(project.session().pending_handlers(), 0u);
        EXPECT_EQ(bar->GetStepAngle(), 90.0);
        EXPECT_NEAR(bar->GetDirection(), 10, 1e-9);
        EXPECT_EQ(d.text(CDrawToolbar::IDC_DR_STEP), CString(typed));
    }
    d.type(CDrawToolbar::IDC_DR_STEP, L"30");
    d.click(CDrawToolbar::IDC_DR_TURN_LEFT);
    EXPECT_EQ(bar->GetStepAngle(), 30.0);
    EXPECT_NEAR(bar->GetDirection(), 340, 1e-9);
}

// Opened from the menu the bar asks for the start point, and keeps asking
// while the surveyor fits or zooms the map to find it: the focus leaving the
// start field for a map button takes nothing from the request.
TEST_F(Draw, TheStartPointIsAskedForAcrossAFit)
{
    Point(L"1", 5000, 5000);
    Point(L"2", 5100, 5050);
    frame->ShowDrawToolbar(1, nullptr, nullptr);
    bar = dynamic_cast<CDrawToolbar*>(frame->GetWorkerToolbar());
    ASSERT_NE(bar, nullptr);
    project.session().pump();
    NDCView* map = project.app().GetNDCView();
    ASSERT_NE(map, nullptr);
    bar->GetDlgItem(CDrawToolbar::IDC_DR_START)->SetFocus();
    const CString ask = CString(CLoadStr(32014));
    EXPECT_EQ(map->GetHudMessage(), ask);
    // The map's Fit: its button takes the focus, then the map is fitted.
    auto* view = dynamic_cast<CKestrovaView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->SetFocus();
    view->FitToExtents();
    project.session().pump();
    EXPECT_EQ(map->GetHudMessage(), ask);
    EXPECT_EQ(frame->GetPickRequester(), static_cast<Object*>(bar)) << "a tap still takes the start point";
}

// Opened again with the start kept from before, the bar asks for the next
// point as it does when given a start: the map says what to tap and hands
// its taps to the bar, whether it was closed by its button (the focus left
// for it) or by Escape (the focus stayed in the hidden field).
TEST_F(Draw, OpenedAgainWithItsStartTheBarTakesTheNextPointsTap)
{
    Point(L"1", 5000, 5000);
    Point(L"2", 5100, 5050);
    Point(L"3", 5200, 5000);
    NDCView* map = project.app().GetNDCView();
    ASSERT_NE(map, nullptr);
    auto open = [&] {
        frame->ShowDrawToolbar(1, nullptr, nullptr);
        bar = dynamic_cast<CDrawToolbar*>(frame->GetWorkerToolbar());
        ASSERT_NE(bar, nullptr);
        project.session().idle();
    };
    auto pick = [&](const wchar_t* name) {
        CgPoint* point = project.store()->FindPoint(name);
        ASSERT_NE(point, nullptr);
        bar->InputCallback(kMapPickCode, static_cast<Object*>(point), 0, 0);
        project.session().pump();
    };
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(pick(L"1"));
    ASSERT_EQ(project.session().window(bar).text(CDrawToolbar::IDC_DR_START), CString(L"1"));
    const struct {
        const char* how;
        bool escape;
        const wchar_t* next;
    } closings[] = {{"closed by its button", false, L"2"}, {"closed by Escape", true, L"3"}};
    CString start = L"1";
    for (const auto& c : closings) {
        SCOPED_TRACE(c.how);
        WindowDriver d = project.session().window(bar);
        if (c.escape) {
            ASSERT_EQ(d.focus_id(), CDrawToolbar::IDC_DR_NEXT);
            d.press(VK_ESCAPE);
        } else {
            d.click(CDrawToolbar::IDC_DR_CLOSE);
        }
        project.session().idle();
        ASSERT_NE(frame->GetUIMode(), 16) << "closed";
        map->SetHudMessage(CString(), 0);
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_EQ(project.session().window(bar).text(CDrawToolbar::IDC_DR_START).ToUtf8(), start.ToUtf8()) << "the start is kept";
        EXPECT_EQ(::GetFocus(), bar->GetDlgItem(CDrawToolbar::IDC_DR_NEXT)->m_hWnd);
        EXPECT_EQ(map->GetHudMessage().ToUtf8(), CString(CLoadStr(32018)).ToUtf8());
        EXPECT_EQ(frame->GetPickRequester(), static_cast<Object*>(bar));
        ASSERT_NO_FATAL_FAILURE(pick(c.next));
        // Joined: the tapped point is the start of the next segment.
        EXPECT_EQ(bar->GetStartId().ToUtf8(), CString(c.next).ToUtf8()) << "the tap reached the bar";
        start = c.next;
    }
}

TEST_F(Draw, ActivationWithAFigureContinuesIt)
{
    Point(L"1", 0, 0);
    Point(L"2", 10, 10);
    FigInfo* f = Figure({{L"1", 0}, {L"2", 0}});
    Open(L"1");
    bar->Init(nullptr, f);
    EXPECT_EQ(bar->GetStartId(), CString(L"2"));
    EXPECT_NEAR(bar->GetDirection(), 45, 1e-9);
    EXPECT_EQ(bar->GetCurrentFigure(), f);
    // A line stored now extends that figure straight on.
    bar->SetMode(CDrawToolbar::ModeLine);
    bar->SetValueText(CDrawToolbar::IDC_DR_DISTANCE, L"5");
    NextId(L"50");
    bar->OnStore();
    EXPECT_EQ(Names(f), (std::vector<CString>{L"1", L"2", L"50"}));
    Pnt p;
    Stored(L"50")->getPnt(&p);
    EXPECT_NEAR(p.easting, 10 + 5 * std::sqrt(0.5), kTol);
    EXPECT_NEAR(p.northing, 10 + 5 * std::sqrt(0.5), kTol);
    // Another start point ends the figure: the next segment starts a new one.
    bar->SetStartText(L"1");
    EXPECT_EQ(bar->GetCurrentFigure(), nullptr);
}

// A direction typed in the job's reference draws along the grid azimuth it
// means, and the field shows the direction the bar goes on in (a figure's
// last course) as the job shows directions.
TEST_F(Draw, DirectionsAreTheJobsDirections)
{
    const struct {
        const char* what;
        int reference;
        int unit;
        const wchar_t* typed;
        double grid;
        const wchar_t* next;
    } cases[] = {
        {"north azimuths", 0, UNIT_DEG_DECIMAL, L"30", 30.0, L"201"},
        {"south azimuths", 1, UNIT_DEG_DECIMAL, L"30", 210.0, L"202"},
        {"south azimuths in gon", 1, UNIT_GON, L"100", 270.0, L"203"},
        {"bearings", 2, UNIT_DEG_DECIMAL, L"430", 330.0, L"204"},
    };
    Point(L"100", 5000, 5000, 12.5);
    Point(L"1", 0, 0);
    Point(L"2", 10, 10);
    CSurveyUtility* u = project.app().GetSurveyUtility();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        u->SetDirection(0, c.reference);
        u->SetAngleUnit(0, c.unit);
        Open(L"100");
        bar->SetMode(CDrawToolbar::ModeLine);
        bar->SetValueText(CDrawToolbar::IDC_DR_DIRECTION, c.typed);
        EXPECT_NEAR(bar->GetDirection(), c.grid, 1e-9);
        bar->SetValueText(CDrawToolbar::IDC_DR_DISTANCE, L"10");
        NextId(c.next);
        bar->OnStore();
        Pnt p;
        ASSERT_NE(Stored(c.next), nullptr);
        Stored(c.next)->getPnt(&p);
        EXPECT_NEAR(p.easting, 5000.0 + 10.0 * std::sin(c.grid * M_PI / 180.0), kTol);
        EXPECT_NEAR(p.northing, 5000.0 + 10.0 * std::cos(c.grid * M_PI / 180.0), kTol);

        // Going on from a figure that runs at grid 45.
        FigInfo* f = Figure({{L"1", 0}, {L"2", 0}});
        bar->Init(nullptr, f);
        EXPECT_NEAR(bar->GetDirection(), 45.0, 1e-9);
        CString shown;
        u->FormatAngle(shown, c.reference == 1 ? 225.0 : 45.0, 1, 0, 0, -1);
        EXPECT_EQ(project.session().window(bar).text(CDrawToolbar::IDC_DR_DIRECTION), shown);
        frame->ShowDrawToolbar(0, nullptr, nullptr);
    }
}

// A distance that does not read, a negative one, or a start that is no
// point of the project is refused in its field, by a tap on another field or
// on Store: told once, the text and the focus stay, and nothing is drawn or
// stored by it.
TEST_F(Draw, RefusedEntriesStayInTheirFieldsAndStoreNothing)
{
    Point(L"100", 5000, 5000, 12.5);
    Open(L"100");
    bar->SetMode(CDrawToolbar::ModeLine);
    bar->SetValueText(CDrawToolbar::IDC_DR_DIRECTION, L"90");
    bar->SetValueText(CDrawToolbar::IDC_DR_DISTANCE, L"10");
    NextId(L"101");
    frame->OnIdleUpdateCmdUI();
    project.session().pump();
    WindowDriver d = project.session().window(bar);
    const struct {
        int field, other;
        const wchar_t* refused;
    } fields[] = {
        {CDrawToolbar::IDC_DR_DISTANCE, CDrawToolbar::IDC_DR_DIRECTION, L"1O"},
        {CDrawToolbar::IDC_DR_DISTANCE, CDrawToolbar::IDC_DR_DIRECTION, L"-5"},
        {CDrawToolbar::IDC_DR_START, CDrawToolbar::IDC_DR_DISTANCE, L"NOPE"},
    };
    for (const auto& f : fields) {
        const CString written = d.text(f.field);
        for (bool store : {false, true}) {
            SCOPED_TRACE(CString(f.refused).ToUtf8() + (store ? " then Store" : " then another field"));
            kvtest::ExpectRefused(project.session(), d, f.field, f.refused, [&] {
                d.click(store ? CDrawToolbar::IDC_DR_STORE : f.other);
            });
            EXPECT_EQ(Stored(L"101"), nullptr) << "nothing stored";
        }
        d.type(f.field, written);
        d.click(f.other);
    }
    // Corrected, the line is stored as typed.
    EXPECT_NEAR(bar->GetDistance(), 10.0, 1e-12);
    bar->OnStore();
    ASSERT_NE(Stored(L"101"), nullptr);
    Pnt p;
    Stored(L"101")->getPnt(&p);
    EXPECT_NEAR(p.easting, 5010, kTol);
    d.click(CDrawToolbar::IDC_DR_CLOSE);
}

TEST_F(Draw, LineStoresPointObservationAndLinework)
{
    Point(L"100", 5000, 5000, 12.5);
    Open(L"100");
    bar->SetMode(CDrawToolbar::ModeLine);
    bar->SetValueText(CDrawToolbar::IDC_DR_DIRECTION, L"90");
    bar->SetValueText(CDrawToolbar::IDC_DR_DISTANCE, L"10");
    ASSERT_EQ(bar->IsPreviewValid(), 1);
    NextId(L"101");
    bar->OnStore();
    CgPoint* stored = Stored(L"101");
    ASSERT_NE(stored, nullptr);
    Pnt p;
    stored->getPnt(&p);
    EXPECT_NEAR(p.easting, 5010, kTol);
    EXPECT_NEAR(p.northing, 5000, kTol);
    EXPECT_NEAR(p.elevation, 12.5, kTol);
    const std::string added = Added();
    EXPECT_EQ(Count(added, "OB,"), 1) << added;
    EXPECT_NE(added.find("OB,OP100,FP101,"), std::string::npos) << added;
    EXPECT_NE(added.find("SD10.0000"), std::string::npos) << added;
    EXPECT_EQ(bar->GetStartId(), CString(L"101"));
    EXPECT_NEAR(bar->GetDirection(), 90, 1e-9);
    ASSERT_NE(bar->GetCurrentFigure(), nullptr);
    EXPECT_EQ(Names(bar->GetCurrentFigure()), (std::vector<CString>{L"100", L"101"}));

    // Undo takes the point back with its delete record.
    bar->OnUndo();
    EXPECT_EQ(Stored(L"101"), nullptr);
    EXPECT_EQ(Count(Added(), "DP,PN101"), 1) << Added();
    EXPECT_EQ(bar->GetStartId(), CString(L"100"));
    EXPECT_EQ(bar->GetCurrentFigure(), nullptr) << "undo to the first segment removes the figure";
}

TEST_F(Draw, ArcsGetTheirNodeTypes)
{
    struct Case {
        const char* what;
        const wchar_t* delta;
        int rotation;
        int type;
        double endE, endN;
    };
    // From 100 heading east, radius 10.
    const Case cases[] = {
        {"90 clockwise", L"90", 0, 1, 5010, 4990},
        {"180 clockwise", L"180", 0, 1, 5000, 4980},
        {"270 clockwise", L"270", 0, 2, 4990, 4990},
        {"180 counter-clockwise", L"180", 1, 2, 5000, 5020},
    };
    Point(L"100", 5000, 5000);
    int id = 200;
    for (const Case& c : cases) {
        Open(L"100");
        bar->SetMode(CDrawToolbar::ModeArc);
        bar->SetRotation(c.rotation);
        bar->SetValueText(CDrawToolbar::IDC_DR_ARC_DIRECTION, L"90");
        bar->SetValueText(CDrawToolbar::IDC_DR_RADIUS, L"10");
        bar->SetValueText(CDrawToolbar::IDC_DR_ARC_VALUE, c.delta);
        ASSERT_EQ(bar->IsPreviewValid(), 1) << c.what;
        EXPECT_NEAR(bar->GetEndPoint().easting, c.endE, 1e-6) << c.what;
        EXPECT_NEAR(bar->GetEndPoint().northing, c.endN, 1e-6) << c.what;
        CString next;
        next.Format(L"%d", id);
        NextId(next);
        bar->OnStore();
        FigInfo* f = bar->GetCurrentFigure();
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_EQ(Types(f), (std::vector<int>{0, c.type, 0})) << c.what;
        // The centre is stored first, then the end point.
        EXPECT_EQ(Names(f)[1], next) << c.what;
        id += 10;
        bar->OnUndo();
    }
    // The next direction is the arc's end tangent: heading south after 90
    // clockwise from east.
    Open(L"100");
    bar->SetMode(CDrawToolbar::ModeArc);
    bar->SetRotation(0);
    bar->SetValueText(CDrawToolbar::IDC_DR_ARC_DIRECTION, L"90");
    bar->SetValueText(CDrawToolbar::IDC_DR_RADIUS, L"10");
    bar->SetValueText(CDrawToolbar::IDC_DR_ARC_VALUE, L"90");
    NextId(L"300");
    bar->OnStore();
    EXPECT_NEAR(bar->GetDirection(), 180, 1e-9);
    EXPECT_EQ(bar->GetStartId(), CString(L"301"));
    // The arc's end point carries the start point's texts, as a line's does.
    bar->OnUndo();
    EXPECT_EQ(Stored(L"300"), nullptr) << "undo of an arc deletes the centre too";
    EXPECT_EQ(Count(Added(), "DP,PN300"), 1);
}

TEST_F(Draw, APointWithinAMillimetreIsReused)
{
    Point(L"100", 5000, 5000);
    Point(L"7", 5010.0005, 5000);
    Open(L"100");
    bar->SetMode(CDrawToolbar::ModeLineOnly);
    bar->SetValueText(CDrawToolbar::IDC_DR_DIRECTION, L"90");
    bar->SetValueText(CDrawToolbar::IDC_DR_DISTANCE, L"10");
    NextId(L"400");
    CString asked;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDOK);
    });
    bar->OnStore();
    EXPECT_NE(asked.Find(L"stored point"), -1) << asked.ToUtf8();
    EXPECT_EQ(Stored(L"400"), nullptr) << "no new point";
    EXPECT_EQ(bar->GetStartId(), CString(L"7"));
    // Mode 2 keeps no figure, so the reused point starts a new one.
    ASSERT_NE(bar->GetCurrentFigure(), nullptr);
    EXPECT_EQ(Names(bar->GetCurrentFigure()), (std::vector<CString>{L"100", L"7"}));
    bar->OnUndo();
    EXPECT_NE(Stored(L"7"), nullptr) << "undo deletes no reused point";
    EXPECT_EQ(Count(Added(), "DP,"), 0);
}

TEST_F(Draw, JoinAndUndoOfJoin)
{
    Point(L"A", 0, 0);
    Point(L"B", 10, 10);
    Point(L"C", 10, 0);
    Open(L"A");
    bar->SetJoinType(1);
    bar->SetThirdText(L"C");
    bar->SetNextText(L"B");
    FigInfo* f = bar->GetCurrentFigure();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Names(f), (std::vector<CString>{L"A", L"C", L"B"}));
    // Clockwise from A to B about C is the short way (90 degrees).
    EXPECT_EQ(Types(f), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(bar->GetStartId(), CString(L"B"));
    bar->OnUndo();
    EXPECT_NE(Stored(L"B"), nullptr) << "undo of a join removes only linework";
    EXPECT_EQ(Count(Added(), "DP,"), 0);
}

TEST_F(Draw, StoreThroughTheDialogCancelledAtTheEndKeepsNothing)
{
    Point(L"100", 5000, 5000);
    Open(L"100");
    bar->SetMode(CDrawToolbar::ModeArc);
    bar->SetValueText(CDrawToolbar::IDC_DR_ARC_DIRECTION, L"90");
    bar->SetValueText(CDrawToolbar::IDC_DR_RADIUS, L"10");
    bar->SetValueText(CDrawToolbar::IDC_DR_ARC_VALUE, L"90");
    project.session().on<CDlgEditPnts>([](WindowDriver& e) {
        e.type(CDlgEditPnts::IDC_EP_ID, L"CEN");
        e.click(IDOK);
    });
    project.session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDCANCEL); });
    bar->OnStoreEdit();
    EXPECT_EQ(Stored(L"CEN"), nullptr) << "the centre stored for it is removed";
    EXPECT_EQ(Count(Added(), "DP,PNCEN"), 1) << Added();
    EXPECT_EQ(bar->GetUndoCount(), 0u);
    EXPECT_EQ(bar->GetStartId(), CString(L"100"));
}

TEST_F(Draw, LaserReadingStoresALine)
{
    Point(L"100", 5000, 5000);
    Open(L"100");
    bar->SetMode(CDrawToolbar::ModeLine);
    bar->SetValueText(CDrawToolbar::IDC_DR_DIRECTION, L"0");
    T2* t2 = project.app().GetT2();
    ASSERT_NE(t2, nullptr);
    t2->SetRanvexPost(bar);
    NextId(L"600");
    RanvexReading reading;
    reading.distance = 4.0;
    t2->SetRanvexReading(reading, 0);
    project.session().pump();
    t2->SetRanvexPost(nullptr);
    CgPoint* stored = Stored(L"600");
    ASSERT_NE(stored, nullptr);
    Pnt p;
    stored->getPnt(&p);
    EXPECT_NEAR(p.northing, 5004, kTol);
    EXPECT_EQ(Count(Added(), "OB,"), 1);
}

// ------------------------------------------------------------------ point tool

struct PointToolBar : Linework {
    CPointTool* bar = nullptr;
    void Open(const wchar_t* name)
    {
        bar = frame->ShowPointTool(1, Stored(name));
        ASSERT_NE(bar, nullptr);
    }
};

TEST_F(PointToolBar, SteppingAndAnIdentifierThatNamesNothing)
{
    Point(L"1", 0, 0);
    Point(L"2", 10, 0);
    Point(L"3", 20, 0);
    Open(L"1");
    EXPECT_EQ(bar->IsValid(), 1);
    bar->OnNext();
    EXPECT_EQ(bar->GetIdText(), CString(L"2"));
    bar->OnNext();
    EXPECT_EQ(bar->GetIdText(), CString(L"3"));
    bar->OnPrevious();
    EXPECT_EQ(bar->GetIdText(), CString(L"2"));
    // An identifier that names no point leaves nothing to act on.
    bar->SetIdText(L"99", 1);
    EXPECT_EQ(bar->IsValid(), 0);
    for (int id : {CPointTool::IDC_PT_DELETE, CPointTool::IDC_PT_EDIT, CPointTool::IDC_PT_INVERSE,
                   CPointTool::IDC_PT_OFFSET, CPointTool::IDC_PT_DRAW, CPointTool::IDC_PT_STAKE,
                   CPointTool::IDC_PT_NEXT, CPointTool::IDC_PT_PREVIOUS, CPointTool::IDC_PT_SHOW})
        EXPECT_EQ(bar->IsCommandEnabled(id), 0) << id;
    EXPECT_EQ(bar->IsCommandEnabled(CPointTool::IDC_PT_NEW), 1);
    EXPECT_EQ(bar->IsCommandEnabled(CPointTool::IDC_PT_BROWSE), 1);
    bar->OnDelete();
    EXPECT_NE(Stored(L"2"), nullptr) << "delete must not reach the point shown before";
    bar->SetIdText(L"0", 1);
    EXPECT_EQ(bar->IsValid(), 0);
    EXPECT_TRUE(bar->GetHudText().IsEmpty());
}

TEST_F(PointToolBar, DeletingTheLastPointShowsThePreviousOne)
{
    Point(L"1", 0, 0);
    Point(L"2", 10, 0);
    Point(L"3", 20, 0);
    Open(L"3");
    CString question;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        question = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDOK);
    });
    bar->OnDelete();
    EXPECT_NE(question.Find(L"3"), -1);
    EXPECT_EQ(Stored(L"3"), nullptr);
    EXPECT_EQ(bar->GetIdText(), CString(L"2"));
    EXPECT_EQ(Count(Added(), "DP,PN3"), 1) << Added();
    // No: nothing happens.
    project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    bar->OnDelete();
    EXPECT_NE(Stored(L"2"), nullptr);
}

TEST_F(PointToolBar, EditingWithoutChangesWritesNoRecord)
{
    Point(L"1", 0, 0);
    Open(L"1");
    // The point's own store record is there already.
    EXPECT_EQ(Count(Added(), "SP,"), 1) << Added();
    project.session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDOK); });
    bar->OnEdit();
    EXPECT_EQ(Count(Added(), "SP,"), 1) << Added();
    // Deleting the only point empties the field.
    project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    bar->OnDelete();
    EXPECT_TRUE(bar->GetIdText().IsEmpty());
    EXPECT_EQ(bar->IsValid(), 0);
}

namespace {

// A receiver that keeps the seeds it is handed.
class SeedReceiver : public G2Base {
public:
    using G2Base::G2Base;
    int SetSeedPosition(const G2DataPosGeod& position, int action) override
    {
        seeds.push_back(position);
        actions.push_back(action);
        return 1;
    }
    std::vector<G2DataPosGeod> seeds;
    std::vector<int> actions;
};

}  // namespace

TEST_F(PointToolBar, SeedHandsThePointsGeodeticValuesToTheReceiver)
{
    Point(L"1", 0, 0);
    Point(L"2", 10, 0);
    Stored(L"1")->SetGeodetic(-33.5, 151.25, 42.0, 0.01, 0.02, 0.03);
    G2& g2 = *project.app().GetG2();
    CGPSConfig& config = *g2.GetConfig();
    config.GetActiveProfile().Model = 0x00100040;
    config.GetModel().linkModes |= 0x200;
    auto made = std::make_unique<SeedReceiver>(&config);
    SeedReceiver& receiver = *made;
    g2.AdoptDriver(G2BasePtr(made.release()), 1);

    // Only a receiver on its precise-point service is offered the seed.
    config.GetActiveProfile().Correction.Mode = 8;
    Open(L"2");
    EXPECT_EQ(bar->SeedShown(), 0);
    config.GetActiveProfile().Correction.Mode = 32;
    EXPECT_EQ(bar->SeedShown(), 1);

    // A point without geodetic values is named in a notice; nothing is sent.
    CString notice;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        notice = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    bar->OnSeed();
    EXPECT_NE(notice.Find(L"2"), -1) << notice.ToUtf8();
    EXPECT_TRUE(receiver.seeds.empty());

    // The list offers only the points with geodetic values, the shown one
    // selected; leaving it sends nothing and keeps the bar on its point.
    Point(L"3", 20, 0);
    Stored(L"3")->SetGeodetic(-33.6, 151.35, 43.0, 0.04, 0.05, 0.06);
    Open(L"1");
    CString title;
    project.session().on<CSmartMenu>([&](WindowDriver& d) {
        auto* menu = dynamic_cast<CSmartMenu*>(d.wnd());
        title = menu->GetTitle();
        CGridCtrl& grid = *menu->GetGridCtrl();
        ASSERT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(grid.GetItemText(1, 0), CString(L"1"));
        EXPECT_EQ(grid.GetItemText(2, 0), CString(L"3"));
        EXPECT_EQ(grid.GetSelectedCellRange().GetMinRow(), 1);
        d.click(IDCANCEL);
    });
    bar->OnSeed();
    EXPECT_EQ(title, CString(CLoadStr(23860)));
    EXPECT_TRUE(receiver.seeds.empty());
    EXPECT_EQ(bar->GetPoint(), Stored(L"1"));

    // Keeping the shown point seeds it.
    project.session().on<CSmartMenu>([](WindowDriver& d) { d.click(IDOK); });
    bar->OnSeed();
    ASSERT_EQ(receiver.seeds.size(), 1u);
    EXPECT_EQ(receiver.actions[0], 1);
    EXPECT_DOUBLE_EQ(receiver.seeds[0].latitude, -33.5);
    EXPECT_DOUBLE_EQ(receiver.seeds[0].longitude, 151.25);
    EXPECT_DOUBLE_EQ(receiver.seeds[0].height, 42.0);
    EXPECT_DOUBLE_EQ(receiver.seeds[0].sdHeight, 0.03);

    // Choosing another row seeds that point and makes it the bar's.
    Open(L"1");
    project.session().on<CSmartMenu>([&](WindowDriver& d) {
        CGridCtrl& grid = *dynamic_cast<CSmartMenu*>(d.wnd())->GetGridCtrl();
        kv::kits::test::click_cell(project.session(), grid, 2, 1);
        d.click(IDOK);
    });
    bar->OnSeed();
    ASSERT_EQ(receiver.seeds.size(), 2u);
    EXPECT_DOUBLE_EQ(receiver.seeds[1].latitude, -33.6);
    EXPECT_DOUBLE_EQ(receiver.seeds[1].sdNorth, 0.04);
    EXPECT_EQ(bar->GetPoint(), Stored(L"3"));
    g2.Disconnect(0);
}

// Storing a stake from start to raw-data log: the check against the staking
// tolerance and its report, the staked point's name, the store dialog and
// the records, each compared with lines worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../mainframe/MenuWalk.h"
#include "../project/AlignmentFixture.h"
#include "StakingFixture.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/StakingListKV.h"
#include "app/rawdata/TDSRaw.h"
#include "app/roads/AlignStakeDlg.h"
#include "app/totalstation/InstProfDlg.h"
#include "compute/StatusRecords.h"
#include "compute/crds.h"
#include "draw/Canvas.h"
#include "compute/slopestk.h"
#include "model/StaEquation.h"
#include "model/Surface.h"
#include "nvsurface/nvsurface.h"

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Lines whose record code is one of the staking ones.
// A field that holds a text, not a number.
constexpr double kNoNumber = -1e300;

// A record's code and its fields in order, each keyed and, where a number
// is given, within 1e-9 of it.
void ExpectFields(const std::string& record, const char* code,
                  std::initializer_list<std::pair<const char*, double>> fields)
{
    SCOPED_TRACE(record);
    std::vector<std::string> pieces;
    std::istringstream in(record);
    for (std::string piece; std::getline(in, piece, ',');)
        pieces.push_back(piece);
    ASSERT_EQ(pieces.size(), fields.size() + 1);
    EXPECT_EQ(pieces[0], code);
    size_t i = 1;
    for (const auto& [key, value] : fields) {
        const std::string& piece = pieces[i++];
        ASSERT_EQ(piece.substr(0, 2), key);
        if (value != kNoNumber)
            EXPECT_NEAR(std::strtod(piece.c_str() + 2, nullptr), value, 1e-9) << key;
    }
}

std::vector<std::string> StakeRecords(const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& line : Lines(text))
        for (const char* code : {"CF,", "DE,", "SD,", "OE,", "SL,", "SR,", "SK,"})
            if (line.rfind(code, 0) == 0)
                out.push_back(line);
    return out;
}

std::vector<int> CommandsOf(kv::ui::test::WindowDriver& d)
{
    std::vector<int> out;
    auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
    for (int i = 0; menu && i < menu->GetItemCount(); ++i)
        out.push_back(menu->GetCommand(i));
    return out;
}

struct Store : kvtest::StakingTest {
    void SetUp() override
    {
        kvtest::StakingTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(project.store_point(L"17", 4904.0, 1003.0, 10.0, L"DES"), 1);
        app().GetSetupManager()->GetOrientate()->stationSet = 1;
        slopestk_done();
    }
    void TearDown() override
    {
        frame()->ShowStakeView(0, CString());
        kvtest::StakingTest::TearDown();
        kv::draw::release_font_caches();
    }
    std::string Raw()
    {
        return kvtest::read_bytes(project.dir / "Site.raw");
    }
    // What the log gained since mark.
    std::string Since(size_t mark)
    {
        const std::string all = Raw();
        return mark <= all.size() ? all.substr(mark) : std::string();
    }
    Pnt Design()
    {
        Pnt p;
        app().GetSurveyUtility()->ReadPointById(L"17", &p, 0);
        return p;
    }
    // Starts point staking of the stored point 17 with the rod at (e, n, z).
    void StakeStored(double e, double n, double z)
    {
        bar->StakePoint(Design());
        bar->StakingActive = 1;
        Rod(e, n, z);
    }
    void AnswerReport(int button, bool check = false, CString* text = nullptr, CString* title = nullptr)
    {
        session().on<CTextDlg>([=](kv::ui::test::WindowDriver& d) {
            if (text)
                *text = d.text(IDC_TEXT_FIELD);
            if (title)
                *title = dynamic_cast<CXGDialog*>(d.wnd())->GetTitle();
            if (check)
                d.check(IDC_TEXT_CHECK, true);
            d.click(button);
        });
    }
    // A single point's run ends by offering the next point, which needs a
    // connected instrument: the tests have none and decline.
    void DeclineNextPoint()
    {
        session().on<CPrompt>([](kv::ui::test::WindowDriver& d) { d.click(IDCANCEL); });
        session().on<CInstProfDlg>([](kv::ui::test::WindowDriver& d) { d.click(IDCANCEL); });
    }
    void AnswerStore(int button)
    {
        session().on<CDlgEditPnts>([=](kv::ui::test::WindowDriver& d) { d.click(button); });
    }
};

TEST_F(Store, PointStakeStoredRecordedAndNotStoredAndCancelled)
{
    stk->SetAddToId(L"100");
    StakeStored(1003.02, 4904.01, 10.25);
    ASSERT_EQ(bar->StakeMode, 1);
    // Stored: report (within tolerance: 0.022 < 0.03), store dialog, records.
    size_t mark = Raw().size();
    CString text, title;
    AnswerReport(IDOK, false, &text, &title);
    AnswerStore(IDOK);
    DeclineNextPoint();
    bar->StoreRodPosition();
    session().pump();
    EXPECT_EQ(title, kvtest::Res(24780));
    EXPECT_NE(text.Find(L"Point: 17 DES"), -1) << text.ToUtf8();
    EXPECT_EQ(text.Find(L"OUTSIDE"), -1);
    // Design minus staked: N -0.010, E -0.020, elevation -0.250, written
    // to the double (Python's repr of 4904.0 - 4904.01 and 1003.0 - 1003.02)
    // so that the cut sheet gives the staked point back.
    std::vector<std::string> records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 4u) << Since(mark);
    EXPECT_EQ(records[0], "CF,EL10.2500,GD10.0000");
    EXPECT_EQ(records[1], "DE,PN17,N 4904.000,E 1003.000,EL10.000,--DES");
    EXPECT_EQ(records[2], "SD,ND-0.010000000000218279,ED-0.01999999999998181,LD-0.250");
    EXPECT_EQ(records[3].rfind("SK,OPSTN,FP117,", 0), 0u) << records[3];
    EXPECT_TRUE(project.store()->FindPoint(L"117"));
    // The single point's run has ended and point staking goes on.
    EXPECT_EQ(bar->StakingActive, 0);

    // Not stored: the same records and a stake shot without a point.
    StakeStored(1003.02, 4904.01, 10.25);
    mark = Raw().size();
    AnswerReport(2624);
    DeclineNextPoint();
    bar->StoreRodPosition();
    session().pump();
    records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 4u) << Since(mark);
    EXPECT_EQ(records[2], "SD,ND-0.010000000000218279,ED-0.01999999999998181,LD-0.250");
    EXPECT_EQ(records[3].rfind("SK,OPSTN,FP,", 0), 0u) << records[3];

    // Cancelled: nothing at all.
    StakeStored(1003.02, 4904.01, 10.25);
    mark = Raw().size();
    AnswerReport(IDCANCEL);
    bar->StoreRodPosition();
    session().pump();
    EXPECT_EQ(Since(mark), "");
}

// Enter stores the stake as the store button does: report, store dialog,
// records.
TEST_F(Store, EnterStoresTheStake)
{
    stk->SetAddToId(L"100");
    const Pnt design = Design();
    frame()->ShowStakePoint(1, &design);
    session().pump();
    bar->StakingActive = 1;
    Rod(1003.02, 4904.01, 10.25);
    const size_t mark = Raw().size();
    AnswerReport(IDOK);
    AnswerStore(IDOK);
    DeclineNextPoint();
    session().window(frame()->m_hWnd).press(VK_RETURN);
    session().pump();
    const std::vector<std::string> records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 4u) << Since(mark);
    EXPECT_EQ(records[3].rfind("SK,OPSTN,FP117,", 0), 0u) << records[3];
    EXPECT_TRUE(project.store()->FindPoint(L"117"));
}

TEST_F(Store, ToleranceIsStrictAndTheCheckBoxFixesLaterAnswers)
{
    stk->SetTolerance(0.25, 1);
    const struct {
        double de;
        bool outside;
    } cases[] = {{0.25, true}, {0.125, false}, {0.5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.de);
        StakeStored(1003.0 + c.de, 4904.0, 10.0);
        CString text;
        AnswerReport(IDCANCEL, false, &text);
        EXPECT_EQ(bar->CheckStakedPoint(bar->RodPoint), 2);
        EXPECT_EQ(text.Find(L"OUTSIDE") != -1, c.outside) << text.ToUtf8();
    }
    // Within tolerance, "do not store" with the box ticked: no more report,
    // and later stakes within tolerance are recorded without storing.
    StakeStored(1003.1, 4904.0, 10.0);
    AnswerReport(2624, true);
    EXPECT_EQ(bar->CheckStakedPoint(bar->RodPoint), 1);
    EXPECT_EQ(stk->m_showPointResultsDlg, 0);
    EXPECT_EQ(stk->m_storeStakePoint, 0);
    EXPECT_EQ(bar->CheckStakedPoint(bar->RodPoint), 1);
    // Storing fixed by the box: 0 without a report.
    stk->m_storeStakePoint = 1;
    EXPECT_EQ(bar->CheckStakedPoint(bar->RodPoint), 0);
    // Outside still reports.
    StakeStored(1003.5, 4904.0, 10.0);
    AnswerReport(IDOK);
    EXPECT_EQ(bar->CheckStakedPoint(bar->RodPoint), 0);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(Store, StakedPointNames)
{
    app().GetSetupManager()->SetNextPointId(L"500");
    // The code measured last is no proposal for a stake.
    app().SetCurrentDescription(L"GND");
    const Pnt stored = Design();
    Pnt keyed(1.0, 2.0, 3.0);
    keyed.SetIdTxt(L"17");
    keyed.key = 0;
    const struct {
        const Pnt* design;
        const wchar_t* add;
        const wchar_t* id;
    } cases[] = {
        {&stored, L"100", L"117"},    // 17 + 100
        {&stored, L"5A", L"22"},      // leading digits only
        {&stored, L"", L"500"},       // no addition: the next point id
        {&keyed, L"100", L"500"},     // a design that is not stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        bar->DesignPoint = *c.design;
        stk->SetAddToId(c.add);
        Pnt q(1.0, 1.0, 1.0);
        q.key = 99;
        bar->NameStakedPoint(q);
        EXPECT_EQ(q.key, 0);
        EXPECT_EQ(q.GetIdTxt(), CString(c.id));
        // The stake takes its design's description.
        EXPECT_EQ(q.GetDesc(), c.design->GetDesc());
    }
}

TEST_F(Store, ViewAndNextPointMenus)
{
    ASSERT_EQ(project.store_point(L"18", 4910.0, 1003.0, 10.0), 1);
    StakeStored(1003.02, 4904.01, 10.25);
    EXPECT_EQ(bar->ViewMode, 2);
    // A tracking robot: offsets, navigation, readout.
    session().on<CMenu1Dlg>([&](kv::ui::test::WindowDriver& d) {
        EXPECT_EQ(CommandsOf(d), (std::vector<int>{2, 1, 0}));
        kvtest::tap_item(session(), d, 21456);
    });
    bar->OnViewMenu();
    EXPECT_EQ(bar->ViewMode, 0);
    EXPECT_EQ(bar->LastViewMode, 0);
    EXPECT_EQ(frame()->IsStakeViewShown(), 0);
    // Not robotic: offsets, turn, readout; turn forgets the rod.
    stk->m_roboticMode = 0;
    session().on<CMenu1Dlg>([&](kv::ui::test::WindowDriver& d) {
        EXPECT_EQ(CommandsOf(d), (std::vector<int>{2, 3, 0}));
        kvtest::tap_item(session(), d, 21459);
    });
    bar->OnViewMenu();
    EXPECT_EQ(bar->ViewMode, 3);
    EXPECT_FALSE(crds_xyDefined(&bar->RodPoint));
    stk->m_roboticMode = 1;
    // Next in the staking list, which holds 18.
    Pnt eighteen;
    app().GetSurveyUtility()->ReadPointById(L"18", &eighteen, 0);
    ASSERT_EQ(TheLXDoc().stakingList().AddPointById(&eighteen, nullptr), 1);
    session().on<CMenu1Dlg>([&](kv::ui::test::WindowDriver& d) { kvtest::tap_item(session(), d, 24952); });
    bar->OnNextPoint();
    EXPECT_EQ(bar->DesignPoint.GetIdTxt(), CString(L"18"));
    // The next stored point after 18, the last, wraps round past the
    // occupied station to 17.
    session().on<CMenu1Dlg>([&](kv::ui::test::WindowDriver& d) { kvtest::tap_item(session(), d, 24954); });
    bar->OnNextPoint();
    EXPECT_EQ(bar->DesignPoint.GetIdTxt(), CString(L"17"));
    EXPECT_EQ(bar->StakeMode, 1);
}

// A road (a line at grid 62 from E 512345 N -1160653, station 2+000, then a
// right curve of R 350) and a stored point staked in a job of south azimuths
// and scale factor 0.9996 below sea level: the station, the offsets and the
// differences of the records are the design's grid values, worked out here
// from the geometry; the report tells the miss on the ground.
TEST_F(Store, StakeRecordsInAScaledJobOfSouthAzimuthsAreTheDesignsGridValues)
{
    CSurveyUtility* u = app().GetSurveyUtility();
    u->SetDirection(0, 1);
    u->SetScaleFactor(0, 0.9996);
    const double k = 0.9996, R = 350.0, e0 = 512345.0, n0 = -1160653.0, rad = kvtest::kPi / 180.0;
    auto along = [&](double e, double n, double azimuth, double d) {
        return Pnt(e + d * std::sin(azimuth * rad), n + d * std::cos(azimuth * rad), 0.0);
    };
    fixture::Built road(2000.0);
    const Pnt pc = along(e0, n0, 62.0, 220.0);
    road.AddLine(Pnt(e0, n0, 0), pc);
    road.AddCurve(pc, 62.0, R, 150.0, EnumClockwise::cw);
    road.alignment.setLength(370.0);
    const Pnt centre = along(pc.easting, pc.northing, 152.0, R);
    // A point at a station and offset (right +) of the curve.
    auto onCurve = [&](double station, double offset) {
        const double turned = (station - 2220.0) / R / rad;
        return along(centre.easting, centre.northing, 332.0 + turned, R - offset);
    };
    auto f3 = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", v);
        return std::string(text);
    };
    // The design and difference records carry their values exactly: the
    // record's head whole, then each field read back as a number (an empty
    // one where none is given), its keys in their order, then the rest whole.
    auto expectRecord = [](const std::string& got, const std::string& code,
                           const std::vector<std::pair<std::string, std::optional<double>>>& fields,
                           const std::string& tail) {
        SCOPED_TRACE(got);
        ASSERT_EQ(got.rfind(code, 0), 0u);
        size_t at = code.size();
        for (const auto& [key, value] : fields) {
            ASSERT_EQ(got.compare(at, key.size() + 1, "," + key), 0) << key;
            at += key.size() + 1;
            const size_t end = std::min(got.find(',', at), got.size());
            const std::string text = got.substr(at, end - at);
            if (!value) {
                EXPECT_TRUE(text.empty()) << key;
            } else {
                char* stop = nullptr;
                const double read = std::strtod(text.c_str(), &stop);
                EXPECT_TRUE(!text.empty() && *stop == '\0') << key << " reads " << text;
                EXPECT_NEAR(read, *value, 1e-4) << key;
            }
            at = end;
        }
        EXPECT_EQ(got.substr(at), tail);
    };
    const struct {
        const char* what;
        int line;  // staked as a line (a figure's station) or a road
        double station, offset;
        Pnt design, rod;
        double rodStation, rodOffset;
    } cases[] = {
        {"a line's station", 1, 2120.0, 3.5,
         along(along(e0, n0, 62.0, 120.0).easting, along(e0, n0, 62.0, 120.0).northing, 152.0, 3.5),
         along(along(e0, n0, 62.0, 120.3).easting, along(e0, n0, 62.0, 120.3).northing, 152.0, 3.8), 2120.3, 3.8},
        {"the road's curve", 0, 2300.0, -2.0, onCurve(2300.0, -2.0), onCurve(2300.4, -2.25), 2300.4, -2.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(bar->StakeStation(&road.alignment, c.line ? &c.design : nullptr, c.line, c.station, c.offset), 1);
        EXPECT_NEAR(bar->DesignPoint.easting, c.design.easting, 1e-4);
        EXPECT_NEAR(bar->DesignPoint.northing, c.design.northing, 1e-4);
        bar->StakingActive = 1;
        Rod(c.rod.easting, c.rod.northing, -12.5);
        const size_t mark = Raw().size();
        CString text;
        AnswerReport(2624, false, &text);
        // A line's stake goes back to line staking, which wants an
        // instrument the test has not.
        if (c.line)
            DeclineNextPoint();
        bar->StoreRodPosition();
        session().pump();
        EXPECT_EQ(session().pending_handlers(), 0u);
        const std::vector<std::string> records = StakeRecords(Since(mark));
        ASSERT_EQ(records.size(), 5u) << Since(mark);
        const int side = c.rodOffset > 0.0 ? 1 : 2;
        // The line's design point was given at 0; the road has no profile,
        // so no design elevation and no grade.
        const std::string grade = c.line ? "0.0000" : "", design = c.line ? "0.000" : "",
                          cut = c.line ? "12.500" : "";
        EXPECT_EQ(records[0], "CF,ST" + f3(c.station) + ",OD" + std::to_string(side) + ",OL" +
                                  f3(std::fabs(c.rodOffset)) + ",EL-12.5000,GD" + grade);
        EXPECT_EQ(records[1], "OE,ST" + f3(c.station) + ",OE" + f3(std::fabs(c.rodOffset) - std::fabs(c.offset)));
        expectRecord(records[2], "DE,PN", {{"N ", c.design.northing}, {"E ", c.design.easting}},
                     ",EL" + design + ",--");
        expectRecord(records[3], "SD",
                     {{"ND", c.design.northing - c.rod.northing},
                      {"ED", c.design.easting - c.rod.easting},
                      {"LD", c.line ? std::optional<double>(12.5) : std::nullopt}},
                     "");
        // The report: the staked station, and the miss on the ground.
        CString staked;
        u->FormatDistance(staked, c.rodStation, CSurveyUtility::DistanceOptions{1});
        EXPECT_NE(text.Find(staked), -1) << staked.ToUtf8() << "\n" << text.ToUtf8();
        CString miss;
        u->FormatDistance(miss, std::hypot(c.design.easting - c.rod.easting, c.design.northing - c.rod.northing) / k,
                          CSurveyUtility::DistanceOptions{});
        EXPECT_NE(text.Find(L"Off by " + miss + L" on the ground"), -1) << text.ToUtf8();
        if (CAlignStakeDlg* resumed = stk->GetAlignStakeDlg())
            resumed->HideModeless();
    }

    // A stored point at that size: the design's coordinates and the grid
    // differences to the rod.
    ASSERT_EQ(project.store_point(L"P9", n0 + 40.0, e0 - 25.0, -3.25, L"DES"), 1);
    Pnt p9;
    u->ReadPointById(L"P9", &p9, 0);
    bar->StakePoint(p9);
    bar->StakingActive = 1;
    Rod(e0 - 25.0 + 0.004, n0 + 40.0 - 0.011, -3.1);
    const size_t mark = Raw().size();
    AnswerReport(2624);
    DeclineNextPoint();
    bar->StoreRodPosition();
    session().pump();
    const std::vector<std::string> records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 4u) << Since(mark);
    EXPECT_EQ(records[0], "CF,EL-3.1000,GD-3.2500");
    expectRecord(records[1], "DE,PNP9", {{"N ", n0 + 40.0}, {"E ", e0 - 25.0}}, ",EL-3.250,--DES");
    expectRecord(records[2], "SD", {{"ND", 0.011}, {"ED", -0.004}, {"LD", -0.15}}, "");
}

struct StationStake : Store {
    void SetUp() override
    {
        Store::SetUp();
        road.AddLine(Pnt(1000, 5000, 0), Pnt(1000, 5100, 0));
        road.alignment.setLength(100.0);
    }
    fixture::Built road{0.0};
};

TEST_F(StationStake, StationAndOffsetRecordsThenAlignmentStakingResumes)
{
    // Station 50 offset 2 right of a line running north: E 1002 N 5050.
    ASSERT_EQ(bar->StakeStation(&road.alignment, nullptr, 0, 50.0, 2.0), 1);
    EXPECT_NEAR(bar->DesignPoint.easting, 1002.0, 1e-9);
    EXPECT_NEAR(bar->DesignPoint.northing, 5050.0, 1e-9);
    bar->StakingActive = 1;
    Rod(1002.5, 5050.3, 10.0);
    const size_t mark = Raw().size();
    CString title;
    AnswerReport(2624, false, nullptr, &title);
    bar->StoreRodPosition();
    session().pump();
    EXPECT_EQ(title, kvtest::Res(24695));
    // Rod at station 50.3, offset 2.5: 0.5 further out than designed.
    std::vector<std::string> records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 5u) << Since(mark);
    // The design and the differences as the stake computed them, each to
    // the double: within a nanometre of the figures of the geometry.
    EXPECT_EQ(records[0], "CF,ST50.000,OD1,OL2.500,EL10.0000,GD0.0000");
    EXPECT_EQ(records[1], "OE,ST50.000,OE0.500");
    ExpectFields(records[2], "DE", {{"PN", kNoNumber}, {"N ", 5050.0}, {"E ", 1002.0}, {"EL", 0.0}, {"--", kNoNumber}});
    ExpectFields(records[3], "SD", {{"ND", -0.3}, {"ED", -0.5}, {"LD", -10.0}});
    EXPECT_EQ(records[4].rfind("SK,OPSTN,FP,", 0), 0u);
    // The run ends and alignment staking goes on with the same alignment.
    CAlignStakeDlg* resumed = stk->GetAlignStakeDlg();
    ASSERT_NE(resumed, nullptr);
    EXPECT_TRUE(resumed->m_hWnd && resumed->IsWindowVisible());
    resumed->HideModeless();
}

// Past 60 the road's stations go back to 50: station 55 lies 55 along it
// (55B) and 65 along it (55A). 55A staked with the rod on 55B, 10 back:
// the report says the stake is off by the 10 and names the design and the
// staked station each with its side; the records carry the design's side.
TEST_F(StationStake, AStakeOnTheOtherSideOfAnOverlapIsToldAndNamedWithItsSide)
{
    auto* equation = new StaEquation();
    equation->setStaInternal(60.0);
    equation->setStaBack(60.0);
    equation->setStaAhead(50.0);
    road.alignment.staequation().AddTail(equation);
    ASSERT_EQ(bar->StakeStation(&road.alignment, nullptr, 0, 55.0, 2.0, kStationAhead), 1);
    EXPECT_NEAR(bar->DesignPoint.northing, 5065.0, 1e-9);
    bar->StakingActive = 1;
    Rod(1002.0, 5055.0, 10.0);
    const size_t mark = Raw().size();
    CString text;
    AnswerReport(2624, false, &text);
    bar->StoreRodPosition();
    session().pump();
    EXPECT_NE(text.Find(kvtest::Res(15331)), -1) << text.ToUtf8();
    CString off;
    off.Format(CString(CLoadStr(15332)).GetString(), L"10.000m", L"0.030m");
    EXPECT_NE(text.Find(off), -1) << text.ToUtf8();
    EXPECT_NE(text.Find(kvtest::Res(24680) + L"0+055.000A"), -1) << text.ToUtf8();
    EXPECT_NE(text.Find(kvtest::Res(24682) + L"0+055.000B"), -1) << text.ToUtf8();
    const std::vector<std::string> records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 5u) << Since(mark);
    EXPECT_EQ(records[0], "CF,ST55.000A,OD1,OL2.000,EL10.0000,GD0.0000");
    EXPECT_EQ(records[1], "OE,ST55.000A,OE0.000");
    ExpectFields(records[2], "DE", {{"PN", kNoNumber}, {"N ", 5065.0}, {"E ", 1002.0}, {"EL", 0.0}, {"--", kNoNumber}});
    if (CAlignStakeDlg* resumed = stk->GetAlignStakeDlg())
        resumed->HideModeless();
}

// A road from station -1+200 whose equation at internal -1+140 goes back to
// -1+150: station -1+145 is read twice. Staked behind the equation and
// stored, the report names the design and the staked station with their
// minus signs and sides, and the records carry the signed station, which
// the log's reader takes back as it was.
struct NegativeStationStake : Store {
    void SetUp() override
    {
        Store::SetUp();
        road.AddLine(Pnt(1000, 5000, 0), Pnt(1000, 5100, 0));
        road.alignment.setLength(100.0);
        auto* equation = new StaEquation();
        equation->setStaInternal(-1140.0);
        equation->setStaBack(-1140.0);
        equation->setStaAhead(-1150.0);
        road.alignment.staequation().AddTail(equation);
    }
    fixture::Built road{-1200.0};
};

TEST_F(NegativeStationStake, TheStationKeepsItsSignInTheReportAndTheRecords)
{
    ASSERT_EQ(bar->StakeStation(&road.alignment, nullptr, 0, -1145.0, 2.0, kStationBack), 1);
    // Internal -1145 lies 55 along the road.
    EXPECT_NEAR(bar->DesignPoint.northing, 5055.0, 1e-9);
    EXPECT_NEAR(bar->DesignPoint.easting, 1002.0, 1e-9);
    bar->StakingActive = 1;
    // The rod 0.2 further along: station -1+144.800, still behind.
    Rod(1002.0, 5055.2, 10.0);
    const size_t mark = Raw().size();
    CString text;
    AnswerReport(2624, false, &text);
    bar->StoreRodPosition();
    session().pump();
    EXPECT_NE(text.Find(kvtest::Res(24680) + L"-1+145.000B"), -1) << text.ToUtf8();
    EXPECT_NE(text.Find(kvtest::Res(24682) + L"-1+144.800B"), -1) << text.ToUtf8();
    const std::vector<std::string> records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 5u) << Since(mark);
    EXPECT_EQ(records[0], "CF,ST-1145.000B,OD1,OL2.000,EL10.0000,GD0.0000");
    EXPECT_EQ(records[1], "OE,ST-1145.000B,OE0.000");
    if (CAlignStakeDlg* resumed = stk->GetAlignStakeDlg())
        resumed->HideModeless();
}

// The surveyor declines the turn (the stake information cancelled) and
// stakes on: the stored stake still hands back to alignment staking, and so
// does the next run's, however its turn goes; a run left by Exit right after
// a declined turn ends where the surveyor is, with nothing reopened.
TEST_F(StationStake, AStakeStoredAfterADeclinedTurnReturnsToAlignmentStaking)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(bar->StakeStation(&road.alignment, nullptr, 0, 50.0, 2.0), 1);
        // What the cancelled stake information leaves: the bar runs on.
        if (run == 0)
            bar->TurnCancelled = 1;
        bar->StakingActive = 1;
        Rod(1002.01, 5050.0, 10.0);
        AnswerReport(2624);
        bar->StoreRodPosition();
        session().pump();
        CAlignStakeDlg* resumed = stk->GetAlignStakeDlg();
        ASSERT_NE(resumed, nullptr);
        EXPECT_TRUE(resumed->m_hWnd && resumed->IsWindowVisible());
        EXPECT_EQ(bar->TurnCancelled, 0);
        resumed->HideModeless();
    }
    ASSERT_EQ(bar->StakeStation(&road.alignment, nullptr, 0, 50.0, 2.0), 1);
    bar->TurnCancelled = 1;
    bar->EndStaking(1);
    session().pump();
    CAlignStakeDlg* dialog = stk->GetAlignStakeDlg();
    EXPECT_FALSE(dialog && dialog->m_hWnd && dialog->IsWindowVisible());
    EXPECT_EQ(bar->TurnCancelled, 0);
}

// A road staked to a surface: the target's height is the surface's at the
// target (its vertical offset added), as alignment staking shows it, not
// the surface's under the rod. The readout, the stake report's cut and the
// records hold it, and the design record names the surface it came from.
TEST_F(StationStake, ARoadStakedToASurfaceKeepsTheHeightAtTheTargetAndNamesIt)
{
    // A plane z = 10 + 0.1 (E - 990) + 0.02 (N - 4990) about the road.
    const auto plane = [](double e, double n) { return 10.0 + 0.1 * (e - 990.0) + 0.02 * (n - 4990.0); };
    ASSERT_EQ(dmAddListStart("EG2"), 1);
    for (double e : {990.0, 1010.0})
        for (double n : {4990.0, 5110.0})
            ASSERT_EQ(dmAddListPnt(e, n, plane(e, n)), 1);
    ASSERT_EQ(dmAddListEnd(), 1);
    Surface eg(nullptr);
    eg.setName(L"EG 2");
    road.alignment.roadSurfaceFlag = 1;
    road.alignment.roadSurface = &eg;

    // Alignment staking: station 50, 2 right, 0.1 above the surface.
    AlignStakeLogic target;
    target.SetAlignment(&road.alignment, 1, 10.0);
    target.SetStation(50.0);
    target.SetVerticalOffset(0.1);
    target.SetOffset(2.0);
    const double atTarget = plane(1002.0, 5050.0) + 0.1;
    ASSERT_NEAR(target.stakePoint.elevation, atTarget, 1e-9);
    ASSERT_EQ(bar->StakeStation(&road.alignment, &target.stakePoint, 0, 50.0, 2.0), 1);
    bar->StakingActive = 1;
    // The rod 0.3 east and 0.4 north of the target, where the surface lies
    // 0.038 higher than at the target.
    Rod(1002.3, 5050.4, 12.62);
    ASSERT_NE(plane(1002.3, 5050.4), plane(1002.0, 5050.0));
    EXPECT_NEAR(bar->CutFill, 12.62 - atTarget, 1e-9);
    EXPECT_NEAR(bar->DesignPoint.elevation, atTarget, 1e-9);
    CString l[3], v[3];
    int c[3];
    bar->FormatGuidance(2, l[0], l[1], l[2], v[0], v[1], v[2], c[0], c[1], c[2]);
    EXPECT_EQ(l[2], kvtest::Res(24637) + kvtest::Res(24629)) << l[2].ToUtf8();

    const size_t mark = Raw().size();
    CString text;
    AnswerReport(2624, false, &text);
    bar->StoreRodPosition();
    session().pump();
    EXPECT_NE(text.Find(kvtest::Res(24711) + L"0.120m"), -1) << text.ToUtf8();
    const std::vector<std::string> records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 5u) << Since(mark);
    EXPECT_EQ(records[0], "CF,ST50.000,OD1,OL2.300,EL12.6200,GD12.5000");
    EXPECT_EQ(records[1], "OE,ST50.000,OE0.300");
    ExpectFields(records[2], "DE", {{"PN", kNoNumber}, {"N ", 5050.0}, {"E ", 1002.0}, {"EL", 12.5}, {"--", kNoNumber}});
    EXPECT_EQ(records[2].substr(records[2].find(",--")), ",--" + kvtest::Res(15070).ToUtf8() + "EG 2");
    ExpectFields(records[3], "SD", {{"ND", -0.4}, {"ED", -0.3}, {"LD", -0.12}});
    if (CAlignStakeDlg* resumed = stk->GetAlignStakeDlg())
        resumed->HideModeless();
    road.alignment.roadSurface = nullptr;
    road.alignment.roadSurfaceFlag = 0;
    dmClearSurface("EG2");
}

// Enter stores wherever the keyboard is in the bar, on the page list or on
// a button pressed before as on the store button; on the stake report it
// is Store, not a step to the next control.
TEST_F(StationStake, EnterStoresFromThePageListAndAButtonAndIsStoreOnTheReport)
{
    for (int control : {int(CStakeBar::IDC_DISPLAY), int(CStakeBar::IDC_INFO)}) {
        SCOPED_TRACE(control);
        ASSERT_EQ(bar->StakeStation(&road.alignment, nullptr, 0, 50.0, 2.0), 1);
        bar->StakingActive = 1;
        Rod(1002.01, 5050.0, 10.0);
        CWnd* focus = bar->GetDlgItem(control);
        ASSERT_NE(focus, nullptr);
        focus->SetFocus();
        ASSERT_EQ(::GetFocus(), focus->m_hWnd);
        const size_t mark = Raw().size();
        CString title;
        session().on<CTextDlg>([&](kv::ui::test::WindowDriver& d) {
            title = dynamic_cast<CXGDialog*>(d.wnd())->GetTitle();
            d.press(VK_RETURN);
        });
        AnswerStore(IDOK);
        session().window(focus->m_hWnd).press(VK_RETURN);
        session().pump();
        EXPECT_EQ(title, kvtest::Res(24695));
        const std::vector<std::string> records = StakeRecords(Since(mark));
        ASSERT_EQ(records.size(), 5u) << Since(mark);
        // Stored: the stake shot names the point.
        EXPECT_EQ(records[4].rfind("SK,OPSTN,FP,", 0), std::string::npos) << records[4];
        EXPECT_EQ(records[4].rfind("SK,OPSTN,FP", 0), 0u) << records[4];
        if (CAlignStakeDlg* resumed = stk->GetAlignStakeDlg())
            resumed->HideModeless();
    }
}

// The alignment stake report gives the rod's offset with its side, as the
// read-out's station and offset page does.
TEST_F(StationStake, TheAlignmentReportSaysOnWhichSideTheRodIs)
{
    const struct {
        double e;
        const wchar_t* offset;
    } cases[] = {{997.5, L"L 2.500m"}, {1001.25, L"R 1.250m"}, {1000.0002, L"0.000m"}};
    for (const auto& c : cases) {
        bar->StakeAlignment(&road.alignment, -1, 0, 0);
        bar->StakingActive = 1;
        Rod(c.e, 5040.0, 10.0);
        ASSERT_EQ(bar->StakeMode, 3);
        CString title, text;
        AnswerReport(IDCANCEL, false, &text, &title);
        EXPECT_EQ(bar->CheckStakedPoint(bar->RodPoint), 2);
        CString line;
        line.Format(kvtest::Res(24790), c.offset);
        EXPECT_NE(text.Find(line), -1) << text.ToUtf8();
        EXPECT_EQ(title, kvtest::Res(24788));
    }
}

TEST_F(StationStake, StakeInformationSaysWhereToGo)
{
    ASSERT_EQ(bar->StakeStation(&road.alignment, nullptr, 0, 50.0, 2.0), 1);
    bar->StakingActive = 1;
    // Rod at station 49, offset 2.5: a metre short and half a metre out.
    Rod(1002.5, 5049.0, 10.0);
    const CString info = bar->BuildStakeInfo();
    EXPECT_EQ(info.Find(kvtest::Res(24636) + bar->StakeTitle), 0) << info.ToUtf8();
    EXPECT_NE(info.Find(kvtest::Res(24645) + L"1.000m"), -1) << info.ToUtf8();
    EXPECT_NE(info.Find(kvtest::Res(24649) + L"0.500m"), -1) << info.ToUtf8();
    EXPECT_NE(info.Find(L"5050.000"), -1) << info.ToUtf8();  // the design northing
    // On the design station and offset both are said as such, with no
    // stray label line.
    Rod(1002.0, 5050.0, 10.0);
    const CString on = bar->BuildStakeInfo();
    EXPECT_NE(on.Find(kvtest::Res(24644)), -1) << on.ToUtf8();
    EXPECT_NE(on.Find(L"        " + kvtest::Res(24581) + L"\r\r\n"), -1) << on.ToUtf8();
    EXPECT_EQ(on.Find(L"        " + kvtest::Res(24647) + L"\r\r\n"), -1) << on.ToUtf8();
    // The rod on the centre line still hears how far out the design lies,
    // on either side.
    for (const double side : {2.0, -2.0}) {
        ASSERT_EQ(bar->StakeStation(&road.alignment, nullptr, 0, 50.0, side), 1);
        bar->StakingActive = 1;
        Rod(1000.0, 5050.0, 10.0);
        const CString centre = bar->BuildStakeInfo();
        EXPECT_NE(centre.Find(L"        " + kvtest::Res(24648) + L"2.000m\r\r\n"), -1) << side << centre.ToUtf8();
    }
    // Off the alignment's reach the text says so instead of numbers.
    fixture::Built arc(0.0);
    arc.AddCurve(Pnt(1000, 5000, 0), 0.0, 100.0, 100.0, EnumClockwise::cw);
    arc.alignment.setLength(100.0);
    ASSERT_EQ(bar->StakeStation(&arc.alignment, nullptr, 0, 50.0, 0.0), 1);
    bar->StakingActive = 1;
    Rod(1000.0, 4900.0, 10.0);
    EXPECT_NE(bar->BuildStakeInfo().Find(kvtest::Res(24638)), -1);
}

TEST_F(StationStake, StationAndOffsetFromClosedForms)
{
    // A right-hand arc of radius 100 from E 1000 N 5000 heading north,
    // quarter circle, centre E 1100 N 5000.
    fixture::Built arc(200.0);
    arc.AddCurve(Pnt(1000, 5000, 0), 0.0, 100.0, 100.0 * kvtest::kPi / 2, EnumClockwise::cw);
    arc.alignment.setLength(100.0 * kvtest::kPi / 2);
    const double a = 30.0 * kvtest::kPi / 180.0;  // 30 degrees round from the start
    const struct {
        AlignmentKV* alignment;
        double designStation, designOffset;
        Pnt rod;
        double station, offset;
        int side;
    } cases[] = {
        // Straight: station = northing - 5000, offset = easting - 1000.
        {&road.alignment, 20.0, -1.0, Pnt(998.75, 5021.0, 5.0), 21.0, -1.25, 2},
        {&road.alignment, 20.0, 0.0, Pnt(1000.0004, 5020.0, 5.0), 20.0, 0.0004, 0},
        // Arc: station = 200 + R * angle, offset = R - distance to the centre
        // (positive right, towards the centre).
        {&arc.alignment, 250.0, 5.0, Pnt(1100 - 95 * std::cos(a), 5000 + 95 * std::sin(a), 5.0),
         200.0 + 100.0 * a, 5.0, 1},
        {&arc.alignment, 250.0, -3.0, Pnt(1100 - 103 * std::cos(a), 5000 + 103 * std::sin(a), 5.0),
         200.0 + 100.0 * a, -3.0, 2},
    };
    TscStat* state = app().GetState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station);
        ASSERT_EQ(bar->StakeStation(c.alignment, nullptr, 0, c.designStation, c.designOffset), 1);
        bar->FillStakeRecord(c.rod, 0);
        EXPECT_EQ(state->measureMode, 2013);
        EXPECT_NEAR(state->stake.station, c.designStation, 1e-9);
        EXPECT_NEAR(state->stake.as, c.station - c.designStation, 1e-6);
        EXPECT_NEAR(state->stake.offset, std::fabs(c.offset), 1e-6);
        EXPECT_NEAR(state->stake.offsetElev, std::fabs(c.offset) - std::fabs(c.designOffset), 1e-6);
        EXPECT_EQ(state->stake.offsetDir, c.side);
        EXPECT_EQ(bar->GetRecordProjected(), 1);
    }
    // A rod the arc does not reach (behind its start) has no station or
    // offset: the records carry them unset, not numbers of no meaning.
    ASSERT_EQ(bar->StakeStation(&arc.alignment, nullptr, 0, 250.0, 0.0), 1);
    bar->FillStakeRecord(Pnt(1000.0, 4900.0, 5.0), 0);
    EXPECT_EQ(bar->GetRecordProjected(), 0);
    EXPECT_EQ(state->stake.offset, UNSET_VALUE);
    EXPECT_EQ(state->stake.offsetElev, UNSET_VALUE);
}

TEST_F(StationStake, SlopeStakesAndTheirOffsetPoint)
{
    TscStat* state = app().GetState();
    road.alignment.stakeClElevation = 12.0;
    stk->SetFillSlope(2.0);
    stk->SetCutSlope(1.5);
    // Catch point staking at station 50 on the right, hinge 5 out.
    bar->StakeAlignment(&road.alignment, -1, 0, 1);
    bar->SlopeStaking = 1;
    bar->DesignStation = 50.0;
    bar->HingePoint.SetCoords(1005.0, 5050.0, 10.0);
    bar->DesignPoint.SetCoords(1008.0, 5050.0, 7.5);
    const Pnt rod(1008.0, 5050.0, 7.0);
    const bool cut = slopestk_getUsingCutSlope() == 1;
    const std::string slope = cut ? "CF0,DS1.500000" : "CF1,DS2.000000";
    // Hinge 3.0 away and 3.0 above: observed slope 1. Centre 8.0 away, 5.0
    // below the centreline elevation.
    const std::string fields = "ST50.000,OD1,EL7.000,GD7.500,AS0.000,HH3.000,VH-3.000,HC8.000,VC-5.000," + slope +
                               ",OB1.000000";
    // Offset stake distance 0: SL alone.
    road.alignment.stakeOffset = 0.0;
    size_t mark = Raw().size();
    bar->FillStakeRecord(rod, 1);
    EXPECT_EQ(state->measureMode, 2014);
    std::vector<std::string> records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 1u) << Since(mark);
    EXPECT_EQ(records[0], "SL," + fields);
    // Distance 2.0: SR with the distance, then DE and SD.
    road.alignment.stakeOffset = 2.0;
    mark = Raw().size();
    bar->FillStakeRecord(rod, 1);
    records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 3u) << Since(mark);
    EXPECT_EQ(records[0], "SR," + fields + ",OL2.000");
    EXPECT_EQ(records[1], "DE,PN,N 5050.000,E 1008.000,EL7.500,--");
    EXPECT_EQ(records[2], "SD,ND0.000,ED0.000,LD0.500");
    // After the stake the offset point is offered 2.0 beyond the catch
    // point on its side: offset 8 + 2 = 10 at station 50.
    session().on<CPrompt>([](kv::ui::test::WindowDriver& d) { d.click(IDOK); });
    bar->AfterStakeStored();
    session().pump();
    EXPECT_EQ(bar->SlopeOffsetStaking, 1);
    EXPECT_EQ(bar->StakeMode, 1);
    EXPECT_NEAR(bar->DesignPoint.easting, 1010.0, 1e-9);
    EXPECT_NEAR(bar->DesignPoint.northing, 5050.0, 1e-9);
    EXPECT_NEAR(bar->DesignPoint.elevation, 7.0, 1e-9);
    EXPECT_EQ(bar->DesignPoint.GetIdTxt(), kvtest::Res(24675));
    // The offset point's own record is a slope stake again with the catch
    // point's values; then alignment staking resumes.
    bar->StakingActive = 1;
    mark = Raw().size();
    bar->FillStakeRecord(Pnt(1010.0, 5050.0, 6.5), 1);
    EXPECT_EQ(state->measureMode, 2014);
    records = StakeRecords(Since(mark));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].rfind("SR,ST50.000,OD1,EL6.500,GD7.500,AS0.000,HH5.000,VH-3.000,HC10.000", 0), 0u)
        << records[0];
    bar->AfterStakeStored();
    session().pump();
    EXPECT_EQ(bar->SlopeOffsetStaking, 0);
    CAlignStakeDlg* resumed = stk->GetAlignStakeDlg();
    ASSERT_NE(resumed, nullptr);
    EXPECT_TRUE(resumed->m_hWnd && resumed->IsWindowVisible());
    resumed->HideModeless();
}

TEST_F(Store, SurfaceAndElevationStakesWithoutCutFillRecordNoDesignElevation)
{
    TscStat* state = app().GetState();
    bar->StakeElevation(12.5);
    bar->CutFill = 0.75;
    size_t mark = Raw().size();
    bar->FillStakeRecord(Pnt(1.0, 2.0, 13.25), 1);
    EXPECT_EQ(state->measureMode, 2011);
    EXPECT_NEAR(state->stake.designPnt.elevation, 12.5, 1e-9);
    EXPECT_EQ(state->stake.designPnt.GetDesc(), bar->StakeTitle);
    // The design elevation was taken where the rod stands: the design
    // point is there, 0.750 below it.
    std::vector<std::string> records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 3u) << Since(mark);
    EXPECT_EQ(records[0], "CF,EL13.2500,GD12.5000");
    EXPECT_EQ(records[1].rfind("DE,PN,N 2.000,E 1.000,EL12.500,--", 0), 0u) << records[1];
    EXPECT_EQ(records[2], "SD,ND0.000,ED0.000,LD-0.750");
    // Off the surface there is no cut/fill: no design elevation either, and
    // the records leave it empty rather than write the unset value or 0.
    bar->CutFill = UNSET_VALUE;
    mark = Raw().size();
    bar->FillStakeRecord(Pnt(1.0, 2.0, 13.25), 1);
    EXPECT_EQ(state->stake.designPnt.elevation, UNSET_VALUE);
    records = StakeRecords(Since(mark));
    ASSERT_EQ(records.size(), 3u) << Since(mark);
    EXPECT_EQ(records[0], "CF,EL13.2500,GD");
    EXPECT_EQ(records[1].rfind("DE,PN,N 2.000,E 1.000,EL,--", 0), 0u) << records[1];
    EXPECT_EQ(records[2], "SD,ND0.000,ED0.000,LD");
}

}  // namespace

// The observation read-out bar in the running main window: pages and their
// cycle, the eight stored pages as the bound of the extra pages, the
// observation handed over from another thread and the text size limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "../core/ViewedApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/G2Host.h"
#include "app/mainframe/MainFrame.h"
#include "app/totalstation/T2.h"
#include "app/tsui/ObservationToolbar.h"
#include "core/screen.h"
#include "draw/Canvas.h"

namespace {

constexpr double kUnset = -99999999.0;

class ObservationBar : public ::testing::Test {
protected:
    ObservationBar() : app(folder) {}
    void SetUp() override
    {
        ASSERT_NE(app.frame, nullptr);
        bar = app.frame->GetObservationToolbar();
        ASSERT_NE(bar, nullptr);
        app.frame->ShowObservationToolbar(1);
        app.run.session.pump();
        // The program starts on a robot that checks its level and has read
        // no tilt yet; these pages are those of an instrument without the
        // level check (the level verdict has tests of its own).
        ASSERT_EQ(app.run.app->GetT2()->SelectModel(1, 0), 1);
        ASSERT_EQ(app.run.app->GetT2()->IsLevelCheckActive(), 0);
    }
    void TearDown() override { kv::draw::release_font_caches(); }
    Shot Observation(double hz, double zenith, double slope)
    {
        Shot s;
        s.hz = hz;
        s.zenith = zenith;
        s.slopeDist = slope;
        return s;
    }

    kvtest::ProgramFolder folder;
    kvtest::ViewedApp app;
    CObservationToolbar* bar = nullptr;
};

}  // namespace

TEST_F(ObservationBar, NextPageCyclesThroughTheFixedAndExtraPages)
{
    bar->SetLayout(2, 1);
    ASSERT_EQ(bar->GetPageCount(), 4);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        seen.push_back(bar->GetCurrentPage());
        bar->SendMessage(WM_COMMAND, MAKEWPARAM(CObservationToolbar::IDC_NEXT_PAGE, 0), 0);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0}));
    // The same layout again keeps the page and the texts.
    bar->SetLayout(2, 1);
    EXPECT_EQ(bar->GetCurrentPage(), 1);
}

TEST_F(ObservationBar, ExtraPagesAreBoundByTheEightStoredPages)
{
    bar->SetLayout(4, 10);
    EXPECT_EQ(bar->GetPageCount(), CObservationToolbar::kMaxPages);
    const CString labels[3] = {L"a", L"b", L"c"};
    const CString values[3] = {L"1", L"2", L"3"};
    const int colours[3] = {255, 0, 0};
    bar->SetExtraPage(3, labels, values, colours, 1);   // page 7, the last stored
    bar->SetExtraPage(4, labels, values, colours, 1);   // page 8: none
    bar->SetExtraPage(-9, labels, values, colours, 1);  // before the first: none
    EXPECT_EQ(bar->GetPageValue(7, 0), CString(L"1"));
    EXPECT_EQ(bar->GetPageColour(7, 0), 255);
    app.run.session.pump();
    // A compact layout has no extra page to write.
    bar->SetLayout(1, 0);
    bar->SetExtraPage(0, labels, values, colours, 0);
    EXPECT_NE(bar->GetPageValue(3, 1), CString(L"2"));
}

TEST_F(ObservationBar, AnObservationFromAnotherThreadReachesThePagesOnTheWindowsThread)
{
    std::thread status([&] { bar->ShowTotalStationObservation(Observation(90.0, 60.0, 100.0),
                                                              Observation(90.0, 60.0, 100.0), nullptr); });
    status.join();
    app.run.session.pump();
    EXPECT_EQ(bar->GetLayout(), 1);
    EXPECT_FALSE(bar->GetPageValue(0, 0).IsEmpty());
    EXPECT_NE(bar->GetPageValue(0, 2).Find(L"100.000"), -1) << bar->GetPageValue(0, 2).ToUtf8();
    EXPECT_NE(bar->GetPageValue(1, 1).Find(L"86.603"), -1) << bar->GetPageValue(1, 1).ToUtf8();
    EXPECT_NE(bar->GetPageValue(1, 2).Find(L"50.000"), -1) << bar->GetPageValue(1, 2).ToUtf8();
    // Not oriented: no coordinates.
    EXPECT_TRUE(bar->GetPageValue(2, 0).IsEmpty());

    // Angles only: the distances go empty; a message takes the first line in red.
    bar->ShowTotalStationObservation(Observation(10.0, 90.0, kUnset), Observation(10.0, 90.0, kUnset), nullptr);
    app.run.session.pump();
    EXPECT_TRUE(bar->GetPageValue(0, 2).IsEmpty());
    EXPECT_FALSE(bar->GetPageValue(0, 1).IsEmpty());
    bar->ShowTotalStationObservation(Observation(10.0, 90.0, kUnset), Observation(10.0, 90.0, kUnset),
                                     L"Not level");
    app.run.session.pump();
    EXPECT_EQ(bar->GetPageValue(0, 0), CString(L"Not level"));
    EXPECT_EQ(bar->GetPageColour(0, 0), 255);
    EXPECT_TRUE(bar->GetPageValue(0, 1).IsEmpty());

}

TEST_F(ObservationBar, TextSizeStaysWithinNineAndEighteen)
{
    for (int i = 0; i < 20; ++i)
        bar->ChangeFontSize(1);
    EXPECT_EQ(bar->GetFontSize(), CObservationToolbar::kMaxFont);
    EXPECT_EQ(app.run.app->m_observationFontSize, CObservationToolbar::kMaxFont);
    for (int i = 0; i < 20; ++i)
        bar->ChangeFontSize(-1);
    EXPECT_EQ(bar->GetFontSize(), CObservationToolbar::kMinFont);
}

// On a high-resolution screen the three buttons share the bar's own font,
// 8-point Tahoma grown with the screen, not the dialog's small one.
TEST_F(ObservationBar, ButtonsTakeTheBarsFontOnAHighResolutionScreen)
{
    ASSERT_EQ(app.run.app->IsHD(), 1);
    HGDIOBJ shared = nullptr;
    for (int id : {CObservationToolbar::IDC_NEXT_PAGE, CObservationToolbar::IDC_LARGER, CObservationToolbar::IDC_SMALLER}) {
        SCOPED_TRACE(id);
        CWnd* button = bar->GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(button->SendMessage(WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        if (!shared)
            shared = font;
        EXPECT_EQ(font, shared) << "each button has a font of its own";
    }
    LOGFONT lf{};
    ASSERT_NE(::GetObject(shared, sizeof lf, &lf), 0);
    EXPECT_EQ(CString(lf.lfFaceName), CString(L"Tahoma"));
    // 8 points at the screen's density, grown by the scaling (at least twice).
    const int eightPoints = (8 * kv::screen_geometry().dpi + 36) / 72;
    EXPECT_GE(std::abs(lf.lfHeight), 2 * eightPoints - 1) << lf.lfHeight;
}

TEST_F(ObservationBar, GnssPositionsFillTheFourReceiverPagesAndKeepTheStakingPages)
{
    G2Data data;
    data.position.solutionType = 2;  // no solution: the placeholders
    G2Host::System().ShowReadout(data);
    app.run.session.pump();
    EXPECT_EQ(bar->GetLayout(), 3);
    EXPECT_EQ(bar->GetPageCount(), 4);
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(bar->GetPageValue(page, 0), CString(L"No position")) << page;
        EXPECT_EQ(bar->GetPageValue(page, 1), CString(L"Waiting for the receiver")) << page;
        EXPECT_TRUE(bar->GetPageValue(page, 2).IsEmpty()) << page;
    }

    data.position.solutionType = 32;
    data.position.position.latitude = 47.5;
    data.position.position.longitude = -8.25;
    data.position.position.height = 512.345;
    data.position.position.sdNorth = 0.012;
    data.position.position.sdEast = 0.015;
    data.position.position.sdHeight = 0.031;
    data.position.speed = 1.5;
    data.position.course = 90.0;
    data.satellites.pdop = 1.234;
    data.position.time = 45000.0 + (12 * 3600 + 34 * 60 + 56) / 86400.0;
    bar->ShowGnssPosition(data);
    app.run.session.pump();
    EXPECT_NE(bar->GetPageValue(0, 0).Find(L"47"), -1) << bar->GetPageValue(0, 0).ToUtf8();
    EXPECT_NE(bar->GetPageValue(0, 1).Find(L"8"), -1) << bar->GetPageValue(0, 1).ToUtf8();
    EXPECT_NE(bar->GetPageValue(0, 0), bar->GetPageValue(0, 1));
    EXPECT_NE(bar->GetPageValue(0, 2).Find(L"512.345"), -1) << bar->GetPageValue(0, 2).ToUtf8();
    // Either the grid position or the reason there is none.
    EXPECT_FALSE(bar->GetPageValue(1, 0).IsEmpty());
    EXPECT_FALSE(bar->GetPageValue(1, 1).IsEmpty());
    // The larger of the two horizontal spreads.
    EXPECT_NE(bar->GetPageValue(2, 0).Find(L"0.015"), -1) << bar->GetPageValue(2, 0).ToUtf8();
    EXPECT_NE(bar->GetPageValue(2, 1).Find(L"0.031"), -1) << bar->GetPageValue(2, 1).ToUtf8();
    EXPECT_EQ(bar->GetPageValue(2, 2), CString(L"1.23"));
    EXPECT_NE(bar->GetPageValue(3, 0).Find(L"1.500"), -1) << bar->GetPageValue(3, 0).ToUtf8();
    EXPECT_NE(bar->GetPageValue(3, 0).Find(L"/s"), -1);
    EXPECT_FALSE(bar->GetPageValue(3, 1).IsEmpty());
    EXPECT_EQ(bar->GetPageValue(3, 2), CString(L"12:34:56 (UTC)\n"));
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(bar->GetPageColour(0, line), 0);

    // The course is a direction as the job shows them; a receiver without
    // one sends -99, which is shown as nothing rather than as 261.
    CSurveyUtility* u = app.run.app->GetSurveyUtility();
    const int reference = u->GetDirection(0);
    const struct {
        const char* what;
        int reference;
        double course, shown;
    } courses[] = {
        {"north azimuths", 0, 301.5, 301.5},
        {"south azimuths", 1, 301.5, 121.5},
        {"south azimuths, a course a driver gives below 0", 1, -40.0, 140.0},
        {"bearings", 2, 301.5, 301.5},
    };
    for (const auto& c : courses) {
        SCOPED_TRACE(c.what);
        u->SetDirection(0, c.reference);
        data.position.course = c.course;
        bar->ShowGnssPosition(data);
        CString want;
        u->FormatAngle(want, c.shown, 1, 0, UNIT_DEG_DECIMAL, 0);
        EXPECT_EQ(bar->GetPageValue(3, 1), want);
    }
    data.position.course = -99.0;
    bar->ShowGnssPosition(data);
    EXPECT_TRUE(bar->GetPageValue(3, 1).IsEmpty()) << bar->GetPageValue(3, 1).ToUtf8();
    u->SetDirection(0, reference);
    data.position.course = 90.0;

    // A time that is no date prints -1 fields.
    data.position.time = std::nan("");
    bar->ShowGnssPosition(data);
    EXPECT_EQ(bar->GetPageValue(3, 2), CString(L"-1:-1:-1 (UTC)\n"));

    // Widened by staking: the next position keeps the layout and its page.
    bar->SetExpanded(1, 1);
    ASSERT_EQ(bar->GetLayout(), 4);
    const CString labels[3] = {L"a", L"b", L"c"}, values[3] = {L"1", L"2", L"3"};
    const int colours[3] = {0, 0, 0};
    bar->SetExtraPage(0, labels, values, colours, 1);
    bar->ShowGnssPosition(data);
    app.run.session.pump();
    EXPECT_EQ(bar->GetLayout(), 4);
    EXPECT_EQ(bar->GetPageValue(4, 0), CString(L"1"));
    EXPECT_EQ(bar->GetPageValue(2, 2), CString(L"1.23"));
    bar->SetExpanded(0, 0);
}

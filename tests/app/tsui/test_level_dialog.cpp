// The electronic level page against the fake robot: the read-out started and
// ended on every way of closing, the texts of each "T2_Message", the stored
// choices and the composed vial picture.
#include "InstDialogFixture.h"

#include <functional>

#include "app/mainframe/KeyMapDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/setup/LevelBubbleLogic.h"
#include "app/setup/ProfileT2.h"
#include "app/tsui/ObservationToolbar.h"
#include "app/tsui/T2LevelDlg.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::InstDialogTest;

namespace {

// The tilt reply of the robot: length and cross tilt in degrees.
std::string TiltReply(double length, double cross, int valid = 1)
{
    char text[160];
    std::snprintf(text, sizeof text, "%%R1P,0,2003:0,0.1,1.5,0,0,%.9f,%.9f,%d", length * kvtest::kRadPerDeg,
                  cross * kvtest::kRadPerDeg, valid);
    return text;
}

const UINT g_t2Message = ::RegisterWindowMessage(L"T2_Message");

}  // namespace

TEST_F(InstDialogTest, LevelPageEndsTheReadOutOnOkAndOnCancel)
{
    t2().SetTrackingMode(1, 1, nullptr);
    fake.Answer(2003, TiltReply(0.01, -0.005));
    for (int closing : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(closing);
        fake.ClearRequests();
        CT2LevelDlg dlg;
        session().on<CT2LevelDlg>([&](WindowDriver& d) {
            EXPECT_EQ(t2().GetLevelDialog(), d.hwnd());
            EXPECT_EQ(t2().GetTrackingMode(), 0);
            EXPECT_EQ(Calls(5043), (std::vector<std::string>{"%R1Q,5043,5043:1"}));
            // No reading yet: no texts.
            EXPECT_EQ(d.text(CT2LevelDlg::IDC_LENGTH), L"");
            ASSERT_EQ(t2().PollLevel(), 1);
            session().pump();
            EXPECT_EQ(d.text(CT2LevelDlg::IDC_LENGTH).ToUtf8(), "0\u00B000'36.0\"");
            EXPECT_EQ(d.text(CT2LevelDlg::IDC_CROSS).ToUtf8(), "-0\u00B000'18.0\"");
            // Each message refreshes them.
            fake.Answer(2003, TiltReply(0.0, 0.0, 0));
            t2().PollLevel();
            session().pump();
            EXPECT_EQ(d.text(CT2LevelDlg::IDC_LENGTH), L"Invalid Level Data");
            fake.Answer(2003, TiltReply(0.01, -0.005));
            if (closing == IDOK) {
                d.click(IDOK);
            } else {
                // What a cancelling key sends the page.
                d.wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
        });
        dlg.DoModal();
        EXPECT_EQ(t2().GetLevelDialog(), nullptr);
        EXPECT_EQ(Calls(5043), (std::vector<std::string>{"%R1Q,5043,5043:1", "%R1Q,5043,5043:0"}));
        EXPECT_EQ(t2().GetTrackingMode(), 1);
    }
}

TEST_F(InstDialogTest, LevelChoicesAreStoredAtOnce)
{
    CProfileT2& profile = *t2().GetProfile();
    profile.SetLevelTolerance(3.0);
    profile.SetLevelSecDiv(60);
    profile.SetCheckLevel(0);
    CT2LevelDlg dlg;
    session().on<CT2LevelDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(CT2LevelDlg::IDC_TOLERANCE), L"3'");
        EXPECT_EQ(d.selected_text(CT2LevelDlg::IDC_SENSITIVITY), L"60\"");
        d.choose(CT2LevelDlg::IDC_TOLERANCE, L"4'");
        EXPECT_DOUBLE_EQ(profile.GetLevelTolerance(), 4.0);
        d.choose(CT2LevelDlg::IDC_TOLERANCE, L"2'");
        EXPECT_DOUBLE_EQ(profile.GetLevelTolerance(), 2.0);
        d.choose(CT2LevelDlg::IDC_SENSITIVITY, L"20\"");
        EXPECT_EQ(profile.GetLevelSecDiv(), 20);
        d.check(CT2LevelBaseDlg::IDC_CHECK_LEVEL, true);
        EXPECT_EQ(profile.GetCheckLevel(), 1);
        d.click(IDOK);
    });
    dlg.DoModal();
}

TEST_F(InstDialogTest, LevelPictureShowsTheBubblesInAndOutOfTolerance)
{
    CProfileT2& profile = *t2().GetProfile();
    profile.SetLevelTolerance(3.0);
    profile.SetLevelSecDiv(30);
    CT2LevelDlg dlg;
    session().on<CT2LevelDlg>([&](WindowDriver& d) {
        // Level within tolerance on the length axis, out on the cross axis.
        fake.Answer(2003, TiltReply(0.02, 0.06));
        t2().PollLevel();
        session().pump();
        Look(d, "level");
        const CSTScreenBuffer& picture = dlg.GetComposed();
        ASSERT_GT(picture.GetWidth(), 0);
        // The cross tilt is beyond 3': the circular bubble is red.
        int red = 0, green = 0;
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x) {
                const BGRColor c = picture.GetPoint(x, y);
                red += c.m_R > 180 && c.m_G < 80 ? 1 : 0;
                green += c.m_G > 140 && c.m_R < 80 ? 1 : 0;
            }
        EXPECT_GT(red, 0);
        EXPECT_GT(green, 0);  // the length tube's bubble stays in
        d.click(IDOK);
    });
    dlg.DoModal();
}

// A connect levels the instrument first: the level page opens over the
// program with the read-out running, and every way out of it (OK tapped,
// the OK key, the Cancel key) ends the read-out and leaves the driver
// connected.
TEST_F(InstDialogTest, ConnectOpensTheLevelPageThatClosesByMouseAndKeys)
{
    fake.Answer(2003, TiltReply(0.01, -0.005));
    // The handheld's OK and Cancel keys, as the surveyor assigns them.
    CKeyMapDlg* keys = app.run.app->GetKeyMap();
    ASSERT_NE(keys, nullptr);
    for (int i = 0; i < CKeyMapDlg::GetShortcutCount(); ++i) {
        KeyMapItem* item = keys->GetItem(i);
        if (item && item->command == CKeyMapDlg::kPositive)
            item->key = VK_F1 + 2;
        if (item && item->command == CKeyMapDlg::kNegative)
            item->key = VK_F1 + 3;
    }
    const struct {
        const char* way;
        std::function<void(WindowDriver&)> close;
    } ways[] = {
        {"OK tapped", [](WindowDriver& d) { d.click(IDOK); }},
        {"OK key", [](WindowDriver& d) { d.press(VK_F1 + 2); }},
        {"Cancel key", [](WindowDriver& d) { d.press(VK_F1 + 3); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        t2().Disconnect(1);
        t2().SetLevelPageOnConnect(1);
        fake.ClearRequests();
        int shown = 0;
        session().on<CT2LevelDlg>([&](WindowDriver& d) {
            ++shown;
            EXPECT_EQ(t2().IsConnected(), 1);
            EXPECT_EQ(t2().GetLevelDialog(), d.hwnd());
            EXPECT_EQ(Calls(5043), (std::vector<std::string>{"%R1Q,5043,5043:1"}));
            ASSERT_EQ(t2().PollLevel(), 1);
            session().pump();
            EXPECT_EQ(d.text(CT2LevelDlg::IDC_LENGTH).ToUtf8(), "0\u00B000'36.0\"");
            w.close(d);
        });
        ASSERT_EQ(t2().Connect(nullptr), 1) << t2().GetConnectError().ToUtf8();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(t2().IsConnected(), 1);
        EXPECT_EQ(t2().GetLevelDialog(), nullptr);
        EXPECT_EQ(Calls(5043), (std::vector<std::string>{"%R1Q,5043,5043:1", "%R1Q,5043,5043:0"}));
    }
    // Declined, a connect goes straight through.
    t2().Disconnect(1);
    t2().SetLevelPageOnConnect(0);
    fake.ClearRequests();
    ASSERT_EQ(t2().Connect(nullptr), 1);
    EXPECT_TRUE(Calls(5043).empty());
    keys->LoadDefaults();
}

// The read-out bar puts the level verdict before the angles of an
// instrument that checks its level: out of tolerance or without usable tilt
// the message takes the first line in red; level, or while tracking, the
// observation shows as measured.
TEST_F(InstDialogTest, ReadOutBarReportsAnInstrumentOutOfLevelInsteadOfItsAngles)
{
    CMainFrame* frame = app.frame;
    ASSERT_NE(frame, nullptr);
    CObservationToolbar* bar = frame->GetObservationToolbar();
    ASSERT_NE(bar, nullptr);
    frame->ShowObservationToolbar(1);
    session().pump();
    t2().GetProfile()->SetLevelTolerance(3.0);
    const CString notLevel = CString(CLoadStr(15247));
    const struct {
        const char* name;
        std::string tilt;
        int tracking;
        CString message;  // empty: the angles show
    } cases[] = {
        {"level", TiltReply(0.01, -0.005), 0, CString()},
        {"cross tilt beyond 3'", TiltReply(0.01, 0.06), 0, notLevel},
        {"length tilt beyond 3'", TiltReply(-0.07, 0.0), 0, notLevel},
        {"no usable tilt", TiltReply(0.0, 0.0, 0), 0, CString(L"Invalid Level Data")},
        {"tracking", TiltReply(0.01, 0.06), 1, CString()},
    };
    Shot shot;
    shot.hz = 90.0;
    shot.zenith = 60.0;
    shot.slopeDist = 100.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Answer(2003, c.tilt);
        ASSERT_EQ(t2().PollLevel(), 1);
        t2().SetTrackingActive(c.tracking);
        bar->ShowTotalStationObservation(shot, shot, nullptr);
        session().pump();
        if (c.message.IsEmpty()) {
            EXPECT_NE(bar->GetPageValue(0, 0).Find(L"90"), -1) << bar->GetPageValue(0, 0).ToUtf8();
            EXPECT_FALSE(bar->GetPageValue(0, 1).IsEmpty());
            EXPECT_NE(bar->GetPageValue(0, 2).Find(L"100.000"), -1) << bar->GetPageValue(0, 2).ToUtf8();
            EXPECT_EQ(bar->GetPageColour(0, 0), 0);
        } else {
            EXPECT_EQ(bar->GetPageValue(0, 0), c.message);
            EXPECT_EQ(bar->GetPageValue(2, 0), c.message);
            EXPECT_EQ(bar->GetPageColour(0, 0), 255);
            EXPECT_TRUE(bar->GetPageValue(0, 1).IsEmpty());
            EXPECT_TRUE(bar->GetPageValue(0, 2).IsEmpty());
        }
    }
    t2().SetTrackingActive(0);
}

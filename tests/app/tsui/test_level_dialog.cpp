// The electronic level page against the fake robot: the read-out started and
// ended on every way of closing, the texts of each "T2_Message", the stored
// choices and the composed vial picture.
#include "InstDialogFixture.h"
#include "app/setup/LevelBubbleLogic.h"
#include "app/setup/ProfileT2.h"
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

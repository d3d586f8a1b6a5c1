// The image button: set up from the application's colour table, tips shown
// by a held touch on the virtual clock, presses ignored when asked.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/RecordingApp.h"
#include "../support/RecordingFrame.h"
#include "framework/TestDriver.h"
#include "ui/CBtn.h"
#include "ui/CHiDpi.h"

namespace {

enum : UINT { ID_STAKE = 50, ID_PLAIN = 51 };

// Members are destroyed in reverse order, so the session goes before the application it runs
// under. The frame is a bare pointer: SetUp makes it and TearDown ends it through DestroyWindow,
// not delete.
class BtnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The colours differ in their red part alone, so a colour that lands in the wrong slot of
        // the button shows up as a different number.
        app.colours.crTextIn = RGB(1, 0, 0);
        app.colours.crTextOut = RGB(2, 0, 0);
        app.colours.crTextFocus = RGB(3, 0, 0);
        app.colours.crBkIn = RGB(4, 0, 0);
        app.colours.crBkOut = 0;  // not set: the kit keeps its own
        app.colours.crBkFocus = RGB(6, 0, 0);
        frame = RecordingFrame::Make();
        ASSERT_NE(frame, nullptr);
        app.m_pMainWnd = frame;
    }
    // Buttons are locals of the test bodies, so they are already gone here. A pending hold is
    // cancelled first, so that it cannot fire at a window being torn down. The application forgets
    // its main window before the frame is destroyed, and the last pump handles whatever that
    // destruction posted.
    void TearDown() override {
        TapHold_Cancel();
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        session.pump();
    }
    // Returns 0 when GetColor does not fill in the value, so a failed read looks like black and
    // not like leftover stack contents.
    COLORREF colour(CBtn& b, BYTE index) {
        COLORREF c = 0;
        b.GetColor(index, &c);
        return c;
    }
    // The message is posted and then pumped, so it travels through the queue. Press and release
    // are separate steps so that a test can advance the virtual clock between them and choose how
    // long the press is held.
    void press(CBtn& b) {
        b.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        session.pump();
    }
    void release(CBtn& b) {
        b.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        session.pump();
    }

    RecordingApp app;
    kv::ui::test::Session session;
    RecordingFrame* frame = nullptr;
};

TEST_F(BtnTest, AddButtonTakesTheApplicationsColoursAndStyles) {
    CBtn plain;
    CRect r(10, 10, 110, 60);
    CBtn kitDefault;
    // Made with Create alone and never given the application's colours, this button supplies the
    // kit's own background for comparison with the colour left at 0 in SetUp.
    ASSERT_TRUE(kitDefault.Create(L"", WS_CHILD, CRect(0, 0, 5, 5), frame, 99));
    ASSERT_TRUE(plain.AddButton(frame, ID_PLAIN, 0, r, 0, L"Measure", 0, 32, 0));
    EXPECT_EQ(colour(plain, CCeButtonST::BTNST_COLOR_FG_IN), RGB(1, 0, 0));
    EXPECT_EQ(colour(plain, CCeButtonST::BTNST_COLOR_FG_OUT), RGB(2, 0, 0));
    EXPECT_EQ(colour(plain, CCeButtonST::BTNST_COLOR_FG_FOCUS), RGB(3, 0, 0));
    EXPECT_EQ(colour(plain, CCeButtonST::BTNST_COLOR_BK_IN), RGB(4, 0, 0));
    EXPECT_EQ(colour(plain, CCeButtonST::BTNST_COLOR_BK_OUT), colour(kitDefault, CCeButtonST::BTNST_COLOR_BK_OUT));
    EXPECT_EQ(colour(plain, CCeButtonST::BTNST_COLOR_BK_FOCUS), RGB(6, 0, 0));
    EXPECT_EQ(plain.GetTooltipText(), L"Measure");
    EXPECT_EQ(plain.GetStyle() & WS_TABSTOP, 0u);
    EXPECT_FALSE(plain.IsCheckBox());
    EXPECT_FALSE(plain.GetFlat());
    EXPECT_EQ(plain.GetIcon(), 0);
    EXPECT_FALSE(plain.HasImage());

    CBtn check;
    CRect r2(10, 70, 110, 120);
    // Apart from id, place and text, only the 1 after the text differs from the call for `plain`,
    // where it is 0. It makes a check box that can be reached with Tab.
    ASSERT_TRUE(check.AddButton(frame, ID_STAKE, 0, r2, 0, L"Auto", 1, 32, 0));
    EXPECT_NE(check.GetStyle() & WS_TABSTOP, 0u);
    EXPECT_TRUE(check.IsCheckBox());
    session.window(frame).click(ID_STAKE);
    EXPECT_EQ(check.GetCheck(), 1);
    EXPECT_EQ(std::count(frame->commands.begin(), frame->commands.end(), ID_STAKE), 1);
}

TEST_F(BtnTest, AHeldPressShowsTheTipAndAQuickOneDoesNot) {
    CBtn button;
    CRect r(100, 300, 200, 350);
    ASSERT_TRUE(button.AddButton(frame, ID_STAKE, 0, r, 0, L"Stake the point", 0, 32, 1));
    session.pump();

    press(button);
    // 500 ms is too short for a tip and 800 ms, used below, is long enough. The further 1000 ms
    // after the release would expose a hold timer that was left running.
    session.advance(500);
    release(button);
    session.advance(1000);
    EXPECT_FALSE(CPopupTip::IsShown());

    press(button);
    session.advance(800);
    ASSERT_TRUE(CPopupTip::IsShown());
    CString shown;
    button.GetTip().GetWindowText(shown);
    EXPECT_EQ(shown, L"Stake the point");
    // The tip holds the pointer: the release closes it.
    release(button);
    ::SendMessage(::GetCapture(), WM_LBUTTONUP, 0, 0);
    session.pump();
    EXPECT_FALSE(CPopupTip::IsShown());
}

// A tip whose pointer another window takes (the button under it, a dialog)
// is gone at once: the release that would end it never reaches it, and a
// tip left standing stays painted over the map.
TEST_F(BtnTest, ATipThatLosesThePointerIsGone) {
    CBtn button;
    CRect r(100, 300, 200, 350);
    ASSERT_TRUE(button.AddButton(frame, ID_STAKE, 0, r, 0, L"Select Instrument", 0, 32, 1));
    session.pump();
    press(button);
    session.advance(800);
    ASSERT_TRUE(CPopupTip::IsShown());
    ASSERT_NE(button.GetTip().GetSafeHwnd(), nullptr);
    // Takes the pointer capture away from the tip while no release has been sent, so the loss of
    // capture is the one event that can close it.
    button.SetCapture();
    session.pump();
    EXPECT_FALSE(CPopupTip::IsShown());
    // A null handle shows that the tip's window is destroyed and not merely hidden.
    EXPECT_EQ(button.GetTip().GetSafeHwnd(), nullptr);
    ::ReleaseCapture();
    release(button);
}

TEST_F(BtnTest, WithTipsOffAHeldPressShowsNothingButTheButtonWorks) {
    app.showToolTips = 0;
    CBtn button;
    CRect r(100, 300, 200, 350);
    ASSERT_TRUE(button.AddButton(frame, ID_STAKE, 0, r, 0, L"Stake", 0, 32, 1));
    press(button);
    session.advance(800);
    // The hold is still reported to the frame. The setting suppresses the tip, not the detection
    // of a held press.
    EXPECT_EQ(frame->holds.size(), 1u);
    EXPECT_FALSE(CPopupTip::IsShown());
    release(button);
    EXPECT_EQ(std::count(frame->commands.begin(), frame->commands.end(), ID_STAKE), 1) << "the press ends in a click";
    session.window(frame).click(ID_STAKE);
    // Two in total: one from the held press when it was released, one from this click.
    EXPECT_EQ(std::count(frame->commands.begin(), frame->commands.end(), ID_STAKE), 2);
}

TEST_F(BtnTest, WithoutPressFeedbackPressesAreIgnored) {
    CBtn button;
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE, CRect(100, 300, 200, 350), frame, ID_STAKE));
    // Here the window is made first and Initialize is called on it directly. Colours and the check
    // box style still arrive, but afterwards neither a long press nor a click gets through: no
    // hold, no command, no change of check state.
    button.Initialize(frame, ID_STAKE, 0, L"Quiet", 1, 32, 0);
    EXPECT_EQ(colour(button, CCeButtonST::BTNST_COLOR_FG_OUT), RGB(2, 0, 0));
    EXPECT_TRUE(button.IsCheckBox());
    press(button);
    session.advance(1000);
    EXPECT_TRUE(frame->holds.empty());
    session.window(frame).click(ID_STAKE);
    EXPECT_EQ(std::count(frame->commands.begin(), frame->commands.end(), ID_STAKE), 0);
    EXPECT_EQ(button.GetCheck(), 0);
}

TEST_F(BtnTest, ASpecialFontIsScaledTahoma) {
    app.GetHiDpi()->InitScaling();
    CBtn button;
    CRect r(0, 0, 50, 50);
    ASSERT_TRUE(button.AddButton(frame, ID_STAKE, 0, r, 0, L"", 0, 32, 0));
    button.SetSpecialFont(15, 1);
    // The second call has to replace the first font completely: the height is the scaled 13, not
    // 15, and the weight is back to 400.
    button.SetSpecialFont(13, 0);
    ASSERT_NE(button.GetSpecialFont(), nullptr);
    LOGFONT lf{};
    ASSERT_NE(button.GetSpecialFont()->GetLogFont(&lf), 0);
    EXPECT_EQ(lf.lfHeight, app.GetHiDpi()->ScaleY(13));
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(CString(lf.lfFaceName), L"Tahoma");
    // Clearing the icon of a button that has none counts as success and leaves the icon number at
    // 0.
    EXPECT_EQ(button.SetIcon(0, CSize(32, 32)), static_cast<UINT>(CCeButtonST::BTNST_OK));
    EXPECT_EQ(button.GetIcon(), 0);
}

}  // namespace

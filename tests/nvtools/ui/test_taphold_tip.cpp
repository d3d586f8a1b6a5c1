// Tap-and-hold on the virtual clock, the tip window's placement and closing,
// and the input-panel calls that do nothing here.
#include <gtest/gtest.h>

#include "../support/RecordingFrame.h"
#include "../support/TestApp.h"
#include "framework/TestDriver.h"
#include "framework/controls.h"
#include "ui/CHiDpi.h"
#include "ui/CPopupTip.h"
#include "ui/InputPanel.h"
#include "ui/TapAndHold.h"

namespace {

class HoldTest : public WithTestApp {
protected:
    void SetUp() override {
        frame = RecordingFrame::Make();
        ASSERT_NE(frame, nullptr);
        app.m_pMainWnd = frame;
        ASSERT_TRUE(button.Create(L"B", WS_CHILD | WS_VISIBLE, CRect(100, 200, 200, 260), frame, 10));
        session.pump();
        // The touch each hold stands for: a pressed button holds the pointer.
        button.SetCapture();
    }
    void TearDown() override {
        TapHold_Cancel();
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        session.pump();
    }
    CPoint screen(int x, int y) {
        CPoint p(x, y);
        button.ClientToScreen(&p);
        return p;
    }

    kv::ui::test::Session session;
    RecordingFrame* frame = nullptr;
    CButton button;
};

TEST_F(HoldTest, AHoldFiresAfter800MillisecondsWithTheTouchInScreenPixels) {
    TapHold_Start(&button, POINT{5, 7});
    session.advance(799);
    EXPECT_TRUE(frame->holds.empty());
    session.advance(1);
    ASSERT_EQ(frame->holds.size(), 1u);
    const NMTAPHOLD& hold = frame->holds[0];
    EXPECT_EQ(hold.hdr.hwndFrom, button.m_hWnd);
    EXPECT_EQ(hold.hdr.idFrom, 0u);
    EXPECT_EQ(hold.hdr.code, TAPHOLD_ID);
    EXPECT_EQ(CPoint(hold.pt), screen(5, 7));
    // Fired once: the timer is gone.
    session.advance(5000);
    EXPECT_EQ(frame->holds.size(), 1u);
}

TEST_F(HoldTest, ReleasingBeforeTheHoldShowsNothing) {
    TapHold_Start(&button, POINT{5, 7});
    session.advance(700);
    TapHold_Cancel();
    session.advance(5000);
    EXPECT_TRUE(frame->holds.empty());
}

TEST_F(HoldTest, APressElsewhereRestartsTheHoldAndTheSamePointKeepsIt) {
    TapHold_Start(&button, POINT{5, 7});
    session.advance(500);
    TapHold_Start(&button, POINT{5, 7});  // same point: the first timer runs on
    session.advance(300);
    ASSERT_EQ(frame->holds.size(), 1u);

    TapHold_Start(&button, POINT{1, 1});
    session.advance(500);
    TapHold_Start(&button, POINT{9, 9});
    session.advance(799);
    EXPECT_EQ(frame->holds.size(), 1u);
    session.advance(1);
    ASSERT_EQ(frame->holds.size(), 2u);
    EXPECT_EQ(CPoint(frame->holds[1].pt), screen(9, 9));
}

// A press whose lift the button never saw (a box opened as it began took
// it) leaves a hold running; it must not fire into a later tap, and a press
// on another button starts its own hold even at the same point.
TEST_F(HoldTest, AHoldWhoseTouchEndedElsewhereFiresNothing) {
    TapHold_Start(&button, POINT{5, 7});
    ::ReleaseCapture();
    session.advance(800);
    EXPECT_TRUE(frame->holds.empty());

    CButton other;
    ASSERT_TRUE(other.Create(L"O", WS_CHILD | WS_VISIBLE, CRect(300, 200, 400, 260), frame, 11));
    button.SetCapture();
    TapHold_Start(&button, POINT{5, 7});
    session.advance(500);
    other.SetCapture();
    TapHold_Start(&other, POINT{5, 7});
    session.advance(300);
    EXPECT_TRUE(frame->holds.empty()) << "the first button's hold was stopped";
    session.advance(500);
    ASSERT_EQ(frame->holds.size(), 1u);
    EXPECT_EQ(frame->holds[0].hdr.hwndFrom, other.m_hWnd);
    ::ReleaseCapture();
    other.DestroyWindow();
}

TEST_F(HoldTest, TheTipOpensAboveAndLeftOfTheTouchInsideTheMainWindow) {
    CPopupTip tip;
    CPoint at(300, 300);
    EXPECT_EQ(tip.Show(L"", &at, 1), 0);
    EXPECT_EQ(tip.Show(nullptr, &at, 1), 0);
    EXPECT_EQ(tip.GetSafeHwnd(), nullptr);

    ASSERT_EQ(tip.Show(L"Measure", &at, 7), 1);
    EXPECT_EQ(tip.GetOwnerValue(), 7);
    EXPECT_TRUE(CPopupTip::IsShown());
    CRect r;
    tip.GetWindowRect(&r);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 300);
    EXPECT_LT(r.left, 300 - 12);
    EXPECT_LT(r.top, 300);
    EXPECT_EQ(CWnd::GetCapture(), &tip);

    // A release anywhere closes it.
    session.window(frame).tap(10, 10);
    EXPECT_EQ(tip.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(CPopupTip::IsShown());
    EXPECT_EQ(tip.DestroyWindow(), 0);

    // Near the right and bottom edges it is moved back inside the main window.
    CRect main;
    frame->GetWindowRect(&main);
    CPoint corner(main.right + 50, main.bottom + 40);
    ASSERT_EQ(tip.Show(L"Measure", &corner, 0), 1);
    tip.GetWindowRect(&r);
    EXPECT_EQ(r.right, main.right);
    EXPECT_EQ(r.bottom, main.bottom);
    tip.DestroyWindow();

    // A text longer than the tip's width wraps at the left edge, its width wide.
    CString longText;
    for (int i = 0; i < 40; ++i) longText += L"Stake ";
    ASSERT_EQ(tip.Show(longText, &at, 0), 1);
    tip.GetWindowRect(&r);
    EXPECT_EQ(r.left, main.left);
    EXPECT_EQ(r.Width(), app.GetHiDpi()->ScaleX2(220));
    EXPECT_EQ(r.bottom, 300);
    tip.DestroyWindow();
}

TEST_F(HoldTest, EscapeClosesTheTip) {
    CPopupTip tip;
    CPoint at(300, 300);
    ASSERT_EQ(tip.Show(L"Measure", &at, 0), 1);
    tip.SendMessage(WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(tip.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(CPopupTip::IsShown());
}

TEST(InputPanel, CallsChangeNothing) {
    SIP_Open();
    SIP_SetState(1);
    SIP_MoveDown();
    EXPECT_EQ(SIP_GetState(), 0);
    EXPECT_EQ(SIP_GetHeight(), 0);
    SIP_Close();
    EXPECT_EQ(SIP_GetState(), 0);
}

}  // namespace

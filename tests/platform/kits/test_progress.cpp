// The progress window: range and steps, text, the parent's input held while
// it shows, the cancel button seen through PeekAndPump, and its picture.
#include "kits/CProgressWnd.h"
#include "kits/KitsDriver.h"
#include "kits_fixture.h"

namespace {

using kits_test::KitsFixture;
using ProgressWnd = KitsFixture;

TEST_F(ProgressWnd, PositionsStayInsideTheRange) {
    CProgressWnd p(&host, L"Export", TRUE, TRUE);
    ASSERT_NE(p.GetSafeHwnd(), nullptr);
    p.SetRange(0, 10, 3);
    EXPECT_EQ(p.StepIt(), 0);
    EXPECT_EQ(p.StepIt(), 3);
    EXPECT_EQ(p.StepIt(), 6);
    EXPECT_EQ(p.StepIt(), 9);
    EXPECT_EQ(p.GetPos(), 10);  // clamped, not 12
    EXPECT_EQ(p.SetPos(-5), 10);
    EXPECT_EQ(p.GetPos(), 0);
    p.OffsetPos(0x7fffffff);  // no wrap-around
    EXPECT_EQ(p.GetPos(), 10);
    p.SetRange(5, 1);  // reversed: held at the lower end
    EXPECT_EQ(p.GetPos(), 5);
    EXPECT_EQ(p.SetText(L"first"), CString());
    EXPECT_EQ(p.SetText(L"second"), CString(L"first"));
    p.Clear();
    EXPECT_EQ(p.GetText(), CString());
    EXPECT_EQ(p.GetPos(), 5);
}

TEST_F(ProgressWnd, CancelButtonStopsTheOperationAndParentGetsInputBack) {
    {
        CProgressWnd p(&host, L"Deleting points", FALSE, TRUE);
        EXPECT_FALSE(host.IsWindowEnabled());
        p.SetRange(0, 100, 1);
        int steps = 0;
        for (int i = 0; i < 100; ++i) {
            p.StepIt();
            ++steps;
            if (i == 4) kv::kits::test::press_cancel(session, p);
            if (!p.PeekAndPump()) break;
        }
        EXPECT_EQ(steps, 5);
        EXPECT_TRUE(p.Cancelled());
        p.Clear();
        EXPECT_FALSE(p.Cancelled());
    }
    EXPECT_TRUE(host.IsWindowEnabled());
}

// The keyboard goes back where it was once the progress window hides or
// closes, as after a modal dialog: a command waiting on it keeps working
// by its keys.
TEST_F(ProgressWnd, TheKeyboardComesBackWhenItHidesOrCloses) {
    CButton store;
    ASSERT_TRUE(store.Create(L"Store", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 110, 50), &host, 1943));
    store.SetFocus();
    ASSERT_EQ(::GetFocus(), store.m_hWnd);
    CProgressWnd kept;
    ASSERT_TRUE(kept.Create(&host, L"Measuring", FALSE, FALSE));
    kept.SetFocus();
    kept.Hide();
    EXPECT_EQ(::GetFocus(), store.m_hWnd) << "hidden";
    kept.Show();
    kept.SetFocus();
    kept.Hide();
    EXPECT_EQ(::GetFocus(), store.m_hWnd) << "shown again and hidden";
    {
        CProgressWnd once(&host, L"Turning", FALSE, TRUE);
        once.SetFocus();
    }
    EXPECT_EQ(::GetFocus(), store.m_hWnd) << "closed";
}

TEST_F(ProgressWnd, EscapeCancelsWhilePumping) {
    CProgressWnd p(&host, L"Import", FALSE, FALSE);
    p.SetFocus();
    p.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(p.PeekAndPump(TRUE));
}

TEST_F(ProgressWnd, RendersLegibly) {
    CProgressWnd p(&host, L"Exporting points", FALSE, TRUE);
    p.SetRange(0, 100, 1);
    p.SetPos(40);
    p.SetText(L"Record 400 of 1000");
    expect_picture(p.GetSafeHwnd(), "progress");
    // The bar is filled to 40 %, not beyond.
    EXPECT_EQ(pixel(p.GetSafeHwnd(), 20, 86), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(pixel(p.GetSafeHwnd(), 250, 86), GetSysColor(COLOR_WINDOW));
}

// Steps and a new text repaint only their band; what shows must be what a
// whole repaint at the same position and text shows. Steps finer than a
// pixel paint only when they fill a new pixel: the fine cases check that no
// step that shows was skipped.
TEST_F(ProgressWnd, BandRepaintsShowTheSameAsAWholeRepaint) {
    struct Case {
        BOOL smooth;
        int upper, step, steps;
        bool text;
    };
    for (const Case c : {Case{FALSE, 100, 5, 7, true}, Case{FALSE, 100, 5, 7, false}, Case{FALSE, 1000, 1, 337, false},
                         Case{TRUE, 100000, 1, 41234, false}, Case{TRUE, 7, 1, 3, false}}) {
        SCOPED_TRACE(testing::Message() << "upper " << c.upper << ", " << c.steps << " steps");
        CProgressWnd stepped(&host, L"Reading the raw data", c.smooth, TRUE);
        stepped.SetRange(0, c.upper, c.step);
        session.pump();
        for (int i = 0; i < c.steps; ++i) stepped.StepIt();
        if (c.text) stepped.SetText(L"Pass 2");
        stepped.StepIt();
        session.pump();
        const auto after = surfaces.capture(stepped.GetSafeHwnd());

        stepped.Invalidate(FALSE);
        stepped.UpdateWindow();
        session.pump();
        const auto whole = surfaces.capture(stepped.GetSafeHwnd());
        ASSERT_EQ(after.view().width, whole.view().width);
        ASSERT_EQ(after.view().height, whole.view().height);
        int differing = 0;
        for (int y = 0; y < whole.view().height; ++y)
            for (int x = 0; x < whole.view().width; ++x)
                if (after.view().at(x, y) != whole.view().at(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(pixel(stepped.GetSafeHwnd(), 20, 86), GetSysColor(COLOR_HIGHLIGHT));
    }
}

}  // namespace

// The progress window: range and steps, text, the parent's input held while
// it shows, the cancel button seen through PeekAndPump, and its picture.
#include "kits/CProgressWnd.h"
#include "kits/KitsDriver.h"

#include <stdexcept>

#include "framework/input.h"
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

// A long operation started from a dialog over the main window (the import
// from its dialog): while its progress window shows and pumps, a tap on the
// dialog's button beneath, as the screen posts it, starts nothing, and its
// Cancel still cancels. Hidden, closed, left by an exception or destroyed
// from outside, the window gives every window it held its input back, and
// one that was disabled before (the main window under a modal dialog) stays
// so.
// The dialog counts the clicks of its Import button.
struct ImportDialog : CWnd {
    int starts = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) ++starts;
        return TRUE;
    }
};

struct ProgressOverADialog : KitsFixture {
    ImportDialog dialog;
    CButton start;

    void SetUp() override {
        KitsFixture::SetUp();
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, L"Import", WS_POPUP | WS_VISIBLE, 0, 0, 480, 640, host.m_hWnd, 0));
        ASSERT_TRUE(start.Create(L"Import", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 560, 230, 630), &dialog, IDOK));
        // The dialog runs modally over the main window.
        host.EnableWindow(FALSE);
        dialog.SetActiveWindow();
        start.SetFocus();
        session.pump();
    }
    void TearDown() override {
        if (dialog.m_hWnd) dialog.DestroyWindow();
        KitsFixture::TearDown();
    }
    // A tap at the centre of the window, posted as the screen posts one.
    static void post_tap(HWND h) {
        RECT r{};
        ::GetWindowRect(h, &r);
        const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        kv::ui::post_mouse_input(WM_LBUTTONDOWN, MK_LBUTTON, at);
        kv::ui::post_mouse_input(WM_LBUTTONUP, 0, at);
    }
};

TEST_F(ProgressOverADialog, TapsBeneathStartNothingAndCancelStillWorks) {
    {
        CProgressWnd p(nullptr, L"Importing", FALSE, TRUE);
        p.SetRange(0, 100, 1);
        EXPECT_FALSE(dialog.IsWindowEnabled()) << "the dialog beneath is held";
        for (int i = 0; i < 3; ++i) {
            post_tap(start.m_hWnd);
            p.StepIt();
            EXPECT_TRUE(p.PeekAndPump());
        }
        EXPECT_EQ(dialog.starts, 0) << "no tap beneath started the work again";
        post_tap(p.GetDlgItem(IDCANCEL)->m_hWnd);
        EXPECT_FALSE(p.PeekAndPump()) << "Cancel cancels";
    }
    EXPECT_TRUE(dialog.IsWindowEnabled());
    EXPECT_FALSE(host.IsWindowEnabled()) << "the main window stays with its modal dialog";
    // The dialog takes taps again.
    post_tap(start.m_hWnd);
    session.pump();
    EXPECT_EQ(dialog.starts, 1);
}

TEST_F(ProgressOverADialog, EveryWayOutGivesTheInputBack) {
    const auto held = [&] { return !dialog.IsWindowEnabled(); };
    {
        CProgressWnd kept;
        ASSERT_TRUE(kept.Create(&host, L"Measuring", FALSE, FALSE));
        EXPECT_TRUE(held());
        kept.Hide();
        EXPECT_FALSE(held()) << "hidden";
        kept.Show();
        EXPECT_TRUE(held()) << "shown again";
        kept.Show();
        kept.Hide();
        EXPECT_FALSE(held()) << "shown twice, hidden once";
        kept.Show();
    }
    EXPECT_FALSE(held()) << "closed while shown";
    try {
        CProgressWnd p(&host, L"Exporting", FALSE, TRUE);
        EXPECT_TRUE(held());
        throw std::runtime_error("disk full");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(held()) << "left by an exception";
    {
        CProgressWnd p(&host, L"Reading", FALSE, TRUE);
        EXPECT_TRUE(held());
        ::DestroyWindow(p.GetSafeHwnd());
        EXPECT_FALSE(held()) << "destroyed from outside";
    }
    EXPECT_FALSE(held());
    EXPECT_FALSE(host.IsWindowEnabled()) << "what was disabled before is left so";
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

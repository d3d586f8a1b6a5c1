// The tool bar base: keypad Enter, Escape and Tab handling, driven through
// the framework's test driver, and the layout and scaling hooks.
#include <gtest/gtest.h>

#include <vector>

#include "../support/TestApp.h"
#include "framework/TestDriver.h"
#include "ui/CKVBaseMainFrame.h"
#include "ui/CXGToolbar.h"

namespace {

using kv::ui::DialogItem;
using kv::ui::DialogTemplate;

// The three field ids must follow one another without a gap, since bar_template counts up from
// IDC_FIRST.
enum : UINT { IDD_TOOLBAR = 7301, ID_BAR = 7302, IDC_FIRST = 101, IDC_SECOND = 102, IDC_LAST = 103 };

DialogTemplate bar_template() {
    DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = 480;
    t.cy = 40;
    for (int i = 0; i < 3; ++i) {
        DialogItem edit;
        edit.className = L"EDIT";
        edit.id = IDC_FIRST + i;
        edit.style = WS_VISIBLE | WS_TABSTOP | WS_BORDER;
        // The fields start at 10, 160 and 310 and are 140 wide, so they leave gaps of 10 and end
        // at 450, inside the bar's 480.
        edit.x = 10 + 150 * i;
        edit.y = 5;
        edit.cx = 140;
        edit.cy = 30;
        t.items.push_back(edit);
    }
    return t;
}

// Keeps the commands that reach the bar in order of arrival, so a test sees a command sent twice
// as well as one not sent.
class RecordingBar : public CXGToolbar {
public:
    std::vector<UINT> commands;
    int scalings = 0;
    void ApplyScaling() override { ++scalings; }

protected:
    afx_msg void OnCmd(UINT id) { commands.push_back(id); }
    DECLARE_MESSAGE_MAP()
};
// The range takes in the test commands 40 and 41, IDCANCEL and the page buttons 11 and 12. The
// fields 101 to 103 lie outside it, so their own notifications never enter the list.
BEGIN_MESSAGE_MAP(RecordingBar, CXGToolbar)
ON_COMMAND_RANGE(1, 99, OnCmd)
END_MESSAGE_MAP()

class ToolbarTest : public WithTestApp {
protected:
    void SetUp() override {
        // Registered before the bar is created, because Create finds the template by this number.
        kv::ui::add_dialog_template(IDD_TOOLBAR, bar_template());
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, L"Main"));
        app.m_pMainWnd = frame;
        ASSERT_TRUE(bar.Create(frame, IDD_TOOLBAR, CBRS_TOP | WS_VISIBLE, ID_BAR));
        session.pump();
    }
    void TearDown() override {
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        session.pump();
        // Removed only after the frame, and the bar with it, has been destroyed.
        kv::ui::remove_dialog_template(IDD_TOOLBAR);
    }
    int focus() { return session.window(&bar).focus_id(); }
    void focus_on(int id) {
        bar.GetDlgItem(id)->SetFocus();
        session.pump();
    }

    kv::ui::test::Session session;
    CFrameWnd* frame = nullptr;
    RecordingBar bar;
};

TEST_F(ToolbarTest, KeysPassUntouchedUntilTheBarIsInitialised) {
    EXPECT_EQ(bar.scalings, 1) << "scaled when its dialog was initialised";
    // SetUp does not call SetInitialized, so even with a focus control and its command in place
    // neither key may do anything.
    bar.SetFocusCmd(bar.GetDlgItem(IDC_SECOND), 40);
    focus_on(IDC_SECOND);
    session.window(&bar).press(VK_RETURN);
    session.window(&bar).press(VK_ESCAPE);
    EXPECT_TRUE(bar.commands.empty());
    EXPECT_EQ(focus(), IDC_SECOND);
}

TEST_F(ToolbarTest, EnterMovesToTheNextFieldAndWrapsAtTheLast) {
    bar.SetInitialized(1);
    focus_on(IDC_FIRST);
    session.window(&bar).press(VK_RETURN);
    EXPECT_EQ(focus(), IDC_SECOND);
    focus_on(IDC_LAST);
    session.window(&bar).press(VK_RETURN);
    EXPECT_EQ(focus(), IDC_FIRST);
    EXPECT_TRUE(bar.commands.empty());

    // With tabbing off Enter leaves the keyboard where it is. The focus is on the first field
    // here, so a move would show as IDC_SECOND.
    bar.SetTab(0);
    session.window(&bar).press(VK_RETURN);
    EXPECT_EQ(focus(), IDC_FIRST);
}

TEST_F(ToolbarTest, EnterInTheFocusControlSendsItsCommandOnce) {
    bar.SetInitialized(1);
    bar.SetFocusCmd(bar.GetDlgItem(IDC_SECOND), 40);
    focus_on(IDC_SECOND);
    session.window(&bar).press(VK_RETURN);
    EXPECT_EQ(bar.commands, std::vector<UINT>{40});
    EXPECT_EQ(focus(), IDC_SECOND);

    // Elsewhere Enter only moves on.
    bar.commands.clear();
    focus_on(IDC_FIRST);
    session.window(&bar).press(VK_RETURN);
    EXPECT_TRUE(bar.commands.empty());
    EXPECT_EQ(focus(), IDC_SECOND);
}

TEST_F(ToolbarTest, EscapeSendsTheEscapeCommandEvenInTheFocusControl) {
    bar.SetInitialized(1);
    bar.SetFocusCmd(bar.GetDlgItem(IDC_SECOND), 40);
    focus_on(IDC_SECOND);
    session.window(&bar).press(VK_ESCAPE);
    // IDCANCEL is what Escape sends until SetEscapeCmd names another command; the 40 of the focus
    // control belongs to Enter alone.
    EXPECT_EQ(bar.commands, std::vector<UINT>{IDCANCEL});
    bar.SetEscapeCmd(41);
    session.window(&bar).press(VK_ESCAPE);
    EXPECT_EQ(bar.commands, (std::vector<UINT>{IDCANCEL, 41}));
}

TEST_F(ToolbarTest, EveryResizeRaisesLayoutPending) {
    EXPECT_EQ(bar.GetLayoutPending(), 1);
    // The flag is already raised after SetUp, so it is lowered first to show that the resize
    // raises it.
    bar.SetLayoutPending(0);
    bar.MoveWindow(0, 0, 300, 40);
    EXPECT_EQ(bar.GetLayoutPending(), 1);
}

// The main window with a bar at work, and a second bar beside it whose
// buttons only change what is shown (a page button): Enter pressed after a
// tap on such a button runs the working bar's command, as a keypad's Enter
// must, instead of walking the keyboard round the page buttons.
enum : UINT { IDD_PAGE_BAR = 7303, ID_PAGE_BAR = 7304, IDC_PAGE = 11, IDC_LARGER = 12, IDC_FIELD = 13 };

class WorkingFrame : public CKVBaseMainFrame {
public:
    // Not owned: it points to the fixture's worker bar, or is null when no bar is at work, and a
    // test may change it between key presses.
    CDialogBar* worker = nullptr;
    CDialogBar* GetWorkerToolbar() override { return worker; }
};

DialogTemplate page_bar_template() {
    DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = 480;
    t.cy = 40;
    const struct {
        const wchar_t* cls;
        int id;
    } items[] = {{L"BUTTON", IDC_PAGE}, {L"BUTTON", IDC_LARGER}, {L"EDIT", IDC_FIELD}};
    int x = 10;
    for (const auto& item : items) {
        DialogItem d;
        d.className = item.cls;
        d.id = item.id;
        // The field is the only item that is not a push button, which lets the tests set Enter on
        // a button against Enter in a field.
        d.style = WS_VISIBLE | WS_TABSTOP | (item.id == IDC_FIELD ? WS_BORDER : BS_PUSHBUTTON);
        d.x = x;
        d.y = 5;
        d.cx = 100;
        d.cy = 30;
        t.items.push_back(d);
        x += 110;
    }
    return t;
}

class EnterBelongsToTheWorker : public WithTestApp {
protected:
    void SetUp() override {
        kv::ui::add_dialog_template(IDD_TOOLBAR, bar_template());
        kv::ui::add_dialog_template(IDD_PAGE_BAR, page_bar_template());
        frame = new WorkingFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"Main"));
        app.m_pMainWnd = frame;
        ASSERT_TRUE(worker.Create(frame, IDD_TOOLBAR, CBRS_BOTTOM | WS_VISIBLE, ID_BAR));
        ASSERT_TRUE(pages.Create(frame, IDD_PAGE_BAR, CBRS_TOP | WS_VISIBLE, ID_PAGE_BAR));
        worker.SetInitialized(1);
        worker.SetFocusCmd(worker.GetDlgItem(IDC_SECOND), 40);
        // This bar gets no SetFocusCmd, so it has no command of its own for Enter.
        pages.SetInitialized(1);
        frame->worker = &worker;
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        session.pump();
    }
    void TearDown() override {
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        session.pump();
        kv::ui::remove_dialog_template(IDD_TOOLBAR);
        kv::ui::remove_dialog_template(IDD_PAGE_BAR);
    }
    // Enter pressed as a keypad sends it: to whatever has the keyboard.
    void enter() {
        // The focus is asked for at every press, so a second Enter goes wherever the first one
        // left the keyboard.
        session.window(::GetFocus()).press(VK_RETURN);
        session.pump();
    }

    kv::ui::test::Session session;
    WorkingFrame* frame = nullptr;
    RecordingBar worker;
    RecordingBar pages;
};

TEST_F(EnterBelongsToTheWorker, AfterATapOnAPageButtonEnterRunsTheWorkersCommandOnce) {
    session.window(&pages).click(IDC_PAGE);
    ASSERT_EQ(session.window(&pages).focus_id(), IDC_PAGE) << "the tap took the keyboard";
    // The tap itself records 11 once. The same list after Enter proves that Enter did not press
    // the button again.
    ASSERT_EQ(pages.commands, std::vector<UINT>{IDC_PAGE});
    enter();
    EXPECT_EQ(worker.commands, std::vector<UINT>{40});
    EXPECT_EQ(pages.commands, std::vector<UINT>{IDC_PAGE}) << "no page turned, no other button pressed";
    // The keyboard is back where the next Enter does the same.
    EXPECT_EQ(session.window(&worker).focus_id(), IDC_SECOND);
    // This press starts in the worker's own focus control, not on a page button, and must send the
    // same command.
    enter();
    EXPECT_EQ(worker.commands, (std::vector<UINT>{40, 40}));
}

TEST_F(EnterBelongsToTheWorker, AFieldAWorkerWithoutCommandOrNoWorkerKeepEnter) {
    // A field of the other bar: Enter moves on to its next field, as before.
    session.window(&pages).click(IDC_FIELD);
    ASSERT_EQ(session.window(&pages).focus_id(), IDC_FIELD);
    enter();
    EXPECT_TRUE(worker.commands.empty());
    EXPECT_NE(session.window(&pages).focus_id(), IDC_FIELD);

    const struct {
        const char* what;
        bool noWorker, noCommand, hidden;
    } cases[] = {{"no bar at work", true, false, false},
                 {"a worker without a command for Enter", false, true, false},
                 {"a worker hidden", false, false, true}};
    // The cases share one fixture, so each pass sets the worker, its focus control and its
    // visibility anew and inherits nothing from the pass before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->worker = c.noWorker ? nullptr : &worker;
        worker.SetFocusCmd(c.noCommand ? nullptr : worker.GetDlgItem(IDC_SECOND), 40);
        worker.ShowWindow(c.hidden ? SW_HIDE : SW_SHOW);
        // Puts the keyboard back on a page button, since the Enter of the previous pass may have
        // moved it.
        session.window(&pages).click(IDC_LARGER);
        enter();
        // The list is not cleared between passes, so it must stay empty through all three.
        EXPECT_TRUE(worker.commands.empty());
        EXPECT_NE(session.window(&worker).focus_id(), IDC_SECOND);
    }
}

}  // namespace

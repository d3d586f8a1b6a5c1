// The tool bar base: keypad Enter, Escape and Tab handling, driven through
// the framework's test driver, and the layout and scaling hooks.
#include <gtest/gtest.h>

#include <vector>

#include "../support/TestApp.h"
#include "framework/TestDriver.h"
#include "ui/CXGToolbar.h"

namespace {

using kv::ui::DialogItem;
using kv::ui::DialogTemplate;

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
        edit.x = 10 + 150 * i;
        edit.y = 5;
        edit.cx = 140;
        edit.cy = 30;
        t.items.push_back(edit);
    }
    return t;
}

class RecordingBar : public CXGToolbar {
public:
    std::vector<UINT> commands;
    int scalings = 0;
    void ApplyScaling() override { ++scalings; }

protected:
    afx_msg void OnCmd(UINT id) { commands.push_back(id); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RecordingBar, CXGToolbar)
ON_COMMAND_RANGE(1, 99, OnCmd)
END_MESSAGE_MAP()

class ToolbarTest : public WithTestApp {
protected:
    void SetUp() override {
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
    EXPECT_EQ(bar.commands, std::vector<UINT>{IDCANCEL});
    bar.SetEscapeCmd(41);
    session.window(&bar).press(VK_ESCAPE);
    EXPECT_EQ(bar.commands, (std::vector<UINT>{IDCANCEL, 41}));
}

TEST_F(ToolbarTest, EveryResizeRaisesLayoutPending) {
    EXPECT_EQ(bar.GetLayoutPending(), 1);
    bar.SetLayoutPending(0);
    bar.MoveWindow(0, 0, 300, 40);
    EXPECT_EQ(bar.GetLayoutPending(), 1);
}

}  // namespace

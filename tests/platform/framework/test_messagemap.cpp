#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/CWinApp.h"
#include "framework/TestDriver.h"
#include "framework/controls.h"

namespace {

const UINT g_registered = RegisterWindowMessage(L"OptionTreeUpdate");

std::vector<std::string>* g_trace = nullptr;
void note(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

class CBaseWnd : public CWnd {
public:
    int paints = 0;
    std::vector<UINT_PTR> timers;

protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        ++paints;
    }
    afx_msg void OnTimer(UINT_PTR id) { timers.push_back(id); }
    afx_msg void OnCommandA() { note("base A"); }
    afx_msg void OnCommandB() { note("base B"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_COMMAND(100, OnCommandA)
ON_COMMAND(101, OnCommandB)
END_MESSAGE_MAP()

// A control that handles its own click first; `keep` decides whether the
// parent still gets it.
class CReflectButton : public CButton {
public:
    BOOL keep = TRUE;

protected:
    afx_msg BOOL OnReflectedClick() {
        note("button reflect");
        return keep;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

class CReflectEdit : public CEdit {
protected:
    afx_msg void OnChanged() { note("edit reflect change"); }
    afx_msg void OnClick(NMHDR* n, LRESULT* r) {
        note("edit reflect notify " + std::to_string(static_cast<int>(n->code)));
        *r = 7;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectEdit, CEdit)
ON_CONTROL_REFLECT(EN_CHANGE, OnChanged)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
END_MESSAGE_MAP()

class CTestWnd : public CBaseWnd {
public:
    CReflectButton button;
    CReflectEdit edit;
    int sizeCx = 0, sizeCy = 0;
    BOOL exAnswer = TRUE;
    BOOL consumeKeys = FALSE;

protected:
    afx_msg void OnSize(UINT, int cx, int cy) {
        sizeCx = cx;
        sizeCy = cy;
    }
    afx_msg LRESULT OnUserMessage(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
    afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) {
        note("registered " + std::to_string(w));
        return 1;
    }
    afx_msg void OnCommandA() { note("derived A"); }
    afx_msg void OnRange(UINT id) { note("range " + std::to_string(id)); }
    afx_msg BOOL OnCommandEx(UINT id) {
        note("ex " + std::to_string(id));
        return exAnswer;
    }
    afx_msg void OnButton() { note("parent click"); }
    afx_msg void OnEditChange() { note("parent edit change"); }
    afx_msg void OnNotifyClick(NMHDR*, LRESULT* r) {
        note("parent notify");
        *r = 3;
    }
    afx_msg void OnUpdateA(CCmdUI* ui) { ui->Enable(FALSE); }
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN) note("parent pretranslate");
        return consumeKeys;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestWnd, CBaseWnd)
ON_WM_SIZE()
ON_MESSAGE(WM_USER + 5, OnUserMessage)
ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
ON_COMMAND(100, OnCommandA)
ON_COMMAND_RANGE(200, 210, OnRange)
ON_COMMAND_EX(300, OnCommandEx)
ON_BN_CLICKED(10, OnButton)
ON_EN_CHANGE(11, OnEditChange)
ON_NOTIFY(NM_CLICK, 12, OnNotifyClick)
ON_NOTIFY(NM_CLICK, 11, OnNotifyClick)
ON_UPDATE_COMMAND_UI(100, OnUpdateA)
END_MESSAGE_MAP()

class MessageMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_trace = &trace;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"test", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0));
        ASSERT_TRUE(wnd.button.Create(L"B", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &wnd, 10));
        ASSERT_TRUE(wnd.edit.Create(WS_VISIBLE | WS_TABSTOP, CRect(0, 30, 50, 50), &wnd, 11));
        session.pump();
        trace.clear();
    }
    void TearDown() override { g_trace = nullptr; }
    kv::ui::test::Session session;
    std::vector<std::string> trace;
    CTestWnd wnd;
};

TEST_F(MessageMapTest, WindowMessagesReachTheirTypedHandlers) {
    EXPECT_EQ(wnd.sizeCx, 200);
    EXPECT_EQ(wnd.sizeCy, 100);
    EXPECT_GE(wnd.paints, 1);  // the base class's entry
    EXPECT_EQ(wnd.SendMessage(WM_USER + 5, 2, 3), 5);
    EXPECT_EQ(wnd.SendMessage(g_registered, 9, 0), 1);
    wnd.SetTimer(4, 100);
    session.advance(250);
    EXPECT_EQ(wnd.timers, (std::vector<UINT_PTR>{4, 4}));
    EXPECT_EQ(trace, (std::vector<std::string>{"registered 9"}));
    // A message with no entry goes to the default procedure.
    EXPECT_EQ(wnd.SendMessage(WM_USER + 6, 2, 3), 0);
}

TEST_F(MessageMapTest, CommandsSearchTheMostDerivedMapFirst) {
    struct Case {
        UINT id;
        std::vector<std::string> want;
    } cases[] = {
        {100, {"derived A"}}, {101, {"base B"}}, {205, {"range 205"}}, {211, {}}, {300, {"ex 300"}},
    };
    for (const auto& c : cases) {
        trace.clear();
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        EXPECT_EQ(trace, c.want) << c.id;
    }
    wnd.exAnswer = FALSE;
    EXPECT_FALSE(wnd.OnCmdMsg(300, CN_COMMAND, nullptr, nullptr));
    wnd.exAnswer = TRUE;
    EXPECT_TRUE(wnd.OnCmdMsg(300, CN_COMMAND, nullptr, nullptr));

    // Command state: the update handler, or disabled when nothing handles it.
    CCmdUI ui;
    ui.m_nID = 100;
    ui.m_pOther = &wnd.button;
    ui.DoUpdate(&wnd, TRUE);
    EXPECT_FALSE(wnd.button.IsWindowEnabled());
    wnd.button.EnableWindow(TRUE);
    ui.m_nID = 101;  // a command handler, no update handler: left enabled
    ui.DoUpdate(&wnd, TRUE);
    EXPECT_TRUE(wnd.button.IsWindowEnabled());
    ui.m_nID = 999;
    ui.DoUpdate(&wnd, TRUE);
    EXPECT_FALSE(wnd.button.IsWindowEnabled());
}

TEST_F(MessageMapTest, ReflectionExDecidesWhetherTheParentStillGetsIt) {
    auto w = session.window(&wnd);
    wnd.button.keep = TRUE;
    w.click(10);
    EXPECT_EQ(trace, (std::vector<std::string>{"button reflect"}));
    trace.clear();
    wnd.button.keep = FALSE;
    w.click(10);
    EXPECT_EQ(trace, (std::vector<std::string>{"button reflect", "parent click"}));
    // The plain form keeps the notification from the parent.
    trace.clear();
    w.type(11, L"a");
    EXPECT_EQ(trace, (std::vector<std::string>{"edit reflect change"}));
}

TEST_F(MessageMapTest, NotificationsAreReflectedOrRoutedById) {
    NMHDR n{wnd.edit.m_hWnd, 11, NM_CLICK};
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 11, reinterpret_cast<LPARAM>(&n)), 7);
    EXPECT_EQ(trace, (std::vector<std::string>{"edit reflect notify " + std::to_string(static_cast<int>(NM_CLICK))}));
    trace.clear();
    NMHDR m{nullptr, 12, NM_CLICK};
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&m)), 3);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent notify"}));
}

TEST_F(MessageMapTest, PreTranslateWalksFromTheTargetUpAndCanConsume) {
    CWinApp app;
    app.m_pMainWnd = &wnd;
    auto w = session.window(&wnd);
    w.type(11, L"");  // focus the edit
    wnd.consumeKeys = FALSE;
    w.press('X');
    EXPECT_EQ(wnd.edit.GetWindowTextLength(), 1);  // translated to a character
    EXPECT_EQ(trace.front(), "parent pretranslate");
    wnd.consumeKeys = TRUE;
    w.press('Y');
    EXPECT_EQ(wnd.edit.GetWindowTextLength(), 1);
    app.m_pMainWnd = nullptr;
}

// A window object that deletes itself when its window goes.
class CSelfDeleting : public CWnd {
public:
    static int alive;
    CSelfDeleting() { ++alive; }
    ~CSelfDeleting() override { --alive; }

protected:
    void PostNcDestroy() override { delete this; }
    afx_msg void OnClose() {
        note("closing");
        DestroyWindow();
        // Nothing of the object may be touched from here on.
    }
    afx_msg LRESULT OnDie(WPARAM, LPARAM) {
        DestroyWindow();
        return 5;
    }
    DECLARE_MESSAGE_MAP()
};
int CSelfDeleting::alive = 0;
BEGIN_MESSAGE_MAP(CSelfDeleting, CWnd)
ON_WM_CLOSE()
ON_MESSAGE(WM_USER + 1, OnDie)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, WindowsDeletingThemselvesInsideTheirHandlers) {
    auto* a = new CSelfDeleting;
    ASSERT_TRUE(a->CreateEx(0, nullptr, L"a", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, 0));
    HWND ha = a->m_hWnd;
    auto* b = new CSelfDeleting;
    ASSERT_TRUE(b->CreateEx(0, nullptr, L"b", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, 0));
    HWND hb = b->m_hWnd;
    EXPECT_EQ(CSelfDeleting::alive, 2);
    ::PostMessage(ha, WM_CLOSE, 0, 0);
    ::PostMessage(ha, WM_USER + 1, 0, 0);  // arrives after the window is gone
    session.pump();
    EXPECT_FALSE(::IsWindow(ha));
    EXPECT_EQ(::SendMessage(hb, WM_USER + 1, 0, 0), 5);
    EXPECT_FALSE(::IsWindow(hb));
    EXPECT_EQ(CSelfDeleting::alive, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"closing"}));
}

TEST_F(MessageMapTest, ObjectsAndHandlesStayConsistent) {
    // The object's destructor takes its window with it; the handle is stale.
    HWND h;
    {
        CBaseWnd temp;
        ASSERT_TRUE(temp.CreateEx(0, nullptr, L"t", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
        h = temp.m_hWnd;
        EXPECT_EQ(CWnd::FromHandlePermanent(h), &temp);
    }
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    // A window destroyed under its object leaves the object without a handle.
    CBaseWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, L"o", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    ::DestroyWindow(other.m_hWnd);
    EXPECT_EQ(other.m_hWnd, nullptr);
    // A plain window gets a temporary object that follows it.
    HWND plain = ::CreateWindowEx(0, L"STATIC", L"p", WS_POPUP, 0, 0, 5, 5, nullptr, 0, nullptr, nullptr);
    CWnd* tmp = CWnd::FromHandle(plain);
    ASSERT_NE(tmp, nullptr);
    EXPECT_EQ(CWnd::FromHandle(plain), tmp);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    // Subclassing puts the object's map in front of the control's procedure.
    CReflectEdit sub;
    HWND e = ::CreateWindowEx(0, L"EDIT", L"", WS_POPUP, 0, 0, 5, 5, nullptr, 0, nullptr, nullptr);
    ASSERT_TRUE(sub.SubclassWindow(e));
    EXPECT_FALSE(CWnd().SubclassWindow(e));  // one object per window
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLong(e, GWL_WNDPROC)), &AfxWndProc);
    ::SetWindowText(e, L"xy");
    EXPECT_EQ(sub.GetWindowTextLength(), 2);  // the control's own procedure still runs
    sub.DestroyWindow();
    ::DestroyWindow(plain);
}

}  // namespace

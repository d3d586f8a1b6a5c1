/*
 * Exercises modal and modeless dialogs by acting as their user. A test usually registers a handler
 * with the session and then calls DoModal; the handler runs inside the modal loop, types, clicks
 * and reads controls through a WindowDriver, and ends the dialog so that DoModal can return. The
 * fixture supplies what the dialogs need beforehand: registered templates and a main window that
 * serves as owner. Counters and flags in the dialog object are shared between its message handlers
 * and the test, which reads them during the loop and again after the window is gone. One test adds
 * a worker thread, and its turns with the test are set by numbered steps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "core/timeapi.h"
#include "framework/CDialog.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "framework/TestDriver.h"
#include "framework/controls.h"

#include "TemplateItem.h"

namespace {

using kv::ui::DialogItem;
using kv::ui::DialogTemplate;
using kv::ui::test::Session;
using kv::ui::test::WindowDriver;

// IDD_MISSING gets no template in the fixture, so creating a dialog from it must fail.
enum : int {
    IDD_SAMPLE = 900,
    IDD_CONFIRM = 901,
    IDD_MISSING = 999,
    IDC_NAME = 1001,
    IDC_COUNT = 1002,
    IDC_APPLY = 1003,
    IDC_HIDDEN = 1004,
    IDC_LABEL = 1005,
};

using kvtest::item;

// A small dialog: a name, a count, an Apply button and OK / Cancel.
DialogTemplate sample_template() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 240;
    t.cy = 160;
    t.caption = L"Sample";
    t.items = {
        item(L"STATIC", IDC_LABEL, L"Point name", 0, 5, 5, 80, 20),
        item(L"EDIT", IDC_NAME, L"", WS_TABSTOP | WS_BORDER, 90, 5, 100, 20),
        item(L"EDIT", IDC_COUNT, L"", WS_TABSTOP | WS_BORDER | ES_NUMBER, 90, 30, 100, 20),
        item(L"BUTTON", IDC_APPLY, L"Apply", WS_TABSTOP | BS_PUSHBUTTON, 5, 60, 60, 25),
        item(L"BUTTON", IDOK, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 70, 120, 60, 25),
        item(L"BUTTON", IDCANCEL, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 140, 120, 60, 25),
    };
    // The hidden field goes in last because the next statement clears the visible bit through
    // items.back(). It keeps WS_TABSTOP, so Tab has to skip it for being invisible and not for
    // lacking the style.
    t.items.push_back(item(L"EDIT", IDC_HIDDEN, L"", WS_TABSTOP, 5, 90, 50, 20));
    t.items.back().style &= ~WS_VISIBLE;
    return t;
}

DialogTemplate confirm_template() {
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 120;
    t.cy = 60;
    t.caption = L"Confirm";
    t.items = {item(L"BUTTON", IDOK, L"Yes", WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 30, 50, 20),
               item(L"BUTTON", IDCANCEL, L"No", WS_TABSTOP, 60, 30, 50, 20)};
    return t;
}

// Having a class of its own is what lets session.on<CConfirmDlg> tell this dialog from the sample
// dialog that is open around it.
class CConfirmDlg : public CDialog {
public:
    CConfirmDlg(CWnd* parent = nullptr) : CDialog(IDD_CONFIRM, parent) {}
};

class CSampleDlg : public CDialog {
public:
    explicit CSampleDlg(CWnd* parent = nullptr) : CDialog(IDD_SAMPLE, parent) {}
    CString m_name = L"P1";
    int m_count = 3;
    int applies = 0;
    // The handler copies paints here in its first statement, so a value above zero proves the
    // dialog was painted before the handler got control.
    int paintsBeforeHandler = 0;
    int paints = 0;
    int ticks = 0;
    int posts = 0;
    bool confirmOnLeavingName = false;
    int confirmAnswer = 0;
    bool focusSetByDialog = false;

protected:
    // Runs in both directions: pDX decides whether members fill the controls or controls fill the
    // members. Each check directly follows the transfer of its own field, because a failed check
    // puts the focus on the control exchanged last. A failure also stops the exchange midway: with
    // 500 in the count, m_name has been stored already and m_count holds 500, although the dialog
    // stays open.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 99);
    }
    // The base call comes first, since it loads the controls from the members. The return value
    // decides the focus: TRUE lets the framework focus the first tab stop, FALSE keeps the focus
    // set here.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetTimer(1, 1000);
        if (focusSetByDialog) {
            GetDlgItem(IDC_COUNT)->SetFocus();
            return FALSE;
        }
        return TRUE;
    }
    afx_msg void OnApply() {
        // A refused exchange is not counted, so applies tells how often the fields were valid when
        // Apply was pressed.
        if (UpdateData(TRUE)) ++applies;
    }
    afx_msg void OnPaint() {
        // Constructing the paint context validates the window. Without it the update region would
        // stay dirty and WM_PAINT would keep coming back.
        CPaintDC dc(this);
        ++paints;
    }
    afx_msg void OnTimer(UINT_PTR id) {
        if (id == 1) ++ticks;
    }
    // Runs on the dialog's own thread when its loop dispatches the message, not on the thread that
    // posted it, so posts can be a plain int.
    afx_msg LRESULT OnWorkerPost(WPARAM, LPARAM) {
        ++posts;
        return 0;
    }
    afx_msg void OnNameKillFocus() {
        // A check on leaving the field that asks the user in a dialog of its own.
        if (!confirmOnLeavingName) return;
        // Cleared before the inner dialog opens, so this works once. When the name loses the focus
        // again, on the second press of OK, the handler returns at once and the dialog can close.
        confirmOnLeavingName = false;
        CConfirmDlg confirm(this);
        confirmAnswer = static_cast<int>(confirm.DoModal());
    }
    DECLARE_MESSAGE_MAP()
};

// The number is assigned at run time, which is why the map below uses ON_REGISTERED_MESSAGE with
// this variable instead of a constant message entry.
const UINT g_workerMessage = RegisterWindowMessage(L"CGPSSerial_Message");

BEGIN_MESSAGE_MAP(CSampleDlg, CDialog)
ON_BN_CLICKED(IDC_APPLY, OnApply)
ON_WM_PAINT()
ON_WM_TIMER()
ON_REGISTERED_MESSAGE(g_workerMessage, OnWorkerPost)
ON_EN_KILLFOCUS(IDC_NAME, OnNameKillFocus)
END_MESSAGE_MAP()

// The main window the dialogs belong to; it sees the keys of its dialogs
// after their own windows have declined them.
class CMainWnd : public CWnd {
public:
    std::vector<UINT> keys;
    // Zero matches none of the keys pressed in these tests, so by default the window records keys
    // without consuming them.
    UINT swallow = 0;
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message != WM_KEYDOWN) return FALSE;
        // Recorded before the swallow test, so keys holds each key-down that got this far,
        // consumed or not.
        keys.push_back(static_cast<UINT>(pMsg->wParam));
        return pMsg->wParam == swallow;
    }
};

// Members are destroyed in reverse order: the window first, then the session, then the
// application. TearDown has already destroyed the window's handle by then.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        kv::ui::add_dialog_template(IDD_SAMPLE, sample_template());
        kv::ui::add_dialog_template(IDD_CONFIRM, confirm_template());
        ASSERT_TRUE(main.CreateEx(0, nullptr, L"Main", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 480, 640, nullptr, 0));
        app.m_pMainWnd = &main;
        // Works off the messages left from creating the window, so that a test starts with them
        // out of the way.
        session.pump();
    }
    void TearDown() override {
        // The application lets go of the window before it is destroyed, so it holds no pointer to
        // a main window that is going away.
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
        kv::ui::remove_dialog_template(IDD_SAMPLE);
        kv::ui::remove_dialog_template(IDD_CONFIRM);
    }
    CWinApp app;
    Session session;
    CMainWnd main;
};

TEST_F(DialogTest, SampleDialogIsDrivenThroughItsFieldsAndEndsWithOk) {
    CSampleDlg dlg;
    session.on<CSampleDlg>([&](WindowDriver& d) {
        dlg.paintsBeforeHandler = dlg.paints;
        EXPECT_EQ(d.title(), L"Sample");
        EXPECT_FALSE(main.IsWindowEnabled()) << "the owner is disabled while the dialog runs";
        EXPECT_EQ(d.focus_id(), IDC_NAME) << "first tab stop";
        EXPECT_EQ(d.text(IDC_NAME), L"P1");
        EXPECT_EQ(d.text(IDC_COUNT), L"3");
        d.type(IDC_NAME, L"Stn12");
        d.type(IDC_COUNT, L"x42");  // the letter is refused by a numbers-only field
        EXPECT_EQ(d.text(IDC_COUNT), L"42");
        // Apply transfers the fields without closing the dialog, so the count of 42 has to pass
        // the range check here and again on OK.
        d.click(IDC_APPLY);
        EXPECT_EQ(dlg.applies, 1);
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_GT(dlg.paintsBeforeHandler, 0) << "painted before the handler runs";
    EXPECT_EQ(dlg.m_name, L"Stn12");
    EXPECT_EQ(dlg.m_count, 42);
    // Only the window is gone. The C++ object lives on the test's stack, which is why its members
    // can still be read after DoModal.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(DialogTest, FailedCheckKeepsTheDialogOpenWithTheFieldFocused) {
    CSampleDlg dlg;
    // The answer has to be waiting before the check fails, because the failure shows its box from
    // inside the click on OK.
    session.on_message_box(IDOK, L"between 1 and 99");
    session.on<CSampleDlg>([&](WindowDriver& d) {
        d.type(IDC_COUNT, L"500");
        d.click(IDOK);
        ASSERT_TRUE(d.exists());
        EXPECT_EQ(d.focus_id(), IDC_COUNT);
        // Typing replaces what the field held: the result is 5, not 5005.
        d.type(IDC_COUNT, L"5");
        // The length check also limits the field, so typing stops at 8.
        d.type(IDC_NAME, L"ABCDEFGHIJ");
        EXPECT_EQ(d.text(IDC_NAME), L"ABCDEFGH");
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_count, 5);
    EXPECT_EQ(dlg.m_name, L"ABCDEFGH");
    // Just the 500 raised a box. The ten letters were cut to eight as they were typed, so the
    // length check found nothing to refuse.
    EXPECT_EQ(session.message_boxes().size(), 1u);
}

TEST_F(DialogTest, KeyboardTabWrapsOverEnabledVisibleStopsAndEnterEscapeDefaults) {
    struct Case {
        const char* what;
        std::function<void(WindowDriver&)> act;
        INT_PTR want;
    } cases[] = {
        {"Tab order with wrap, skipping hidden and disabled",
         [](WindowDriver& d) {
             // With Apply disabled and the last field hidden, the stops left are name, count, OK
             // and Cancel. Four tabs from the name therefore come back to the name.
             d.wnd()->GetDlgItem(IDC_APPLY)->EnableWindow(FALSE);
             EXPECT_EQ(d.focus_id(), IDC_NAME);
             const int forward[] = {IDC_COUNT, IDOK, IDCANCEL, IDC_NAME};
             for (int id : forward) {
                 d.press(VK_TAB);
                 EXPECT_EQ(d.focus_id(), id);
             }
             // The second argument holds Shift, so the focus moves backwards. From the name it
             // wraps to the end, passes over the hidden field and lands on Cancel.
             d.press(VK_TAB, true);
             EXPECT_EQ(d.focus_id(), IDCANCEL);
             d.press(VK_ESCAPE);
         },
         IDCANCEL},
        {"Enter in a field presses the default button", [](WindowDriver& d) { d.press(VK_RETURN); }, IDOK},
        {"Enter on a focused push button presses that button",
         [](WindowDriver& d) {
             // Moves off the default button's territory first: Enter in the name would press OK,
             // so getting IDCANCEL shows that the focused button takes precedence.
             d.press(VK_TAB, true);
             EXPECT_EQ(d.focus_id(), IDCANCEL);
             d.press(VK_RETURN);
         },
         IDCANCEL},
        {"Space presses the focused button",
         [](WindowDriver& d) {
             d.press(VK_TAB, true);
             d.press(VK_SPACE);
         },
         IDCANCEL},
    };
    // A new dialog for each row keeps the focus and the disabled Apply button of one case from
    // reaching the next.
    for (auto& c : cases) {
        CSampleDlg dlg;
        session.on<CSampleDlg>(c.act);
        EXPECT_EQ(dlg.DoModal(), c.want) << c.what;
    }
}

// A dialog that leaves the help key to whoever is above it.
class CHelpKeyDlg : public CSampleDlg {
public:
    BOOL PreTranslateMessage(MSG* pMsg) override {
        // Returning FALSE before the base class sees F1 leaves the message unhandled here, which
        // passes it on to the main window.
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1) return FALSE;
        return CSampleDlg::PreTranslateMessage(pMsg);
    }
};

TEST_F(DialogTest, KeysReachTheMainWindowOnlyWhenTheDialogDeclinesThem) {
    CHelpKeyDlg dlg;
    main.swallow = VK_F1;
    session.on<CHelpKeyDlg>([&](WindowDriver& d) {
        d.press('A');     // the dialog handles it: the field takes the character
        d.press(VK_F1);   // the dialog declines it: the main window takes it
        d.press(VK_TAB);  // the dialog moves the focus; the main window never sees it
        EXPECT_EQ(d.focus_id(), IDC_COUNT);
        // The letter is lower case because Shift is not held. It replaces P1 instead of following
        // it, since a field that gets the focus from the dialog has its text selected.
        EXPECT_EQ(d.text(IDC_NAME), L"a");
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(main.keys, (std::vector<UINT>{VK_F1}));
}

TEST_F(DialogTest, AButtonClicksOnlyWhenReleasedOverIt) {
    CSampleDlg dlg;
    session.on<CSampleDlg>([&](WindowDriver& d) {
        HWND apply = d.item(IDC_APPLY);
        ::PostMessage(apply, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        session.pump();
        // While the button is pressed it holds the mouse capture, so it also receives a release
        // that happens outside it.
        EXPECT_EQ(::GetCapture(), apply);
        EXPECT_EQ(d.focus_id(), IDC_APPLY);
        ::PostMessage(apply, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));  // dragged off
        // An x of 500 is far beyond the button's width of 60. The release gives up the capture but
        // sends no click, so applies stays at 0.
        session.pump();
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_EQ(dlg.applies, 0);
        d.click(IDC_APPLY);
        EXPECT_EQ(dlg.applies, 1);
        d.click(IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(DialogTest, InitDialogReturningFalseKeepsTheDialogsOwnFocus) {
    CSampleDlg dlg;
    // Has to be set before DoModal, since OnInitDialog reads it while the dialog is being created.
    dlg.focusSetByDialog = true;
    // Picks the dialog by its template number instead of its C++ class.
    session.on_template(IDD_SAMPLE, [](WindowDriver& d) {
        EXPECT_EQ(d.focus_id(), IDC_COUNT);
        EXPECT_EQ(d.template_id(), static_cast<UINT>(IDD_SAMPLE));
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, CentredTemplateOpensOverItsOwner) {
    DialogTemplate t = confirm_template();
    t.style |= DS_CENTER;
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t, &main));
    CRect r;
    dlg.GetWindowRect(&r);
    // Left is (480 - 120) / 2 = 180 and top is (640 - 60) / 2 = 290; adding the size gives 300 and
    // 350.
    EXPECT_EQ(r, CRect(180, 290, 300, 350));  // 120 x 60 in the middle of 480 x 640
    dlg.DestroyWindow();
}

TEST_F(DialogTest, MissingTemplateReturnsMinusOneWithoutTouchingTheOwner) {
    CDialog dlg(IDD_MISSING, &main);
    // The result -1 means no dialog was made, and it differs from the button IDs a finished dialog
    // returns.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(main.IsWindowEnabled());
    EXPECT_FALSE(dlg.Create(IDD_MISSING, &main));
}

TEST_F(DialogTest, ModalDialogWithoutHandlerFailsWithItsClassTitleAndTexts) {
    CSampleDlg dlg;
    try {
        dlg.DoModal();
        // Reached only if DoModal returns normally. With no handler and no reporter, the session
        // is expected to throw out of the modal loop.
        ADD_FAILURE() << "the unanswered dialog did not fail";
    } catch (const kv::ui::test::Failure& f) {
        const std::string what = f.what();
        EXPECT_NE(what.find("CSampleDlg"), std::string::npos) << what;
        EXPECT_NE(what.find("\"Sample\""), std::string::npos) << what;
        EXPECT_NE(what.find("Point name"), std::string::npos) << what;
        EXPECT_NE(what.find("Apply"), std::string::npos) << what;
    }
    // The exception passes through DoModal, so these checks show that it still destroyed the
    // window and enabled the owner on the way out.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_TRUE(main.IsWindowEnabled());

    // With a reporter that records, the dialog is cancelled and the test goes on.
    std::vector<std::string> reported;
    session.set_reporter([&](const std::string& s) { reported.push_back(s); });
    CSampleDlg again;
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(AfxMessageBox(L"Unexpected"), IDOK);  // the box's default, reported
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(DialogTest, TimersRunOnTheVirtualClock) {
    CSampleDlg dlg;
    session.on<CSampleDlg>([&](WindowDriver& d) {
        const DWORD before = GetTickCount();
        // The timer from OnInitDialog has a period of 1000 ms, so it fires at 1000, 2000 and 3000;
        // the next would be due at 4000. No real time needs to pass, as GetTickCount follows the
        // same clock.
        session.advance(3500);
        EXPECT_EQ(GetTickCount() - before, 3500u);
        EXPECT_EQ(dlg.ticks, 3);
        d.click(IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(DialogTest, NestedModalLoopInsideAKillFocusHandler) {
    CSampleDlg dlg;
    dlg.confirmOnLeavingName = true;
    session.on<CSampleDlg>([&](WindowDriver& d) {
        // Typing puts the focus in the name field, so the following click on OK has to take it
        // away and so triggers the handler under test.
        d.type(IDC_NAME, L"Q");
        // Leaving the field opens the confirmation inside the lost-focus
        // handler; the tap that caused it does not press OK.
        d.click(IDOK);
        // The inner dialog has run from start to end within the click above, so its answer is
        // already stored when the click returns.
        EXPECT_EQ(dlg.confirmAnswer, IDCANCEL);
        ASSERT_TRUE(d.exists());
        EXPECT_TRUE(d.wnd()->IsWindowEnabled()) << "enabled again after the inner dialog";
        EXPECT_EQ(d.focus_id(), IDC_NAME) << "reactivated, the dialog gives the focus back to the field";
        d.click(IDOK);
    });
    // Handlers are matched by dialog class, so this one is used while the outer handler is still
    // waiting inside its click.
    session.on<CConfirmDlg>([&](WindowDriver& c) {
        EXPECT_FALSE(dlg.IsWindowEnabled()) << "the outer dialog is the inner one's disabled owner";
        EXPECT_EQ(kv::ui::modal_stack().size(), 2u);
        c.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_name, L"Q");
}

// The test and a worker thread take turns: each step is the go-ahead for the
// other side's next move. The worker's waits end when its thread is asked to
// stop, so the thread always comes back, whatever path the test takes.
class Turns {
public:
    void reach(int step) {
        {
            // The step changes under the lock, so a waiter cannot miss it between testing its
            // condition and going to sleep.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_step = step;
        }
        m_changed.notify_all();
    }
    bool wait(std::stop_token stop, int step) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Returns the condition's final value: true once the step is reached, false if a stop
        // request ended the wait first. Testing with >= means a step reached before the wait began
        // still counts.
        return m_changed.wait(lock, stop, [&] { return m_step >= step; });
    }
    bool wait(int step) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The test's own thread has no stop token, so a time limit keeps a stuck worker from
        // hanging it; false then fails the expectation.
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_step >= step; });
    }

private:
    std::mutex m_mutex;
    // The plain std::condition_variable has no wait that takes a stop token, so the _any variant
    // is required.
    std::condition_variable_any m_changed;
    int m_step = 0;
};

TEST_F(DialogTest, PostsFromAWorkerArriveAndPostsAfterCloseAreHarmless) {
    constexpr int kWhileOpen = 200;
    constexpr int kQueuedAtClose = 50;
    constexpr int kAfterClose = 100;
    enum Step { kOpen = 1, kArrived, kQueued, kClosed };
    CSampleDlg dlg;
    HWND target = nullptr;  // written before kOpen is reached, read after
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    Turns turns;
    auto post = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // The return value tells whether the message was queued for a live window. Accepted
            // does not mean handled: the posts caught by the close are accepted but never counted
            // in the dialog.
            if (::PostMessage(target, g_workerMessage, 0, 0)) accepted++;
            else refused++;
        }
    };
    // Declared after everything it captures, so it is destroyed first. Its destructor requests a
    // stop and joins, which keeps turns and target alive for as long as the thread runs, even when
    // an assertion leaves the test early.
    std::jthread worker([&](std::stop_token stop) {
        if (!turns.wait(stop, kOpen)) return;
        post(kWhileOpen);
        if (!turns.wait(stop, kArrived)) return;
        post(kQueuedAtClose);
        turns.reach(kQueued);
        if (!turns.wait(stop, kClosed)) return;
        post(kAfterClose);
    });
    session.on<CSampleDlg>([&](WindowDriver& d) {
        target = d.hwnd();
        turns.reach(kOpen);
        // This wait lets the dialog's messages be dispatched, so posts can rise to 200 while the
        // handler is still running.
        EXPECT_TRUE(session.wait_for([&] { return dlg.posts >= kWhileOpen; }));
        turns.reach(kArrived);
        // Unlike the wait above, this one blocks without dispatching messages. That is what leaves
        // the 50 new posts in the queue when EndDialog is called.
        EXPECT_TRUE(turns.wait(kQueued));
        // The program ends the dialog itself while the last posts still wait
        // in the queue.
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.posts, kWhileOpen);
    session.pump();  // the queued posts find no window
    EXPECT_EQ(dlg.posts, kWhileOpen);
    // The worker gets its last go-ahead only after DoModal has returned, so its 100 posts go to a
    // handle whose window no longer exists.
    turns.reach(kClosed);
    worker.join();
    // 200 posts while open plus 50 queued at the close make 250. The join before this makes both
    // totals final.
    EXPECT_EQ(accepted.load(), kWhileOpen + kQueuedAtClose);
    EXPECT_EQ(refused.load(), kAfterClose) << "a closed dialog's handle takes no posts";
}

// A modeless dialog that deletes itself when closed.
class CModelessDlg : public CSampleDlg {
public:
    static int alive;
    CModelessDlg() { ++alive; }
    ~CModelessDlg() override { --alive; }

protected:
    // Does not call the base version, which ends a modal loop and would not destroy a modeless
    // window. Invalid fields leave the window open.
    void OnOK() override {
        if (UpdateData(TRUE)) DestroyWindow();
    }
    void OnCancel() override { DestroyWindow(); }
    // This is the last call the window makes on its object, so deleting here is possible, but it
    // requires that the object came from new.
    void PostNcDestroy() override { delete this; }
};
int CModelessDlg::alive = 0;

TEST_F(DialogTest, ModelessDialogIsDrivenDirectlyAndDeletesItself) {
    auto* dlg = new CModelessDlg;
    ASSERT_TRUE(dlg->Create(IDD_SAMPLE, &main));
    dlg->ShowWindow(SW_SHOW);
    session.pump();
    EXPECT_TRUE(main.IsWindowEnabled()) << "a modeless dialog leaves its owner enabled";
    auto d = session.window(dlg);
    EXPECT_EQ(d.focus_id(), IDC_NAME);
    d.type(IDC_NAME, L"M");
    d.click(IDOK);  // OnOK destroys the window, which deletes the object
    // From here dlg points to a deleted object, so the checks go through the driver and the static
    // counter instead.
    EXPECT_FALSE(d.exists());
    EXPECT_EQ(CModelessDlg::alive, 0);
}

TEST_F(DialogTest, DataExchangeOfNumbersAndChecks) {
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 100;
    t.cy = 100;
    // WS_GROUP on control 3 starts the radio group and on control 5 ends it, so the group is 3 and
    // 4, with indexes 0 and 1.
    t.items = {item(L"EDIT", 1, L"", WS_TABSTOP, 0, 0, 50, 20), item(L"BUTTON", 2, L"c", BS_AUTOCHECKBOX, 0, 30, 50, 20),
               item(L"BUTTON", 3, L"r1", BS_AUTORADIOBUTTON | WS_GROUP, 0, 50, 50, 20),
               item(L"BUTTON", 4, L"r2", BS_AUTORADIOBUTTON, 0, 70, 50, 20),
               item(L"STATIC", 5, L"", WS_GROUP, 0, 90, 50, 5)};
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t, &main));

    // Surrounding spaces and an exponent are accepted; a decimal comma and an empty field are
    // refused.
    struct Case {
        const wchar_t* text;
        bool ok;
        double want;
    } reals[] = {{L" 12.5 ", true, 12.5}, {L"-1e3", true, -1000}, {L"1,5", false, 0}, {L"", false, 0}};
    for (const auto& c : reals) {
        dlg.SetDlgItemText(1, c.text);
        double v = 0;
        CDataExchange dx(&dlg, TRUE);
        bool ok = true;
        // A refusal shows a message box, so an answer is queued just for the rows that fail.
        // Queuing one for a good row would leave it unused.
        if (!c.ok) session.on_message_box(IDOK, L"number");
        try {
            DDX_Text(&dx, 1, v);
        } catch (const kv::ui::DataExchangeFailure&) {
            ok = false;
        }
        EXPECT_EQ(ok, c.ok) << CString(c.text).ToUtf8();
        if (ok) {
            EXPECT_DOUBLE_EQ(v, c.want);
        }
    }
    {
        // FALSE turns the direction round: values now go from the variables into the controls.
        CDataExchange load(&dlg, FALSE);
        double v = 0.1;
        DDX_Text(&load, 1, v);
        EXPECT_EQ(dlg.GetDlgItemInt(1), 0u);
        CString s;
        dlg.GetDlgItemText(1, s);
        EXPECT_EQ(s, L"0.1");
        int check = 1, radio = 1;
        DDX_Check(&load, 2, check);
        DDX_Radio(&load, 3, radio);
        EXPECT_EQ(dlg.IsDlgButtonChecked(2), 1u);
        EXPECT_EQ(dlg.IsDlgButtonChecked(4), 1u);
        EXPECT_EQ(dlg.IsDlgButtonChecked(3), 0u);
        // A start value that is no valid index shows that the exchange really wrote the 1.
        int back = -5;
        CDataExchange save(&dlg, TRUE);
        DDX_Radio(&save, 3, back);
        EXPECT_EQ(back, 1);
    }
    {
        // Integers out of their type's range are refused, not wrapped.
        dlg.SetDlgItemText(1, L"4294967296");
        UINT u = 7;
        session.on_message_box(IDOK, L"integer");
        CDataExchange save(&dlg, TRUE);
        EXPECT_THROW(DDX_Text(&save, 1, u), kv::ui::DataExchangeFailure);
        EXPECT_EQ(u, 7u);
        EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(1)->m_hWnd);
    }
    dlg.DestroyWindow();
}

TEST_F(DialogTest, MessageBoxesAreAnsweredByTheirHandlersInOrder) {
    session.on_message_box(IDNO, L"Delete");
    session.on_message_box([](const kv::msgbox::Request& r) { return r.type == MB_YESNO ? IDYES : IDCANCEL; });
    // The text contains Delete, so the first answer fits and is used up. The next box gets the
    // second handler, and the third finds none left.
    EXPECT_EQ(AfxMessageBox(L"Delete point?", MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox(L"Store?", MB_YESNO), IDYES);
    EXPECT_THROW(AfxMessageBox(L"Nobody answers"), kv::ui::test::Failure);
}

}  // namespace

namespace {
TEST(Session, HandlersNeverUsedAreReported) {
    std::vector<std::string> reported;
    {
        Session s;
        s.set_reporter([&](const std::string& what) { reported.push_back(what); });
        s.on_template(77, [](WindowDriver&) {});
        s.on_message_box(IDOK, L"Store");
    }
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("template 77"), std::string::npos) << reported[0];
    EXPECT_NE(reported[0].find("message box containing \"Store\""), std::string::npos) << reported[0];
}
}  // namespace

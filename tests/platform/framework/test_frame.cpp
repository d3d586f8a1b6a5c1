/*
 * Runs a small document, view and frame application and checks creation, bar layout, command
 * routing, the message loop and opening documents. The application registers one document template
 * and asks for a new document, which builds the frame with its four dialog bars and its view.
 * Command handlers append to a shared trace, so a test can see who answered and in what order.
 * Constructors and destructors keep shared counts of live documents, views and frames, which have
 * to be back at zero once the main window is destroyed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/CDocument.h"
#include "framework/CWinApp.h"
#include "framework/TestDriver.h"

namespace {

using kv::ui::DialogItem;
using kv::ui::DialogTemplate;

// ID_UNHANDLED has a button but no handler in any of the maps, which is how the disabling of
// commands nobody answers is tested.
enum : UINT {
    IDR_MAINFRAME = 128,
    IDD_BAR_TOP = 950,
    IDD_BAR_BOTTOM = 951,
    IDD_BAR_LEFT = 952,
    ID_BAR_A = 3001,
    ID_BAR_B = 3002,
    ID_BAR_C = 3003,
    ID_BAR_D = 3004,
    ID_UPDATED = 5000,
    ID_UNHANDLED = 5001,
    ID_FRAME_CMD = 5002,
    ID_VIEW_CMD = 5003,
    ID_DOC_CMD = 5004,
};

std::vector<std::string> g_trace;
int g_docs = 0, g_views = 0, g_frames = 0;

DialogTemplate bar_template(int cx, int cy, std::vector<int> buttons) {
    DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = cx;
    t.cy = cy;
    int x = 0;
    // Buttons are 40 wide and start 45 apart, leaving gaps of 5: three of them lie at x = 0, 45
    // and 90. An empty list gives a bar without controls.
    for (int id : buttons) {
        DialogItem i;
        i.className = L"BUTTON";
        i.id = id;
        i.text = L"b" + std::to_wstring(id);
        i.style = WS_VISIBLE | WS_TABSTOP;
        i.x = x;
        i.y = 0;
        i.cx = 40;
        i.cy = cy;
        x += 45;
        t.items.push_back(i);
    }
    return t;
}

class CTestDoc : public CDocument {
    // Lets the document template create the object from its runtime class, which needs a
    // constructor without arguments. The view and the frame do the same.
    DECLARE_DYNCREATE(CTestDoc)
public:
    CTestDoc() { ++g_docs; }
    ~CTestDoc() override { --g_docs; }
    CString opened;
    BOOL OnOpenDocument(LPCTSTR path) override {
        // The base class decides first, so a refused path leaves opened unchanged.
        if (!CDocument::OnOpenDocument(path)) return FALSE;
        opened = path;
        return TRUE;
    }

protected:
    afx_msg void OnDocCmd() { g_trace.push_back("doc command"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_DOC_CMD, OnDocCmd)
END_MESSAGE_MAP()

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
public:
    CTestView() { ++g_views; }
    ~CTestView() override { --g_views; }
    int draws = 0;
    int initialUpdates = 0;
    void OnDraw(CDC*) override { ++draws; }
    void OnInitialUpdate() override {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }

protected:
    afx_msg void OnViewCmd() { g_trace.push_back("view command"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
ON_COMMAND(ID_VIEW_CMD, OnViewCmd)
END_MESSAGE_MAP()

// A bar that maps the dialog-initialisation message itself.
class CInitBar : public CDialogBar {
public:
    int initialised = 0;

protected:
    afx_msg LRESULT OnInitDialog(WPARAM, LPARAM) {
        ++initialised;
        // Handling the message in the map replaces the base class's own handling of it, as the
        // base is not called here.
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CInitBar, CDialogBar)
ON_MESSAGE(WM_INITDIALOG, OnInitDialog)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)
public:
    CTestFrame() { ++g_frames; }
    ~CTestFrame() override { --g_frames; }
    // The bars are members, so they live exactly as long as the frame object and are never deleted
    // on their own.
    CDialogBar a, b, c;
    CInitBar d;
    BOOL enableUpdated = FALSE;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
        // Returning -1 from here makes the creation of the window fail, so a single bar without
        // its template is enough to stop the whole frame.
        if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
        // Two bars on the top edge: the first made lies outermost.
        if (!a.Create(this, IDD_BAR_TOP, CBRS_TOP | WS_VISIBLE, ID_BAR_A)) return -1;
        if (!b.Create(this, IDD_BAR_TOP, CBRS_TOP | WS_VISIBLE, ID_BAR_B)) return -1;
        if (!c.Create(this, IDD_BAR_BOTTOM, CBRS_BOTTOM | WS_VISIBLE, ID_BAR_C)) return -1;
        if (!d.Create(this, IDD_BAR_LEFT, CBRS_LEFT | WS_VISIBLE, ID_BAR_D)) return -1;
        return 0;
    }
    afx_msg void OnUpdateUpdated(CCmdUI* ui) { ui->Enable(enableUpdated); }
    afx_msg void OnFrameCmd() { g_trace.push_back("frame command"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_WM_CREATE()
ON_UPDATE_COMMAND_UI(ID_UPDATED, OnUpdateUpdated)
ON_COMMAND(ID_FRAME_CMD, OnFrameCmd)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"Kestrova") {}
    int idles = 0;
    bool exited = false;
    bool closeOnIdle = false;
    BOOL InitInstance() override {
        AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                              RUNTIME_CLASS(CTestView)));
        OnFileNew();
        // OnFileNew's outcome is judged by the main window: if the frame could not be made, the
        // pointer stays null and the program's start fails.
        return m_pMainWnd != nullptr;
    }
    BOOL OnIdle(LONG count) override {
        ++idles;
        if (closeOnIdle && m_pMainWnd) {
            // Closing from idle: the loop had nothing else to do.
            closeOnIdle = false;
            // Posted, not sent, so the idle pass finishes before the window is destroyed. The flag
            // is cleared first, so one close is requested.
            m_pMainWnd->PostMessage(WM_CLOSE);
        }
        return CWinApp::OnIdle(count);
    }
    int ExitInstance() override {
        exited = true;
        // The added 40 makes the exit code recognisable: a test that gets 40 knows the value came
        // through this method.
        return CWinApp::ExitInstance() + 40;
    }
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_trace.clear();
        kv::ui::add_dialog_template(IDD_BAR_TOP, bar_template(480, 30, {ID_UPDATED, ID_UNHANDLED, ID_FRAME_CMD}));
        kv::ui::add_dialog_template(IDD_BAR_BOTTOM, bar_template(480, 40, {ID_VIEW_CMD, ID_DOC_CMD}));
        kv::ui::add_dialog_template(IDD_BAR_LEFT, bar_template(50, 100, {}));
        ASSERT_TRUE(app.InitInstance());
        frame = dynamic_cast<CTestFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        session.pump();
    }
    void TearDown() override {
        // The test of the run loop has already closed the main window, which leaves this pointer
        // null.
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        session.pump();
        MSG m;
        // Empties the queue, including a quit message left by closing the main window, which would
        // otherwise end the next test's loop at once.
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        EXPECT_EQ(g_docs, 0);
        EXPECT_EQ(g_views, 0);
        EXPECT_EQ(g_frames, 0);
    }
    static CRect rect_of(CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        return r;
    }
    kv::ui::test::Session session;
    CTestApp app;
    CTestFrame* frame = nullptr;
};

TEST_F(FrameTest, NewDocumentMakesFrameAndViewWithInitialUpdate) {
    auto* view = dynamic_cast<CTestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->initialUpdates, 1);
    EXPECT_GT(view->draws, 0);
    auto* doc = dynamic_cast<CTestDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(doc->GetTitle(), L"Untitled");
    CString title;
    frame->GetWindowText(title);
    // An untitled document adds nothing to the caption, so the window shows the application's name
    // alone.
    EXPECT_EQ(title, L"Kestrova");
    EXPECT_TRUE(frame->IsWindowVisible());
}

TEST_F(FrameTest, BarsDockByEdgeInCreationOrderAndTheViewTakesTheRest) {
    // In a frame of 480 x 640, the top bars take 0 to 30 and 30 to 60, and the bottom bar takes
    // 600 to 640. The left bar, made last, gets the height between them, 60 to 600, whatever its
    // template's height of 100, and the view gets what remains from x = 50.
    EXPECT_EQ(rect_of(frame->a), CRect(0, 0, 480, 30));
    EXPECT_EQ(rect_of(frame->b), CRect(0, 30, 480, 60));
    EXPECT_EQ(rect_of(frame->c), CRect(0, 600, 480, 640));
    EXPECT_EQ(rect_of(frame->d), CRect(0, 60, 50, 600));
    EXPECT_EQ(rect_of(*frame->GetActiveView()), CRect(50, 60, 480, 600));

    // A delayed hide waits for idle, then one layout closes the gap.
    frame->ShowControlBar(&frame->a, FALSE, TRUE);
    // The window is still on the screen while IsVisible already gives the state that was asked
    // for.
    EXPECT_TRUE(frame->a.IsWindowVisible());
    EXPECT_FALSE(frame->a.IsVisible());
    session.idle();
    EXPECT_FALSE(frame->a.IsWindowVisible());
    EXPECT_EQ(rect_of(frame->b), CRect(0, 0, 480, 30));
    EXPECT_EQ(rect_of(*frame->GetActiveView()), CRect(50, 30, 480, 600));
    // Without the delay flag the layout is done within the call, so no idle pass is needed before
    // the next check.
    frame->ShowControlBar(&frame->a, TRUE, FALSE);
    EXPECT_EQ(rect_of(frame->a), CRect(0, 0, 480, 30));
    EXPECT_EQ(frame->GetControlBar(ID_BAR_C), &frame->c);
    EXPECT_EQ(frame->d.initialised, 1);
}

TEST_F(FrameTest, IdleUpdatesBarCommandsAndCommandsRouteThroughViewDocumentFrame) {
    // Calling OnIdle directly updates the bar buttons without running the message loop.
    app.OnIdle(0);
    EXPECT_FALSE(frame->a.GetDlgItem(ID_UPDATED)->IsWindowEnabled());
    EXPECT_FALSE(frame->a.GetDlgItem(ID_UNHANDLED)->IsWindowEnabled()) << "no handler anywhere";
    EXPECT_TRUE(frame->a.GetDlgItem(ID_FRAME_CMD)->IsWindowEnabled());
    EXPECT_TRUE(frame->c.GetDlgItem(ID_VIEW_CMD)->IsWindowEnabled());
    EXPECT_TRUE(frame->c.GetDlgItem(ID_DOC_CMD)->IsWindowEnabled());
    frame->enableUpdated = TRUE;
    // The button changes only when the update handler is asked again, so a second idle pass is
    // needed after setting the flag.
    app.OnIdle(0);
    EXPECT_TRUE(frame->a.GetDlgItem(ID_UPDATED)->IsWindowEnabled());

    auto top = session.window(&frame->a);
    auto bottom = session.window(&frame->c);
    top.click(ID_FRAME_CMD);
    bottom.click(ID_VIEW_CMD);
    bottom.click(ID_DOC_CMD);
    // Each command is mapped in a single class, so the trace shows that routing got as far as the
    // view, the document and the frame.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"frame command", "view command", "doc command"}));
}

TEST_F(FrameTest, RunLoopIdlesDispatchesAndEndsWhenTheMainWindowCloses) {
    ::PostMessage(frame->m_hWnd, WM_COMMAND, ID_FRAME_CMD, 0);
    app.closeOnIdle = true;
    // The waiting command is dispatched first. The queue is then empty, so idle posts the close,
    // the frame is destroyed, the loop ends and ExitInstance supplies 40.
    EXPECT_EQ(app.Run(), 40);
    EXPECT_TRUE(app.exited);
    EXPECT_GT(app.idles, 0);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"frame command"}));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(g_docs, 0) << "the document closed with its frame";
}

TEST_F(FrameTest, OpeningAFolderPathReusesTheOneDocument) {
    // Has to be a writable array, because mkdtemp replaces the X characters in place.
    char dirTemplate[] = "/tmp/kvframeXXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
    const CString folder = CString(dirTemplate) + L"/Job 1";
    ASSERT_EQ(::mkdir(folder.ToUtf8().c_str(), 0700), 0);
    // Kept for comparing pointers: opening a path has to load into this same object, not create a
    // second document.
    CDocument* first = frame->GetActiveDocument();
    CDocument* opened = app.OpenDocumentFile(folder);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, first);
    EXPECT_EQ(dynamic_cast<CTestDoc*>(opened)->opened, folder);
    // The title is the last part of the path.
    EXPECT_EQ(opened->GetTitle(), L"Job 1");
    EXPECT_EQ(opened->GetPathName(), folder);
    // A path that is not there is refused and leaves the document as it was.
    session.on_message_box(IDOK, L"Cannot open");
    EXPECT_EQ(app.OpenDocumentFile(folder + L"/missing"), nullptr);
    EXPECT_EQ(frame->GetActiveDocument(), first);
    // The refused path must not replace the path of the folder that was opened before.
    EXPECT_EQ(first->GetPathName(), folder);
    ::rmdir(folder.ToUtf8().c_str());
    ::rmdir(dirTemplate);
}

TEST(FrameTemplate, AFrameThatCannotBeMadeLeavesNothingBehind) {
    kv::ui::test::Session session;
    // The other tests register this template and do not remove it, so removing it here keeps the
    // result independent of the order in which tests run.
    kv::ui::remove_dialog_template(IDD_BAR_TOP);  // the frame's bars fail
    CTestApp app;
    // The program's start fails: the exit code is ExitInstance's.
    EXPECT_EQ(AfxWinMain(), 40);
    EXPECT_TRUE(app.exited);
    session.pump();
    // The document and the frame may already exist when the first bar fails, so zero counts show
    // that the failed start cleaned them up.
    EXPECT_EQ(g_docs, 0);
    EXPECT_EQ(g_views, 0);
    EXPECT_EQ(g_frames, 0);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/CFrameWnd.h"
#include "framework/CWinApp.h"
#include "framework/input.h"

TEST(WinApp, ConstructionInstallsAndDestructionClears) {
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        CWinApp app;
        EXPECT_EQ(AfxGetApp(), &app);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(WinApp, DestroyingAnOlderObjectKeepsTheNewerCurrent) {
    auto* first = new CWinApp;
    CWinApp second;
    EXPECT_EQ(AfxGetApp(), &second);
    delete first;
    EXPECT_EQ(AfxGetApp(), &second);
}

namespace {

// Notes the order of the idle work, a message posted and the screen's input.
class COrderApp : public CWinApp {
public:
    std::vector<std::string> order;
    BOOL OnIdle(LONG count) override {
        if (count == 0) order.push_back("idle");
        return CWinApp::OnIdle(count);
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_APP) order.push_back("posted");
        if (msg->message == WM_KEYDOWN) {
            order.push_back("key");
            ::PostQuitMessage(0);
        }
        return CWinApp::PreTranslateMessage(msg);
    }
};

}  // namespace

// A key the screen holds already when a posted message has run (a loaded
// machine) is taken after the idle work, as it would be had it come later:
// the bars' commands are updated for what the posted message did before the
// key finds them.
TEST(WinApp, TheIdleWorkRunsBeforeTheScreensNextInputHoweverSoonItCame) {
    COrderApp app;
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Main"));
    app.m_pMainWnd = frame;
    ::SetActiveWindow(frame->m_hWnd);
    bool given = false;
    kv::ui::set_input_source({[&] {
                                  if (!std::exchange(given, true)) kv::ui::post_key_input(WM_KEYDOWN, 'A', 0);
                              },
                              [](unsigned) {}, [] {}});
    ::PostMessage(frame->m_hWnd, WM_APP, 0, 0);
    app.Run();
    kv::ui::set_input_source({});
    EXPECT_EQ(app.order, (std::vector<std::string>{"posted", "idle", "key"}));
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}

namespace {

// Notes, in the order the loop runs them, the idle work, the screen's keys
// and the paints the keys asked for; the idle work after a key notes what
// that key left for it (a bar it asked for shown). A key named in
// `repaints` invalidates the frame; after one in `neverPainted` the frame's
// paints are taken and never handled. The last key ends the loop.
class CBatchApp : public CWinApp {
public:
    std::vector<std::string> order;
    std::string repaints, neverPainted;
    std::string asked;  // what the last key left for the idle work
    bool eatPaints = false;
    WPARAM last = 0;
    BOOL OnIdle(LONG count) override {
        if (count == 0 && !order.empty()) order.push_back("idle" + std::exchange(asked, std::string()));
        return CWinApp::OnIdle(count);
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_PAINT && !order.empty()) {
            if (eatPaints) return TRUE;
            order.push_back("paint");
        }
        if (msg->message == WM_APP) order.push_back("posted");
        if (msg->message == WM_KEYDOWN) {
            const char key = static_cast<char>(msg->wParam);
            order.push_back(std::string(1, key));
            asked = order.back();
            if (repaints.find(key) != std::string::npos || neverPainted.find(key) != std::string::npos)
                ::InvalidateRect(m_pMainWnd->m_hWnd, nullptr, TRUE);
            if (neverPainted.find(key) != std::string::npos) eatPaints = true;
            if (msg->wParam == last) ::PostQuitMessage(0);
        }
        return CWinApp::PreTranslateMessage(msg);
    }
};

}  // namespace

// Keys the screen hands over in one batch (typed faster than the program
// took them, or while it was busy) are each taken after the paints and the
// idle work that follow the key before, as they would be had they come one
// by one: a key typed at once after the tap that opened a bar finds the bar
// shown, laid out and its field focused. What was posted behind a key waits
// for it, and a window never done painting holds the next key only a while.
TEST(WinApp, EachActOfOneBatchOfTheScreensInputComesAfterThePaintsAndIdleWorkOfTheActBefore) {
    const struct {
        const char* what;
        std::vector<UINT> batch;  // keys ('A'...), or WM_APP for a message posted among them
        const char* repaints;
        const char* neverPainted;
        std::vector<std::string> order;
    } cases[] = {
        {"the first of two keys repaints", {'A', 'B'}, "A", "", {"A", "paint", "idleA", "B"}},
        {"two of three keys repaint",
         {'A', 'B', 'C'},
         "AB",
         "",
         {"A", "paint", "idleA", "B", "paint", "idleB", "C"}},
        {"no key repaints", {'A', 'B', 'C'}, "", "", {"A", "idleA", "B", "idleB", "C"}},
        {"a message posted between two keys", {'A', WM_APP, 'B'}, "", "", {"A", "posted", "idleA", "B"}},
        {"a window never done painting", {'A', 'B'}, "", "A", {"A", "idleA", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBatchApp app;
        app.repaints = c.repaints;
        app.neverPainted = c.neverPainted;
        app.last = c.batch.back();
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, L"Main"));
        frame->ShowWindow(SW_SHOW);
        app.m_pMainWnd = frame;
        ::SetActiveWindow(frame->m_hWnd);
        bool given = false;
        kv::ui::set_input_source({[&] {
                                      if (std::exchange(given, true)) return;
                                      for (UINT k : c.batch) {
                                          if (k == WM_APP)
                                              ::PostMessage(frame->m_hWnd, WM_APP, 0, 0);
                                          else
                                              kv::ui::post_key_input(WM_KEYDOWN, k, 0);
                                      }
                                  },
                                  [](unsigned) {}, [] {}});
        app.Run();
        kv::ui::set_input_source({});
        EXPECT_EQ(app.order, c.order);
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
    }
}

#include <gtest/gtest.h>

#include <cstring>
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
// and the paints the keys asked for. A key named in `repaints` invalidates
// the frame as it is handled; the last key ends the loop.
class CBatchApp : public CWinApp {
public:
    std::vector<std::string> order;
    std::string repaints;
    WPARAM last = 0;
    bool keysBegan = false;
    BOOL OnIdle(LONG count) override {
        if (count == 0 && keysBegan) order.push_back("idle");
        return CWinApp::OnIdle(count);
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_PAINT && keysBegan) order.push_back("paint");
        if (msg->message == WM_KEYDOWN) {
            keysBegan = true;
            order.push_back(std::string(1, static_cast<char>(msg->wParam)));
            if (repaints.find(static_cast<char>(msg->wParam)) != std::string::npos)
                ::InvalidateRect(m_pMainWnd->m_hWnd, nullptr, TRUE);
            if (msg->wParam == last) ::PostQuitMessage(0);
        }
        return CWinApp::PreTranslateMessage(msg);
    }
};

}  // namespace

// Keys the screen hands over in one batch (typed faster than the program
// took them) are each taken after what the key before set off has painted
// and the idle work has run, as they would be had they come one by one: a
// key typed at once after the one that moved the focus or asked for a bar
// finds the windows as the screen then shows them.
TEST(WinApp, EachKeyOfOneBatchOfTheScreensInputWaitsForThePaintsAndIdleWorkOfTheKeyBefore) {
    const struct {
        const char* keys;      // one batch
        const char* repaints;  // the keys that invalidate the frame
        std::vector<std::string> order;
    } cases[] = {
        {"AB", "A", {"A", "paint", "idle", "B"}},
        {"ABC", "AB", {"A", "paint", "idle", "B", "paint", "idle", "C"}},
        {"ABC", "", {"A", "idle", "B", "idle", "C"}},
        {"AB", "B", {"A", "idle", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        CBatchApp app;
        app.repaints = c.repaints;
        app.last = static_cast<WPARAM>(c.keys[std::strlen(c.keys) - 1]);
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, L"Main"));
        frame->ShowWindow(SW_SHOW);
        app.m_pMainWnd = frame;
        ::SetActiveWindow(frame->m_hWnd);
        bool given = false;
        const std::string keys = c.keys;
        kv::ui::set_input_source({[&] {
                                      if (std::exchange(given, true)) return;
                                      for (char k : keys) kv::ui::post_key_input(WM_KEYDOWN, static_cast<WPARAM>(k), 0);
                                  },
                                  [](unsigned) {}, [] {}});
        app.Run();
        kv::ui::set_input_source({});
        EXPECT_EQ(app.order, c.order);
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
    }
}

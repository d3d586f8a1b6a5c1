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

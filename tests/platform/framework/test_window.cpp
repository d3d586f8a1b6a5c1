#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/sync.h"
#include "core/timeapi.h"
#include "framework/canvas.h"
#include "framework/clock.h"
#include "framework/input.h"
#include "framework/winctrl.h"
#include "framework/winuser.h"

namespace {

// A window class whose procedure records what it receives and can be told to
// act inside a handler.
struct Log {
    std::vector<std::pair<HWND, UINT>> messages;
    std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> act;
};
Log* g_log = nullptr;

LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (g_log) {
        g_log->messages.emplace_back(h, m);
        if (g_log->act) {
            auto act = g_log->act;
            if (LRESULT r = act(h, m, w, l)) return r;
        }
    }
    return DefWindowProc(h, m, w, l);
}

void register_class() {
    static bool done = false;
    if (done) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = L"KvTestRecorder";
    ASSERT_NE(RegisterClass(&wc), 0);
    done = true;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_class();
        g_log = &log;
        kv::ui::install_virtual_clock(100000);
    }
    void TearDown() override {
        for (HWND h : made) DestroyWindow(h);
        g_log = nullptr;
        kv::ui::remove_virtual_clock();
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HWND make(HWND parent = nullptr, DWORD style = WS_VISIBLE, int id = 0) {
        HWND h = CreateWindowEx(0, L"KvTestRecorder", L"w", style | (parent ? WS_CHILD : WS_POPUP), 0, 0, 100, 50,
                                parent, static_cast<UINT_PTR>(id), nullptr, nullptr);
        if (!parent) made.push_back(h);
        return h;
    }
    std::vector<UINT> drain() {
        std::vector<UINT> got;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            got.push_back(m.message);
            DispatchMessage(&m);
        }
        return got;
    }
    Log log;
    std::vector<HWND> made;
};

TEST_F(WindowTest, StaleHandlesAreRefusedAndNeverAliasANewWindow) {
    HWND a = make();
    ASSERT_TRUE(IsWindow(a));
    ASSERT_TRUE(DestroyWindow(a));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(a, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(SetWindowText(a, L"x"));
    EXPECT_FALSE(DestroyWindow(a));
    HWND b = make();  // may reuse the slot
    EXPECT_NE(a, b);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(nullptr));
}

TEST_F(WindowTest, CreationAndDestructionOrder) {
    HWND parent = make();
    HWND child = make(parent, WS_VISIBLE, 7);
    log.messages.clear();
    DestroyWindow(parent);
    std::vector<std::pair<HWND, UINT>> want = {
        {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    std::vector<std::pair<HWND, UINT>> got;
    for (auto& e : log.messages)
        if (e.second == WM_DESTROY || e.second == WM_NCDESTROY) got.push_back(e);
    EXPECT_EQ(got, want);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, OwnedWindowsGoWithTheirOwnerAndParentsCannotFormACycle) {
    HWND owner = make();
    HWND child = make(owner, WS_VISIBLE, 1);
    // A popup made with a child as its parent is owned by the top-level window.
    HWND popup = CreateWindowEx(0, L"KvTestRecorder", L"p", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, child, 0, nullptr,
                                nullptr);
    ASSERT_TRUE(IsWindow(popup));
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_FALSE(IsChild(owner, popup));
    EXPECT_EQ(SetParent(owner, child), nullptr);  // would make the owner its own ancestor
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, QueueGivesPostedThenPaintThenTimer) {
    HWND h = make();
    SetTimer(h, 5, 10, nullptr);
    kv::ui::advance_virtual_clock(10);
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 2, 0, 0);
    std::vector<UINT> got = drain();
    // The timer keeps firing only when the clock moves on.
    std::vector<UINT> want = {WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(drain().empty());
    kv::ui::advance_virtual_clock(9);
    EXPECT_TRUE(drain().empty());
    kv::ui::advance_virtual_clock(1);
    EXPECT_EQ(drain(), std::vector<UINT>{WM_TIMER});
    EXPECT_TRUE(KillTimer(h, 5));
    EXPECT_FALSE(KillTimer(h, 5));
    kv::ui::advance_virtual_clock(100);
    EXPECT_TRUE(drain().empty());
}

TEST_F(WindowTest, TimersWithoutWindowGetFreshIdsAndCallTheirProc) {
    static std::vector<UINT_PTR> fired;
    fired.clear();
    TIMERPROC proc = [](HWND, UINT, UINT_PTR id, DWORD) { fired.push_back(id); };
    UINT_PTR a = SetTimer(nullptr, 0, 50, proc);
    UINT_PTR b = SetTimer(nullptr, 0, 50, proc);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    kv::ui::advance_virtual_clock(50);
    drain();
    EXPECT_EQ(fired.size(), 2u);
    KillTimer(nullptr, a);
    KillTimer(nullptr, b);
    // A window's timers go with the window.
    HWND h = make();
    SetTimer(h, 1, 10, nullptr);
    DestroyWindow(h);
    kv::ui::advance_virtual_clock(10);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
}

TEST_F(WindowTest, TickCountFollowsTheVirtualClock) {
    const DWORD before = GetTickCount();
    kv::ui::advance_virtual_clock(1234);
    EXPECT_EQ(GetTickCount() - before, 1234u);
}

TEST_F(WindowTest, RegisteredMessagesAgreeByNameIgnoringCase) {
    const UINT a = RegisterWindowMessage(L"T2_Message");
    EXPECT_GE(a, KV_REGISTERED_MESSAGE_FIRST);
    EXPECT_EQ(RegisterWindowMessage(L"t2_message"), a);
    EXPECT_NE(RegisterWindowMessage(L"G2_Message"), a);
    EXPECT_EQ(RegisterWindowMessage(L""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

// Registered while static objects are constructed, in this file.
const UINT g_staticMessage = RegisterWindowMessage(L"WaitUpdate");

TEST_F(WindowTest, RegistrationDuringStaticInitialisationMatches) {
    EXPECT_NE(g_staticMessage, 0u);
    EXPECT_EQ(RegisterWindowMessage(L"WAITUPDATE"), g_staticMessage);
}

TEST_F(WindowTest, WindowDestroyedInsideItsOwnHandler) {
    HWND h = make();
    log.act = [](HWND w, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER) {
            DestroyWindow(w);
            // Everything after this in the handler sees a dead handle.
            EXPECT_FALSE(IsWindow(w));
            return 1;
        }
        return 0;
    };
    PostMessage(h, WM_USER, 0, 0);
    PostMessage(h, WM_USER + 1, 0, 0);  // arrives for a window that is gone
    drain();
    EXPECT_FALSE(IsWindow(h));
    int after = 0;
    for (auto& e : log.messages)
        if (e.second == WM_USER + 1) ++after;
    EXPECT_EQ(after, 0);
}

TEST_F(WindowTest, PaintOnlyForVisibleInvalidWindowsAndOncePerInvalidation) {
    HWND shown = make();
    HWND hidden = make(nullptr, 0);
    drain();
    InvalidateRect(hidden, nullptr, TRUE);
    EXPECT_TRUE(drain().empty());
    RECT r{10, 10, 20, 20};
    InvalidateRect(shown, &r, FALSE);
    RECT r2{30, 5, 40, 15};
    InvalidateRect(shown, &r2, FALSE);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(shown, &u, FALSE));
    EXPECT_EQ(u.left, 10);
    EXPECT_EQ(u.top, 5);
    EXPECT_EQ(u.right, 40);
    EXPECT_EQ(u.bottom, 20);
    EXPECT_EQ(drain(), std::vector<UINT>{WM_PAINT});
    EXPECT_TRUE(drain().empty());
}

// A window that goes from the screen (a prompt answered, a dialog closed)
// bares the windows it covered: they and their controls paint again, so the
// screen does not keep showing the window that is gone. Windows it did not
// cover, and hidden ones, do not.
TEST_F(WindowTest, AWindowLeavingTheScreenRepaintsWhatItCovered) {
    HWND under = make();
    HWND button = make(under, WS_VISIBLE, 7);
    HWND aside = CreateWindowEx(0, L"KvTestRecorder", L"aside", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50, nullptr, 0,
                                nullptr, nullptr);
    made.push_back(aside);
    HWND hiddenUnder = make(nullptr, 0);
    auto painted = [&] {
        std::vector<HWND> windows;
        for (const auto& m : log.messages)
            if (m.second == WM_PAINT) windows.push_back(m.first);
        log.messages.clear();
        return windows;
    };
    for (bool destroy : {false, true}) {
        HWND prompt = make();
        drain();
        log.messages.clear();
        if (destroy)
            DestroyWindow(prompt);
        else
            ShowWindow(prompt, SW_HIDE);
        drain();
        EXPECT_EQ(painted(), (std::vector<HWND>{under, button})) << (destroy ? "destroyed" : "hidden");
    }
    (void)hiddenUnder;
}

TEST_F(WindowTest, FocusMovesWithKillThenSetAndSkipsDisabledWindows) {
    HWND top = make();
    HWND a = make(top, WS_VISIBLE, 1);
    HWND b = make(top, WS_VISIBLE, 2);
    SetFocus(a);
    log.messages.clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_GE(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0], std::make_pair(a, static_cast<UINT>(WM_KILLFOCUS)));
    EXPECT_EQ(log.messages[1], std::make_pair(b, static_cast<UINT>(WM_SETFOCUS)));
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(b), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    SetFocus(a);
    DestroyWindow(a);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, GeometryParentsAndHitTesting) {
    HWND top = CreateWindowEx(0, L"KvTestRecorder", L"top", WS_POPUP | WS_VISIBLE, 10, 20, 200, 100, nullptr, 0,
                              nullptr, nullptr);
    made.push_back(top);
    HWND child = CreateWindowEx(0, L"KvTestRecorder", L"c", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, 3, nullptr,
                                nullptr);
    HWND label = CreateWindowEx(0, L"STATIC", L"label", WS_CHILD | WS_VISIBLE, 100, 6, 50, 40, top, 4, nullptr,
                                nullptr);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 26);
    EXPECT_EQ(r.right, 65);
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 40);
    POINT p{16, 27};
    EXPECT_EQ(WindowFromPoint(p), child);
    // A plain static lets the tap through to its parent.
    POINT q{111, 27};
    EXPECT_EQ(WindowFromPoint(q), top);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetDlgItem(top, 3), child);
    EXPECT_EQ(GetDlgCtrlID(label), 4);
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 1);
    MoveWindow(child, 0, 0, 10, 10, TRUE);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    SetWindowPos(label, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), label);
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_EQ(WindowFromPoint(POINT{16, 27}), nullptr);
}

// Two quick presses from the screen on a window whose class asks for double
// clicks make the second a double click; slow, apart, on another window or
// on a class that does not ask, both stay presses. The press after a double
// click starts anew.
TEST_F(WindowTest, QuickSecondPressOnADoubleClickWindowIsADoubleClick) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"KvTestDoubleClicks";
        ASSERT_NE(RegisterClass(&wc), 0);
        registered = true;
    }
    HWND both = CreateWindowEx(0, L"KvTestDoubleClicks", L"d", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0,
                               nullptr, nullptr);
    made.push_back(both);
    HWND plain = make();
    MoveWindow(plain, 200, 0, 100, 100, FALSE);
    auto presses = [&](std::initializer_list<std::pair<POINT, DWORD>> taps) {
        std::vector<UINT> got;
        for (const auto& [at, later] : taps) {
            kv::ui::advance_virtual_clock(later);
            kv::ui::post_mouse_input(WM_LBUTTONDOWN, MK_LBUTTON, at);
            kv::ui::post_mouse_input(WM_LBUTTONUP, 0, at);
            for (UINT m : drain())
                if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) got.push_back(m);
        }
        // Nothing of one case carries into the next.
        kv::ui::advance_virtual_clock(5000);
        return got;
    };
    const UINT down = WM_LBUTTONDOWN, dbl = WM_LBUTTONDBLCLK;
    const struct {
        const char* what;
        std::vector<UINT> got, want;
    } cases[] = {
        {"quick, same place", presses({{{50, 50}, 0}, {{51, 49}, 300}}), {down, dbl}},
        {"three quick presses", presses({{{50, 50}, 0}, {{50, 50}, 100}, {{50, 50}, 100}}), {down, dbl, down}},
        {"too slow", presses({{{50, 50}, 0}, {{50, 50}, 501}}), {down, down}},
        {"too far", presses({{{50, 50}, 0}, {{53, 50}, 100}}), {down, down}},
        {"another window", presses({{{50, 50}, 0}, {{250, 50}, 100}}), {down, down}},
        {"a class without double clicks", presses({{{250, 50}, 0}, {{250, 50}, 100}}), {down, down}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// A tap from the screen on a window that goes before the tap is taken (the
// Cancel of a progress window closing as the work ends) goes with it: the
// window beneath sees no press. Hidden or destroyed alike; a tap elsewhere
// and the lift are kept.
TEST_F(WindowTest, ATapOnAWindowThatGoesDoesNotFallThroughToTheOneBeneath) {
    HWND beneath = make();
    MoveWindow(beneath, 0, 0, 300, 200, FALSE);
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "hidden");
        HWND above = make();
        MoveWindow(above, 50, 50, 100, 50, FALSE);
        drain();
        log.messages.clear();
        kv::ui::post_mouse_input(WM_LBUTTONDOWN, MK_LBUTTON, POINT{60, 60});  // on the window above
        kv::ui::post_mouse_input(WM_LBUTTONUP, 0, POINT{60, 60});
        kv::ui::post_mouse_input(WM_LBUTTONDOWN, MK_LBUTTON, POINT{250, 150});  // beside it
        kv::ui::post_mouse_input(WM_LBUTTONUP, 0, POINT{250, 150});
        if (destroy)
            DestroyWindow(above);
        else
            ShowWindow(above, SW_HIDE);
        drain();
        std::vector<UINT> got;
        for (const auto& [h, m] : log.messages)
            if (h == beneath && (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP)) got.push_back(m);
        EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
        kv::ui::advance_virtual_clock(5000);
    }
}

TEST_F(WindowTest, ScrollingMovesChildrenAndRepaints) {
    HWND top = make();
    HWND a = CreateWindowEx(0, L"KvTestRecorder", L"a", WS_CHILD | WS_VISIBLE, 0, 10, 50, 20, top, 1, nullptr, nullptr);
    HWND b = CreateWindowEx(0, L"KvTestRecorder", L"b", WS_CHILD | WS_VISIBLE, 0, 40, 50, 20, top, 2, nullptr, nullptr);
    drain();
    RECT only{0, 30, 100, 50};
    ScrollWindow(top, 0, -5, &only, nullptr);
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    EXPECT_EQ(ra.top, 10);  // outside the scrolled area
    EXPECT_EQ(rb.top, 35);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(top, &u, FALSE));
    EXPECT_EQ(u.top, 30);
    EXPECT_EQ(u.bottom, 50);
}

TEST_F(WindowTest, PostsFromWorkerThreadsArriveInOrderAndToClosedWindowsHarmlessly) {
    HWND h = make();
    drain();
    constexpr int kPerThread = 2000;
    std::atomic<int> refused{0};
    std::vector<std::jthread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([h, t, &refused] {
            for (int i = 0; i < kPerThread; ++i)
                if (!PostMessage(h, WM_USER + 10, static_cast<WPARAM>(t), i)) refused++;
        });
    }
    std::vector<int> last(4, -1);
    int received = 0;
    MSG m;
    while (received < 4 * kPerThread) {
        if (!GetMessage(&m, nullptr, 0, 0)) break;
        if (m.message == WM_USER + 10) {
            // Each thread's posts stay in its own order.
            EXPECT_GT(m.lParam, last[m.wParam]);
            last[m.wParam] = static_cast<int>(m.lParam);
            ++received;
        }
        DispatchMessage(&m);
    }
    workers.clear();  // joins them
    EXPECT_EQ(received, 4 * kPerThread);
    EXPECT_EQ(refused.load(), 0);

    // Posts racing with the window's end: taken, dropped or refused, never a
    // crash. A bounded poster: half its posts go out before the window ends
    // (the test waits for that), the rest race with the end; once the end is
    // over every post is refused.
    constexpr int kRacing = 4000;
    constexpr int kLate = 100;
    std::atomic<int> sent{0};
    std::atomic<bool> destroyed{false};
    std::atomic<int> lateRefused{0};
    std::jthread poster([&](std::stop_token stop) {
        for (int i = 0; i < kRacing; ++i) {
            PostMessage(h, WM_USER + 11, 0, 0);
            sent++;
        }
        while (!destroyed.load() && !stop.stop_requested()) std::this_thread::yield();
        if (stop.stop_requested()) return;
        for (int i = 0; i < kLate; ++i)
            if (!PostMessage(h, WM_USER + 11, 0, 0)) lateRefused++;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sent.load() < kRacing / 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
    DestroyWindow(h);
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
    destroyed = true;
    poster.join();
    drain();
    EXPECT_EQ(sent.load(), kRacing);
    EXPECT_EQ(lateRefused.load(), kLate);
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
}

TEST_F(WindowTest, SendFromAnotherThreadRunsOnTheWindowsThread) {
    HWND h = make();
    const DWORD uiThread = GetCurrentThreadId();
    std::atomic<DWORD> ranOn{0};
    log.act = [&ranOn](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m == WM_USER + 20) {
            ranOn = GetCurrentThreadId();
            return static_cast<LRESULT>(w * 2);
        }
        return 0;
    };
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::jthread sender([&] {
        result = SendMessage(h, WM_USER + 20, 21, 0);
        done = true;
    });
    // The sent message runs when this thread next reads its queue; reading
    // until the sender is answered, however long the machine takes to run it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    MSG m;
    while (!done.load() && std::chrono::steady_clock::now() < deadline) {
        PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
        WaitMessage();
    }
    // Never answered: the window's end releases the sender.
    if (!done.load()) DestroyWindow(h);
    sender.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(ranOn.load(), uiThread);
}

// An idle thread with a screen blocks on the screen and its queue together
// (the fake screen below stands for it): it sleeps up to a second while no
// timer runs, a post from another thread ends the sleep, and with a timer
// it sleeps only until the timer is due.
TEST_F(WindowTest, AnIdleLoopSleepsUntilAPostOrTheNextTimer) {
    kv::ui::remove_virtual_clock();
    HWND h = make();
    drain();
    struct FakeScreen {
        std::mutex m;
        std::condition_variable cv;
        bool woken = false;
        int waits = 0;
        std::vector<unsigned> limits;
    } screen;
    kv::ui::InputSource source;
    source.poll = [] {};
    source.wait = [&screen](unsigned ms) {
        std::unique_lock<std::mutex> lock(screen.m);
        ++screen.waits;
        screen.limits.push_back(ms);
        screen.cv.notify_all();
        // Never longer than a minute, so a broken wake fails the test instead
        // of hanging it.
        const auto limit = std::chrono::milliseconds(ms == kv::ui::kWaitForever ? 60000u : std::min(ms, 60000u));
        screen.cv.wait_for(lock, limit, [&] { return screen.woken; });
        screen.woken = false;
    };
    source.wake = [&screen] {
        std::lock_guard<std::mutex> lock(screen.m);
        screen.woken = true;
        screen.cv.notify_all();
    };
    kv::ui::set_input_source(source);
    struct Remove {
        ~Remove() { kv::ui::set_input_source({}); }
    } remove;

    // A post from another thread once this one sleeps.
    std::jthread poster([&screen, h] {
        {
            std::unique_lock<std::mutex> lock(screen.m);
            screen.cv.wait_for(lock, std::chrono::seconds(60), [&] { return screen.waits > 0; });
        }
        PostMessage(h, WM_USER + 40, 0, 0);
    });
    MSG m{};
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 40));
    poster.join();
    {
        std::lock_guard<std::mutex> lock(screen.m);
        ASSERT_FALSE(screen.limits.empty());
        EXPECT_EQ(screen.limits.front(), 1000u) << "no timer runs: a second at a time";
        screen.limits.clear();
    }

    // A timer: the sleep ends when it is due, never later.
    ASSERT_NE(SetTimer(h, 7, 30, nullptr), 0u);
    do {
        ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    } while (m.message != WM_TIMER);
    EXPECT_EQ(m.wParam, 7u);
    KillTimer(h, 7);
    std::lock_guard<std::mutex> lock(screen.m);
    for (unsigned limit : screen.limits) EXPECT_LE(limit, 30u) << "slept past the timer";
}

// A wake of the screen is a system call: a thread at work is not woken by
// posts (it looks at its queue before it sleeps), a sleeping one is woken
// once by a burst of them, and a message sent to a sleeping thread wakes it.
TEST_F(WindowTest, OnlyASleepingLoopIsWokenAndOncePerSleep) {
    kv::ui::remove_virtual_clock();
    HWND h = make();
    drain();
    struct FakeScreen {
        std::mutex m;
        std::condition_variable cv;
        bool woken = false;
        bool open = false;  // a wake ends the wait only once this is set
        int waits = 0;
        int wakes = 0;
    } screen;
    kv::ui::InputSource source;
    source.poll = [] {};
    source.wait = [&screen](unsigned) {
        std::unique_lock<std::mutex> lock(screen.m);
        ++screen.waits;
        screen.cv.notify_all();
        // Never longer than a minute, so a lost wake fails the test instead
        // of hanging it.
        screen.cv.wait_for(lock, std::chrono::seconds(60), [&] { return screen.woken && screen.open; });
        screen.woken = false;
    };
    source.wake = [&screen] {
        std::lock_guard<std::mutex> lock(screen.m);
        ++screen.wakes;
        screen.woken = true;
        screen.cv.notify_all();
    };
    kv::ui::set_input_source(source);
    struct Remove {
        ~Remove() { kv::ui::set_input_source({}); }
    } remove;
    auto counts = [&screen] {
        std::lock_guard<std::mutex> lock(screen.m);
        return std::make_pair(screen.waits, screen.wakes);
    };
    auto asleep = [&screen](int sleeps) {
        std::unique_lock<std::mutex> lock(screen.m);
        screen.cv.wait_for(lock, std::chrono::seconds(60), [&] { return screen.waits > sleeps; });
    };

    // At work: posts from another thread wake nothing.
    std::jthread([h] {
        for (int i = 0; i < 50; ++i) PostMessage(h, WM_USER + 41, i, 0);
    }).join();
    EXPECT_EQ(counts(), std::make_pair(0, 0));
    EXPECT_EQ(drain().size(), 50u);

    // Asleep: the burst is all in before the wait may end, and it woke the
    // thread once.
    std::jthread poster([&] {
        asleep(0);
        for (int i = 0; i < 50; ++i) PostMessage(h, WM_USER + 42, i, 0);
        std::lock_guard<std::mutex> lock(screen.m);
        screen.open = true;
        screen.cv.notify_all();
    });
    MSG m{};
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 42));
    poster.join();
    EXPECT_EQ(counts(), std::make_pair(1, 1));
    EXPECT_EQ(drain().size(), 49u);

    // A message sent to the sleeping thread is answered; the post after it
    // ends the look for messages.
    g_log->act = [](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT { return msg == WM_USER + 43 ? 7 : 0; };
    LRESULT answer = 0;
    std::jthread sender([&] {
        asleep(1);
        answer = SendMessage(h, WM_USER + 43, 0, 0);
        PostMessage(h, WM_USER + 44, 0, 0);
    });
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 44));
    sender.join();
    g_log->act = nullptr;
    EXPECT_EQ(answer, 7);
    const auto [waits, wakes] = counts();
    EXPECT_GE(wakes, 2);
    EXPECT_LE(wakes, waits) << "a wake for a thread that was not asleep";
}

TEST_F(WindowTest, QuitComesAfterPostedMessages) {
    PostQuitMessage(3);
    PostMessage(nullptr, WM_USER + 30, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 30));
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 3u);
}

}  // namespace

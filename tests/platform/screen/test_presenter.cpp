// The presenter on SDL's dummy video driver: input events become posted
// window messages and the screen shows the composed windows.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <signal.h>
#include <sys/wait.h>

#include "core/sync.h"
#include "framework/CWnd.h"
#include "framework/session.h"
#include "screen/Presenter.h"
#include "screen_fixture.h"

using namespace screen_test;

namespace {

std::vector<MSG> take_messages() {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message != WM_PAINT && m.message != WM_TIMER) out.push_back(m);
        if (m.message == WM_PAINT) DispatchMessage(&m);
    }
    return out;
}

struct PresenterTest : ScreenFixture {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ScreenFixture::SetUp();
    }
};

TEST_F(PresenterTest, InputBecomesMessagesAndTheScreenShowsTheWindows) {
    kv::screen::Presenter presenter(surfaces);
    ASSERT_TRUE(presenter.open("test")) << SDL_GetError();
    take_messages();

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 25;  // inside the child, which sits at (20, 30) on the screen
    e.button.y = 35;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    SetFocus(child);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&k);
    k.key.keysym.sym = SDLK_KP_5;
    SDL_PushEvent(&k);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    SDL_strlcpy(t.text.text, "a.\xC2\xB0", sizeof(t.text.text));  // a, full stop, degree sign
    SDL_PushEvent(&t);
    ASSERT_TRUE(presenter.pump());

    std::vector<MSG> got;
    for (const MSG& m : take_messages())
        if (m.message != WM_MOUSEMOVE && m.message != WM_SETFOCUS && m.message != WM_KILLFOCUS) got.push_back(m);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].hwnd, child);
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 5);
    EXPECT_EQ(got[1].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(got[1].wParam, 0u);
    EXPECT_EQ(got[2].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(got[2].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(got[3].wParam, static_cast<WPARAM>('5'));
    // Letters come from the key-down's translation; the rest from the text.
    EXPECT_EQ(got[4].message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(got[4].wParam, static_cast<WPARAM>('.'));
    EXPECT_EQ(got[5].wParam, static_cast<WPARAM>(0xB0));

    // What is on the screen window.
    presenter.present();
    SDL_Window* w = SDL_GetWindowFromID(1);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    ASSERT_NE(s, nullptr);
    auto pixel = [&](int x, int y) {
        Uint32 v = 0;
        SDL_LockSurface(s);
        std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        SDL_UnlockSurface(s);
        Uint8 r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        return RGB(r, g, b);
    };
    EXPECT_EQ(pixel(15, 25), kBlue);
    EXPECT_EQ(pixel(25, 35), kYellow);

    // Closing the screen asks the main window to close.
    SDL_Event q{};
    q.type = SDL_WINDOWEVENT;
    q.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&q);
    EXPECT_FALSE(presenter.pump());
    bool closeAsked = false;
    for (const MSG& m : take_messages()) closeAsked |= m.message == WM_CLOSE && m.hwnd == top;
    EXPECT_TRUE(closeAsked);
    presenter.close();
}

// A dialog hidden after use may sit below the main window; closing the
// screen must still close the main window, or the program never ends.
TEST_F(PresenterTest, ClosingTheScreenClosesTheMainWindowNotAHiddenDialogBelowIt) {
    kv::screen::Presenter presenter(surfaces);
    ASSERT_TRUE(presenter.open("test")) << SDL_GetError();
    const HWND hidden = CreateWindowEx(0, L"KvScreenTestWindow", L"dialog", WS_POPUP, 0, 0, 50, 50, nullptr, 0,
                                       nullptr, nullptr);
    ASSERT_NE(hidden, nullptr);
    SetWindowPos(hidden, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(GetWindow(top, GW_HWNDLAST), hidden);
    take_messages();

    SDL_Event q{};
    q.type = SDL_WINDOWEVENT;
    q.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&q);
    EXPECT_FALSE(presenter.pump());
    std::vector<HWND> asked;
    for (const MSG& m : take_messages())
        if (m.message == WM_CLOSE) asked.push_back(m.hwnd);
    EXPECT_EQ(asked, std::vector<HWND>{top});
    presenter.close();
    DestroyWindow(hidden);
}

// The desktop's close arriving as the window that holds the main window
// goes (the screen's input is taken as it is hidden) is not given to that
// window, which would take it away with it: it waits until the main window
// is given back, and closes it then, once.
TEST_F(PresenterTest, ACloseAsTheHoldingWindowGoesWaitsForTheMainWindow) {
    kv::screen::Presenter presenter(surfaces);
    ASSERT_TRUE(presenter.open("test")) << SDL_GetError();
    const HWND holding = CreateWindowEx(0, L"KvScreenTestWindow", L"progress", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                        top, 0, nullptr, nullptr);
    ASSERT_NE(holding, nullptr);
    // The presenter is the thread's input source, as in the program.
    ASSERT_TRUE(presenter.start());
    EnableWindow(top, FALSE);
    take_messages();

    SDL_Event q{};
    q.type = SDL_WINDOWEVENT;
    q.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&q);
    ShowWindow(holding, SW_HIDE);
    std::vector<HWND> asked;
    for (const MSG& m : take_messages())
        if (m.message == WM_CLOSE) asked.push_back(m.hwnd);
    EXPECT_EQ(asked, std::vector<HWND>{}) << "a close given while the main window is still held";

    EnableWindow(top, TRUE);
    presenter.pump();
    presenter.pump();
    for (const MSG& m : take_messages())
        if (m.message == WM_CLOSE) asked.push_back(m.hwnd);
    EXPECT_EQ(asked, std::vector<HWND>{top});
    presenter.stop();
    presenter.close();
    DestroyWindow(holding);
}

// The desktop's close while an export runs (a stoppable operation holds the
// main window): the export is stopped as its Cancel stops it, not closed
// from under it; once it is over and the loop runs, the close goes to the
// main window, as a close at idle does, where the program asks. In a child
// process: a close asked for stays the session's.
TEST_F(PresenterTest, ACloseDuringAStoppableOperationStopsItThenClosesTheMainWindow) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        kv::screen::Presenter presenter(surfaces);
        if (!presenter.open("test")) _exit(3);
        std::vector<HWND> closed;
        auto run = [&] {
            MSG m;
            for (int n = 0; n < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
                if (m.message == WM_CLOSE) {
                    closed.push_back(m.hwnd);
                    continue;
                }
                DispatchMessage(&m);
            }
        };
        run();
        bool stopped = false;
        {
            const kv::ui::StoppableOperation exporting([&] { stopped = true; });
            EnableWindow(top, FALSE);
            SDL_Event q{};
            q.type = SDL_WINDOWEVENT;
            q.window.event = SDL_WINDOWEVENT_CLOSE;
            SDL_PushEvent(&q);
            presenter.pump();
            run();
            if (!stopped) _exit(4);
            if (!closed.empty()) _exit(5);  // the close came under the export
            EnableWindow(top, TRUE);
        }
        for (int i = 0; i < 10 && closed.empty(); ++i) {
            run();
            presenter.pump();
        }
        run();
        presenter.close();
        _exit(closed == std::vector<HWND>{top} ? 0 : 6);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3 no screen, 4 not stopped, 5 closed under the export, 6 not closed once";
}

// SIGTERM (a shutdown, a logout, a time-out) is no close box: the program
// ends as its Exit ends it, without a question. The application's ending
// runs on the screen's thread, no box or dialog can wait for an answer
// meanwhile, and the process ends with 0 when everything was kept, 1 when
// not. Run in a child process, which the end ends.
TEST_F(PresenterTest, SigtermEndsTheSessionWithoutAQuestion) {
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "everything kept" : "something not kept");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            kv::screen::Presenter presenter(surfaces);
            if (!presenter.open("test") || !presenter.start()) _exit(3);
            kv::ui::set_session_end_handler([fd = fds[1], kept](bool onScreenThread) {
                // A question asked now is answered at once with Cancel.
                const HWND box = CreateWindowEx(0, L"KvScreenTestWindow", L"box", WS_POPUP | WS_VISIBLE, 0, 0, 20,
                                                20, nullptr, 0, nullptr, nullptr);
                CWnd dialog;
                dialog.Attach(box);
                const int answer = dialog.RunModalLoop(0);
                dialog.Detach();
                const char said[2] = {onScreenThread ? 'S' : 'O', answer == IDCANCEL ? 'C' : '?'};
                (void)!write(fd, said, 2);
                return kept;
            });
            raise(SIGTERM);
            // The end comes through the screen's next look at its events.
            for (int i = 0; i < 600000; ++i) {
                presenter.pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            _exit(4);
        }
        close(fds[1]);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        char said[3] = {};
        EXPECT_EQ(read(fds[0], said, 2), 2);
        close(fds[0]);
        EXPECT_STREQ(said, "SC");
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), kept ? 0 : 1);
    }
}

TEST_F(PresenterTest, KeysBecomeTheHandheldsVirtualKeys) {
    kv::screen::Presenter presenter(surfaces);
    ASSERT_TRUE(presenter.open("test")) << SDL_GetError();
    SetFocus(child);
    take_messages();
    const struct {
        SDL_Keycode key;
        WPARAM vk;
        bool numberPad;
    } cases[] = {
        {SDLK_RETURN, VK_RETURN, false},     {SDLK_KP_ENTER, VK_RETURN, true}, {SDLK_ESCAPE, VK_ESCAPE, false},
        {SDLK_TAB, VK_TAB, false},           {SDLK_KP_0, '0', true},           {SDLK_KP_9, '9', true},
        {SDLK_KP_PERIOD, VK_DECIMAL, true},  {SDLK_KP_PLUS, VK_ADD, true},     {SDLK_KP_MINUS, VK_SUBTRACT, true},
        {SDLK_KP_MULTIPLY, VK_MULTIPLY, true}, {SDLK_KP_DIVIDE, VK_DIVIDE, true}, {SDLK_PERIOD, VK_OEM_PERIOD, false},
        {SDLK_MINUS, VK_OEM_MINUS, false},   {SDLK_F3, VK_F1 + 2, false},      {SDLK_DOWN, VK_DOWN, false},
    };
    for (const auto& c : cases) {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = c.key;
        SDL_PushEvent(&k);
    }
    ASSERT_TRUE(presenter.pump());
    std::vector<MSG> keys;
    for (const MSG& m : take_messages())
        if (m.message == WM_KEYDOWN) keys.push_back(m);
    ASSERT_EQ(keys.size(), std::size(cases));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(SDL_GetKeyName(cases[i].key));
        EXPECT_EQ(keys[i].hwnd, child);
        EXPECT_EQ(keys[i].wParam, cases[i].vk);
        EXPECT_EQ((keys[i].lParam & (1 << 24)) != 0, cases[i].numberPad);
    }
    presenter.close();
}

// Input pumped in one go reaches the windows as things stand when each event
// is taken: a key after one that moved the focus (a Tab) goes to the new
// focus, a tap after one that opened a window over the place goes to that
// window, not where the screen's event found them.
TEST_F(PresenterTest, EachInputGoesWhereTheInputBeforeItLeftTheFocusAndTheWindows) {
    kv::screen::Presenter presenter(surfaces);
    ASSERT_TRUE(presenter.open("test")) << SDL_GetError();
    SetFocus(child);
    take_messages();
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_TAB;
    SDL_PushEvent(&k);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    SDL_strlcpy(t.text.text, ".", sizeof(t.text.text));
    SDL_PushEvent(&t);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_LEFT;
    b.button.x = 25;  // the child's place
    b.button.y = 35;
    SDL_PushEvent(&b);
    SDL_PushEvent(&b);
    ASSERT_TRUE(presenter.pump());

    // Taken one at a time, with what handling each would do in between.
    MSG m;
    auto next = [&](UINT message) {
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message == message) return true;
        return false;
    };
    ASSERT_TRUE(next(WM_KEYDOWN));
    EXPECT_EQ(m.hwnd, child);
    SetFocus(top);  // what the Tab does
    ASSERT_TRUE(next(WM_CHAR));
    EXPECT_EQ(m.hwnd, top);
    ASSERT_TRUE(next(WM_LBUTTONDOWN));
    EXPECT_EQ(m.hwnd, child);
    // The first tap opened a window over the place.
    const HWND over = CreateWindowEx(0, L"KvScreenTestWindow", L"over", WS_POPUP | WS_VISIBLE, 20, 30, 40, 40, nullptr,
                                     0, nullptr, nullptr);
    ASSERT_NE(over, nullptr);
    ASSERT_TRUE(next(WM_LBUTTONDOWN));
    EXPECT_EQ(m.hwnd, over);
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 5);
    DestroyWindow(over);
    presenter.close();
}

// The program's own loop takes the screen's input whether it is busy
// (looking at its queue) or idle (asleep in GetMessage until the screen, a
// post from another thread or a timer wakes it).
TEST_F(PresenterTest, FollowsTheMessageLoopBusyOrAsleep) {
    kv::screen::Presenter presenter(surfaces);
    ASSERT_TRUE(presenter.open("test")) << SDL_GetError();
    ASSERT_TRUE(presenter.start());
    kv::screen::Presenter second(surfaces);
    EXPECT_FALSE(second.start());  // one at a time
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 15;
    e.button.y = 25;
    SDL_PushEvent(&e);
    // Busy: a loop of its own looking at the queue.
    bool clicked = false;
    // Generous: only a broken build waits this long; a loaded machine may be slow.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!clicked && std::chrono::steady_clock::now() < deadline) {
        MSG m;
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        clicked |= m.message == WM_LBUTTONDOWN && m.hwnd == top;
        DispatchMessage(&m);
    }
    EXPECT_TRUE(clicked);

    // Asleep: each of a tap, a post from another thread and a timer ends
    // GetMessage. A watchdog posts after a minute, so a loop that never
    // wakes fails instead of hanging.
    const DWORD self = GetCurrentThreadId();
    std::mutex gate;
    std::condition_variable done;
    bool finished = false;
    std::jthread watchdog([&] {
        std::unique_lock<std::mutex> lock(gate);
        if (!done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; }))
            PostThreadMessage(self, WM_APP + 99, 0, 0);
    });
    auto next = [&](UINT wanted) {
        MSG m{};
        while (GetMessage(&m, nullptr, 0, 0)) {
            if (m.message == wanted || m.message == WM_APP + 99) return m.message;
            DispatchMessage(&m);
        }
        return m.message;
    };
    std::jthread tapper([] {
        SDL_Event t{};
        t.type = SDL_MOUSEBUTTONDOWN;
        t.button.button = SDL_BUTTON_LEFT;
        t.button.x = 15;
        t.button.y = 25;
        SDL_PushEvent(&t);
    });
    EXPECT_EQ(next(WM_LBUTTONDOWN), static_cast<UINT>(WM_LBUTTONDOWN));
    tapper.join();
    std::jthread poster([this] { PostMessage(top, WM_APP + 1, 0, 0); });
    EXPECT_EQ(next(WM_APP + 1), static_cast<UINT>(WM_APP + 1));
    poster.join();
    ASSERT_NE(SetTimer(top, 5, 20, nullptr), 0u);
    EXPECT_EQ(next(WM_TIMER), static_cast<UINT>(WM_TIMER));
    KillTimer(top, 5);
    {
        std::lock_guard<std::mutex> lock(gate);
        finished = true;
    }
    done.notify_all();
    watchdog.join();

    presenter.stop();
    EXPECT_TRUE(second.start());
    second.stop();
}

// A display named but not there, and no driver asked for: SDL would fall
// back to a window that shows nothing; the presenter opens none.
TEST(PresenterHeadless, AnUnreachableDisplayOpensNoWindow) {
    const char* was = std::getenv("DISPLAY");
    const std::string display = was ? was : "";
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    // A display number no server uses: no socket of that number.
    int number = 4093;
    while (number < 4193 && ::access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) ++number;
    setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
    kv::screen::WindowSurfaces surfaces(640, 480);
    kv::screen::Presenter presenter(surfaces);
    EXPECT_FALSE(presenter.open("test"));
    EXPECT_FALSE(presenter.is_open());
    if (was)
        setenv("DISPLAY", display.c_str(), 1);
    else
        unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

TEST(PresenterHeadless, NoDisplayMeansHeadless) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    kv::screen::WindowSurfaces surfaces(640, 480);
    EXPECT_EQ(surfaces.screen_size().cx, 640);
    kv::screen::Presenter presenter(surfaces);
    EXPECT_FALSE(presenter.open("test"));
    EXPECT_FALSE(presenter.pump());
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

}  // namespace

// The end of the session (SIGTERM, SIGHUP) and a close from outside, asked
// for while an operation the surveyor could stop is under way: the
// operation is stopped as its Cancel stops it, puts away what it holds on
// its way back (a stream closed, a temporary file removed), and only then,
// back at the message loop, does the end or the close go on; nobody is
// asked anything meanwhile by an end, and a close asks as at idle once it
// is delivered.
// Each case runs in a process of its own: an end, once asked for, stays.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/CWnd.h"
#include "framework/input.h"
#include "framework/session.h"
#include "framework/winuser.h"

namespace {

// What happened, in order, as a process of its own saw it; its exit code
// tells the parent whether it went as it should.
using Events = std::vector<std::string>;

// Runs body in a child; its exit code, or -1 when it did not exit.
int in_child(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The messages waiting, as a loop at idle runs them.
void run_loop()
{
    MSG m;
    for (int n = 0; n < 1000 && ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n)
        ::DispatchMessage(&m);
}

// An operation with a stream that must be put away before anything else
// runs: the stop is its Cancel, which the work looks at between records.
struct Export {
    explicit Export(Events& events) : events(events) {}
    void run(const std::function<void()>& midway)
    {
        bool stopped = false;
        {
            const kv::ui::StoppableOperation operation([&] {
                stopped = true;
                events.push_back("stopped");
            });
            events.push_back("writing");
            midway();
            // The work sees its Cancel at its next record, and leaves.
            if (stopped)
                events.push_back("left");
        }
        // The operation is over; its stream is closed after it.
        events.push_back("stream closed");
    }
    Events& events;
};

// Work posted to the thread's own queue, run in the order posted by the
// loop that dispatches it.
std::deque<std::function<void()>> g_posted;
void CALLBACK run_posted(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_posted.empty())
        return;
    const std::function<void()> work = std::move(g_posted.front());
    g_posted.pop_front();
    work();
}
void post(std::function<void()> work)
{
    g_posted.push_back(std::move(work));
    kv::ui::post_own_thread_message(WM_TIMER, 0, reinterpret_cast<LPARAM>(&run_posted));
}

// A window whose modal loop runs until it is ended: a box, a menu.
struct Modal {
    Modal()
    {
        hwnd = ::CreateWindowEx(0, L"STATIC", L"modal", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5, nullptr, 0, nullptr,
                                nullptr);
        wnd.Attach(hwnd);
    }
    ~Modal()
    {
        wnd.Detach();
        ::DestroyWindow(hwnd);
    }
    int run() { return wnd.RunModalLoop(0); }
    void end(int result) { wnd.EndModalLoop(result); }
    HWND hwnd = nullptr;
    CWnd wnd;
};

}  // namespace

// SIGTERM in the middle of an export: the end waits for the export to put
// its stream away and for the message loop, and asks no one meanwhile.
TEST(SessionEnd, AnEndAskedDuringAnOperationRunsAfterItIsPutAwayAtTheLoop)
{
    EXPECT_EQ(in_child([] {
                  Events events;
                  Export work(events);
                  bool waited = false;
                  work.run([&] {
                      waited = kv::ui::defer_session_end([&] { events.push_back("end"); });
                      if (!kv::ui::session_ending())
                          events.push_back("asks");
                  });
                  if (!waited)
                      return 2;
                  events.push_back("loop");
                  run_loop();
                  const Events expected = {"writing", "stopped", "left", "stream closed", "loop", "end"};
                  return events == expected ? 0 : 3;
              }),
              0);
}

// With nothing under way the caller ends at once; an operation begun while
// an end waits is stopped at once.
TEST(SessionEnd, NothingUnderWayEndsNowAndAnOperationBegunWhileAnEndWaitsStops)
{
    EXPECT_EQ(in_child([] { return kv::ui::defer_session_end([] {}) ? 1 : 0; }), 0);
    EXPECT_EQ(in_child([] {
                  Events events;
                  Export first(events);
                  first.run([&] { kv::ui::defer_session_end([&] { events.push_back("end"); }); });
                  // Before the loop runs the end, another operation begins.
                  bool stopped = false;
                  {
                      const kv::ui::StoppableOperation next([&] { stopped = true; });
                      if (!stopped)
                          return 2;
                  }
                  run_loop();
                  return events.back() == "end" ? 0 : 3;
              }),
              0);
}

// The desktop's close while an export runs stops the export as its Cancel
// would; it is no end of the session (what the export tells on its way out
// is told); then the close comes at the loop, where it may ask.
TEST(SessionClose, AnOutsideCloseStopsTheOperationThenClosesAsAtIdle)
{
    EXPECT_EQ(in_child([] {
                  Events events;
                  Export work(events);
                  bool asksAtClose = false;
                  work.run([&] {
                      if (!kv::ui::defer_close([&] {
                              events.push_back("close");
                              asksAtClose = !kv::ui::session_ending();
                          }))
                          events.push_back("not deferred");
                      // A second close meanwhile changes nothing.
                      kv::ui::defer_close([&] { events.push_back("second close"); });
                  });
                  if (kv::ui::session_ending())
                      return 2;
                  run_loop();
                  const Events expected = {"writing", "stopped", "left", "stream closed", "close"};
                  if (events != expected)
                      return 3;
                  return asksAtClose ? 0 : 4;
              }),
              0);
    // Nothing under way: the caller closes at once.
    EXPECT_EQ(in_child([] { return kv::ui::defer_close([] {}) ? 1 : 0; }), 0);
}

// The desktop's close while an export runs that tells its stop in a box
// while it is still under way (the box answered before the operation is
// over), then comes back to a menu shown again: the answered box was the
// one the close waited for, so the close comes to the menu at its loop
// (where the main menu asks whether to end), not after the menu as well.
TEST(SessionClose, ACloseWaitsForTheBoxTheWorkToldItsStopInAndNoMore)
{
    EXPECT_EQ(in_child([] {
                  Events events;
                  Export work(events);
                  work.run([&] {
                      kv::ui::defer_close([&] { events.push_back("close"); });
                      Modal box;
                      post([&] {
                          events.push_back("box answered");
                          box.end(IDOK);
                      });
                      box.run();
                  });
                  Modal menu;
                  // Posted after the close's turn at the menu's loop: the
                  // menu ends there whether or not the close came.
                  post([&] {
                      events.push_back("menu looked");
                      menu.end(IDCANCEL);
                  });
                  menu.run();
                  const Events expected = {"writing",       "stopped", "box answered", "left",
                                           "stream closed", "close",   "menu looked"};
                  return events == expected ? 0 : 1;
              }),
              0);
}

// An end asked for while a close waits overtakes it: the close never comes.
TEST(SessionClose, AnEndOvertakesAWaitingClose)
{
    EXPECT_EQ(in_child([] {
                  Events events;
                  Export work(events);
                  work.run([&] {
                      kv::ui::defer_close([&] { events.push_back("close"); });
                      kv::ui::defer_session_end([&] { events.push_back("end"); });
                  });
                  run_loop();
                  const Events expected = {"writing", "stopped", "left", "stream closed", "end"};
                  return events == expected ? 0 : 1;
              }),
              0);
}

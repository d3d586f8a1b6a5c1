// Asks for the session's end (as the screen takes a SIGTERM) in the middle of
// a long piece of work, in a process of its own, and checks that the end waits
// for the work to put its file away and then for the message loop.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "framework/session.h"
#include "framework/winuser.h"

namespace kvtest {

// work(endNow) does the work with endNow called part way through it and
// gives back 0 when the work stopped where it stood, 14 when it wrote its
// file whole, 15 when endNow was never called. untouched says whether what
// the work writes is as it was before; it must be so when the end comes
// and after it.
inline void ExpectSessionEndWaitsForTheWork(const std::function<int(const std::function<void()>& endNow)>& work,
                                            const std::function<bool()>& untouched)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 10;
        const int stopped = work([&] {
            // The end waits for the work: it comes only when the work is over.
            const bool waits = kv::ui::defer_session_end([&] { ::_exit(untouched() ? 0 : 11); });
            code = waits ? 12 : 13;
        });
        if (stopped != 0)
            code = stopped;
        // Not yet: the end waits for the message loop.
        if (code == 12) {
            MSG m;
            for (int n = 0; n < 1000 && ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n)
                ::DispatchMessage(&m);
            code = 16;
        }
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10 none, 11 half a file, 13 no end waited, 14 written, 15 not watched, 16 the end did not come";
    EXPECT_TRUE(untouched());
}

} // namespace kvtest

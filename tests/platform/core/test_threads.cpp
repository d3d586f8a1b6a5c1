// Thread start, suspension, exit codes, ids and priorities.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>

#include "core/sync.h"

namespace {

// ms; only a broken build ever waits this long, but a loaded machine may
// take seconds to start a thread.
constexpr DWORD kLong = 60000;

// Each test keeps its Job on its own stack and hands the thread a pointer to it, so a test must
// not return before the routine has finished with it. A null release makes the routine return at
// once.
struct Job {
    HANDLE release = nullptr;  // the routine waits for this before returning
    std::atomic<bool> started{false};
    // The id as the thread itself reads it, compared with the id CreateThread reported.
    std::atomic<DWORD> seenId{0};
    // A plain field, because it is written before CreateThread and not changed while the thread
    // runs.
    DWORD exitCode = 0;
};

DWORD WINAPI job_routine(LPVOID arg)
{
    auto* job = static_cast<Job*>(arg);
    job->seenId = GetCurrentThreadId();
    job->started = true;
    // The bounded wait ends a thread whose event never comes. 0xBAD then differs from the exit
    // codes the tests expect, such as 42 and 7.
    if (job->release && WaitForSingleObject(job->release, kLong) != WAIT_OBJECT_0)
        return 0xBAD;
    return job->exitCode;
}

TEST(Thread, ExitCodeIsStillActiveUntilTheRoutineReturns)
{
    Job job;
    // Manual-reset and unset at first: the thread cannot return before SetEvent, so the checks up
    // to there see a live thread however slowly it starts.
    job.release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    job.exitCode = 42;
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, job_routine, &job, 0, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 50), WAIT_TIMEOUT);
    SetEvent(job.release);
    EXPECT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    // Read only after the wait on the thread, when the routine must have stored its id.
    EXPECT_EQ(job.seenId.load(), id);
    // An ended thread's handle stays signalled.
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_FALSE(GetExitCodeThread(t, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(job.release);
}

TEST(Thread, SuspendedThreadStartsAtResume)
{
    Job job;
    job.exitCode = 7;
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, job_routine, &job, CREATE_SUSPENDED, &id);
    ASSERT_NE(t, nullptr);
    // With no release event, a thread that wrongly ran would end within this time and the wait
    // would not time out.
    EXPECT_EQ(WaitForSingleObject(t, 100), WAIT_TIMEOUT);
    EXPECT_FALSE(job.started.load());
    // ResumeThread returns the suspend count from before the call: 1 here, which drops to 0 and
    // lets the thread run. Once the thread has ended the count reads 0.
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
    EXPECT_TRUE(job.started.load());
    EXPECT_EQ(job.seenId.load(), id);
    EXPECT_EQ(ResumeThread(t), 0u);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(t);
    // Failure is the all-ones value, which cannot be confused with a suspend count of 0 or 1.
    EXPECT_EQ(ResumeThread(t), static_cast<DWORD>(-1));
}

TEST(Thread, EveryWaiterOnAThreadIsReleasedWhenItEnds)
{
    Job job;
    job.release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = CreateThread(nullptr, 0, job_routine, &job, 0, nullptr);
    struct Watch {
        HANDLE target;
        DWORD result = 0;
    };
    // Built at full size and never grown, so the element addresses given to the watchers stay
    // valid.
    std::vector<Watch> watches(3, Watch{t});
    std::vector<HANDLE> watchers;
    for (auto& w : watches)
        watchers.push_back(CreateThread(
            nullptr, 0,
            [](LPVOID arg) -> DWORD {
                auto* w = static_cast<Watch*>(arg);
                w->result = WaitForSingleObject(w->target, kLong);
                return 0;
            },
            &w, 0, nullptr));
    // The watchers need not be waiting yet: one that starts late finds the thread already
    // signalled.
    SetEvent(job.release);
    // TRUE waits for all three watchers, so their results are complete before they are read.
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(watchers.size()), watchers.data(), TRUE, kLong),
              WAIT_OBJECT_0);
    for (const auto& w : watches)
        EXPECT_EQ(w.result, WAIT_OBJECT_0);
    for (HANDLE h : watchers)
        CloseHandle(h);
    CloseHandle(t);
    CloseHandle(job.release);
}

TEST(Thread, ClosingTheHandleLeavesTheThreadRunning)
{
    Job job;
    job.release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    struct Pair {
        Job* job;
        HANDLE done;
    } pair{&job, done};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID arg) -> DWORD {
            auto* p = static_cast<Pair*>(arg);
            DWORD r = job_routine(p->job);
            // Set only after job_routine has returned. With the thread's handle closed, this event
            // is the test's only sign that job is no longer in use.
            SetEvent(p->done);
            return r;
        },
        &pair, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(CloseHandle(t));
    SetEvent(job.release);
    EXPECT_EQ(WaitForSingleObject(done, kLong), WAIT_OBJECT_0);
    CloseHandle(done);
    CloseHandle(job.release);
}

TEST(Thread, IdsAreDistinctAndStable)
{
    DWORD self = GetCurrentThreadId();
    EXPECT_NE(self, 0u);
    EXPECT_EQ(GetCurrentThreadId(), self);
    // Job holds atomics and can be neither copied nor moved, so the vector is created with its
    // final size.
    std::vector<Job> jobs(4);
    std::vector<HANDLE> threads;
    for (auto& j : jobs)
        threads.push_back(CreateThread(nullptr, 0, job_routine, &j, 0, nullptr));
    EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, kLong), WAIT_OBJECT_0);
    std::set<DWORD> ids{self};
    for (const auto& j : jobs)
        ids.insert(j.seenId.load());
    // Four jobs plus the calling thread. Nothing keeps the four alive together, so the ids must
    // differ even when one thread ends before the next starts.
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids.count(0u), 0u);
    for (HANDLE h : threads)
        CloseHandle(h);
}

TEST(Thread, PriorityLevelsAreKeptAndCheckedAndBadCallsFail)
{
    Job job;
    job.release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = CreateThread(nullptr, 0, job_routine, &job, 0, nullptr);
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
    // Both values lie just outside the accepted levels. Desktop Windows uses -1 for below normal,
    // so the constant set above must have another value here.
    for (int bad : {-1, 8}) {
        EXPECT_FALSE(SetThreadPriority(t, bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
    // Not a thread.
    EXPECT_FALSE(SetThreadPriority(job.release, THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetThreadPriority(job.release), THREAD_PRIORITY_ERROR_RETURN);
    DWORD code = 0;
    // The event handle is valid but of the wrong kind, and that is reported as an invalid handle
    // too.
    EXPECT_FALSE(GetExitCodeThread(job.release, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    SetEvent(job.release);
    EXPECT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
    CloseHandle(t);
    CloseHandle(job.release);

    // Cleared first, so the code read below must come from the refused CreateThread call.
    SetLastError(0);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace

// Events, mutexes, critical sections and the waits on them, across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/sync.h"

namespace {

// ms; only a broken build ever waits this long, but a loaded machine may
// take seconds to start a thread.
constexpr DWORD kLong = 60000;

// CreateThread accepts a plain function and one pointer, so the callable is moved to the heap and
// passed as that pointer. The caller owns the returned handle and normally hands it to join(),
// which closes it.
HANDLE run(std::function<DWORD()> fn)
{
    auto* p = new std::function<DWORD()>(std::move(fn));
    HANDLE h = CreateThread(
        nullptr, 0,
        [](LPVOID arg) -> DWORD {
            // The new thread takes ownership at once, so the callable lives as long as the body
            // runs and is freed when it returns, even though run() has usually returned long
            // before.
            std::unique_ptr<std::function<DWORD()>> f(static_cast<std::function<DWORD()>*>(arg));
            return (*f)();
        },
        p, 0, nullptr);
    EXPECT_NE(h, nullptr);
    return h;
}

// Waits for the thread to end and gives its exit code.
DWORD join(HANDLE thread)
{
    EXPECT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
    // A recognisable value that stays if the exit code is never filled in.
    DWORD code = 0xDEAD;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    // The handle is used up here, so a thread can be joined only once. Tests that need the end of
    // a thread earlier wait on the handle directly and join afterwards.
    EXPECT_TRUE(CloseHandle(thread));
    return code;
}

// The result of a zero-time wait on another thread, where a mutex's owner
// counts differently.
DWORD poll_from_other_thread(HANDLE h)
{
    // On a free mutex this wait takes it and the thread ends without releasing, which leaves the
    // mutex abandoned. Expecting WAIT_OBJECT_0 is therefore only fit as the last check on a mutex.
    return join(run([h] { return WaitForSingleObject(h, 0); }));
}

TEST(Wait, TimesOutOnAClearEventAfterAtLeastTheTimeOut)
{
    // The second argument asks for manual reset, the third for the initial state; here the event
    // starts clear.
    HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(ev, 60), WAIT_TIMEOUT);
    // The same handle twice is accepted in a wait for any object; only a wait for all refuses
    // duplicates.
    HANDLE two[2] = {ev, ev};
    EXPECT_EQ(WaitForMultipleObjects(2, two, FALSE, 60), WAIT_TIMEOUT);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The two timed waits ask for 60 ms each, 120 ms together. The bound of 100 leaves room for
    // coarse timers while still catching a wait that returns at once.
    EXPECT_GE(elapsed, std::chrono::milliseconds(100));
    CloseHandle(ev);
}

TEST(Wait, IsReleasedBySetEventFromAnotherThread)
{
    HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // One waiter has a finite time-out and the other has none, so both forms must be woken by the
    // event.
    HANDLE threads[2] = {run([ev] { return WaitForSingleObject(ev, kLong); }),
                         run([ev] { return WaitForSingleObject(ev, INFINITE); })};
    // One set per waiter: a second set before the first is taken would be lost.
    EXPECT_TRUE(SetEvent(ev));
    // The end of one thread proves that the first set was consumed, so the next one cannot merge
    // with it. A result below WAIT_OBJECT_0 + 2 is the index of a finished thread; the time-out
    // and failure values are far larger.
    EXPECT_LT(WaitForMultipleObjects(2, threads, FALSE, kLong), WAIT_OBJECT_0 + 2);
    EXPECT_TRUE(SetEvent(ev));
    EXPECT_EQ(join(threads[0]), WAIT_OBJECT_0);
    EXPECT_EQ(join(threads[1]), WAIT_OBJECT_0);
    CloseHandle(ev);
}

TEST(Wait, AutoResetEventReleasesExactlyOneOfTwoWaiters)
{
    HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE threads[2] = {run([ev] { return WaitForSingleObject(ev, kLong); }),
                         run([ev] { return WaitForSingleObject(ev, kLong); })};
    // It does not matter whether the threads are already waiting: the event stays set until one
    // wait takes it.
    SetEvent(ev);
    DWORD first = WaitForMultipleObjects(2, threads, FALSE, kLong);
    ASSERT_LT(first, WAIT_OBJECT_0 + 2);
    // Picks the thread that has not ended: first is 0 or 1, so 1 - first is the other index.
    HANDLE other = threads[1 - first];
    // The second waiter has nothing to take; a broken auto-reset lets it out.
    EXPECT_EQ(WaitForSingleObject(other, 200), WAIT_TIMEOUT);
    // The released waiter cleared the event on its way out, so nothing is left for this thread
    // either.
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    SetEvent(ev);
    EXPECT_EQ(join(threads[0]), WAIT_OBJECT_0);
    EXPECT_EQ(join(threads[1]), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    CloseHandle(ev);
}

TEST(Wait, ManualResetEventReleasesEveryWaiterAndStaysSet)
{
    HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::vector<HANDLE> threads;
    for (int i = 0; i < 5; ++i)
        threads.push_back(run([ev] { return WaitForSingleObject(ev, kLong); }));
    // Some of the five threads may begin to wait only after this call. They still pass, because a
    // manual-reset event stays set until ResetEvent.
    SetEvent(ev);
    for (HANDLE t : threads)
        EXPECT_EQ(join(t), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(ev));
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    CloseHandle(ev);
}

TEST(Wait, PulseReleasesOnlyThreadsAlreadyWaitingAndLeavesTheEventClear)
{
    // A pulse must leave both kinds of event clear, so the same steps run for auto-reset and for
    // manual reset.
    for (BOOL manual : {FALSE, TRUE}) {
        HANDLE ev = CreateEvent(nullptr, manual, FALSE, nullptr);
        EXPECT_TRUE(PulseEvent(ev));
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT) << "a pulse with nobody waiting is lost";
        HANDLE t = run([ev] { return WaitForSingleObject(ev, kLong); });
        // The waiter may not be waiting at the first pulses; one reaches it.
        DWORD r = WAIT_TIMEOUT;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLong);
        // A pulse leaves no trace for a late waiter, so it is repeated until the thread ends or
        // the deadline passes. The 20 ms wait on the thread handle serves as both the pause and
        // the check; waiting on a thread does not use up its signal, so join() can wait again.
        while (r == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline) {
            PulseEvent(ev);
            r = WaitForSingleObject(t, 20);
        }
        EXPECT_EQ(r, WAIT_OBJECT_0);
        EXPECT_EQ(join(t), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
        CloseHandle(ev);
    }
}

TEST(Wait, WaitAnyGivesTheLowestSignalledIndexWaitAllNeedsEveryObject)
{
    HANDLE ev[3];
    for (HANDLE& h : ev)
        h = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    SetEvent(ev[2]);
    // Only the last event is set, so the index is 2. Once ev[1] is set as well the answer drops to
    // 1, although ev[2] is still set: the position in the array decides, not the order of setting.
    EXPECT_EQ(WaitForMultipleObjects(3, ev, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, ev, TRUE, 30), WAIT_TIMEOUT);
    SetEvent(ev[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, ev, FALSE, 0), WAIT_OBJECT_0 + 1);
    SetEvent(ev[0]);
    // A satisfied wait for all reports WAIT_OBJECT_0 and carries no index.
    EXPECT_EQ(WaitForMultipleObjects(3, ev, TRUE, 0), WAIT_OBJECT_0);
    for (HANDLE h : ev)
        CloseHandle(h);
}

TEST(Wait, WaitAllTakesAutoResetEventsOnlyTogether)
{
    // The first event starts set and the second clear, so a wait for all that took objects one by
    // one would swallow the first and then time out.
    HANDLE ev[2] = {CreateEvent(nullptr, FALSE, TRUE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, ev, TRUE, 0), WAIT_TIMEOUT);
    // The thread reads the array through a reference, so ev must stay in scope until the join
    // below.
    HANDLE t = run([&ev] { return WaitForMultipleObjects(2, ev, TRUE, kLong); });
    EXPECT_EQ(WaitForSingleObject(t, 100), WAIT_TIMEOUT);
    // A failed or pending wait-all must not have used up the first event.
    EXPECT_EQ(WaitForSingleObject(ev[0], 0), WAIT_OBJECT_0);
    // The check just above consumed this event, so both have to be set to release the pending
    // wait.
    SetEvent(ev[0]);
    SetEvent(ev[1]);
    EXPECT_EQ(join(t), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, ev, FALSE, 0), WAIT_TIMEOUT) << "both were taken";
    CloseHandle(ev[0]);
    CloseHandle(ev[1]);
}

TEST(Wait, HandlesUpToTheMaximumAndRejectsBadCounts)
{
    // One handle more than the limit, all of them valid, so that the oversized call below can fail
    // only because of its count.
    std::vector<HANDLE> ev(MAXIMUM_WAIT_OBJECTS + 1);
    for (HANDLE& h : ev)
        h = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // Sets the last event a full-sized wait can cover, so the expected result is the highest
    // possible index.
    SetEvent(ev[MAXIMUM_WAIT_OBJECTS - 1]);
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, ev.data(), FALSE, 0),
              WAIT_OBJECT_0 + MAXIMUM_WAIT_OBJECTS - 1);
    for (DWORD count : {0u, static_cast<DWORD>(MAXIMUM_WAIT_OBJECTS + 1)}) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(count, ev.data(), FALSE, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // Both handles are valid and the count is fine; the repetition alone makes a wait for all
    // fail.
    HANDLE twice[2] = {ev[0], ev[0]};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    for (HANDLE h : ev)
        CloseHandle(h);
}

TEST(Wait, InvalidAndClosedHandlesFailWithoutHarm)
{
    // Created set, so a stale handle that still reached the event would give WAIT_OBJECT_0 instead
    // of failing.
    HANDLE ev = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(ev));
    for (HANDLE bad : {ev, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        // The free mutex comes first and could satisfy the wait by itself. The call must still
        // fail, which means all handles are checked before any object is taken.
        HANDLE pair[2] = {mutex, bad};
        EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_FAILED);
        EXPECT_FALSE(SetEvent(bad));
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    // The mutex was not taken by the failed wait.
    EXPECT_EQ(poll_from_other_thread(mutex), WAIT_OBJECT_0);
    // Wrong kind of object.
    EXPECT_FALSE(SetEvent(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReleaseMutex(ev));
    CloseHandle(mutex);
}

TEST(Wait, ClosingAHandleWhileAnotherThreadWaitsOnItIsSafe)
{
    // Two handles lead to one event through its name. Closing the second leaves the object alive,
    // and the first can still set it, so a wait that began before the close ends normally, while
    // one that began after it finds an invalid handle.
    HANDLE keep = CreateEvent(nullptr, TRUE, FALSE, L"KvTestCloseWhileWaiting");
    HANDLE second = OpenEvent(SYNCHRONIZE, FALSE, L"KvTestCloseWhileWaiting");
    ASSERT_NE(second, nullptr);
    HANDLE t = run([second] { return WaitForSingleObject(second, kLong); });
    EXPECT_TRUE(CloseHandle(second));
    SetEvent(keep);
    // Depending on whether the wait began before the close.
    DWORD r = join(t);
    EXPECT_TRUE(r == WAIT_OBJECT_0 || r == WAIT_FAILED) << r;
    CloseHandle(keep);
}

TEST(Named, EventsAreSharedByNameUntilTheLastHandleCloses)
{
    const wchar_t* name = L"KvTestSharedEvent";
    // A nonzero leftover, so the ERROR_SUCCESS below proves that a successful creation resets the
    // last error itself. Callers tell new from existing objects by that value.
    SetLastError(1234);
    HANDLE a = CreateEvent(nullptr, FALSE, FALSE, name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // Manual reset and the initial state are ignored for an existing object.
    HANDLE b = CreateEvent(nullptr, TRUE, TRUE, name);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The event is still clear although the second call asked for a set one.
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    SetEvent(b);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    // The wait through a cleared the event, and b sees it, because both handles share one state.
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT) << "still auto-reset";

    HANDLE c = OpenEvent(EVENT_ALL_ACCESS, FALSE, name);
    ASSERT_NE(c, nullptr);
    CloseHandle(a);
    CloseHandle(b);
    SetEvent(c);  // the object lives while c is open
    HANDLE d = CreateEvent(nullptr, FALSE, FALSE, name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The set made through c is still there for d, so the state belongs to the object and outlasts
    // the handles that created it.
    EXPECT_EQ(WaitForSingleObject(d, 0), WAIT_OBJECT_0);
    CloseHandle(c);
    CloseHandle(d);

    // Gone with its last handle: a new object, in the state now asked for.
    HANDLE e = CreateEvent(nullptr, TRUE, TRUE, name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    // A second successful wait shows that the new object is manual-reset. Nothing of the former
    // auto-reset event remains under this name.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    CloseHandle(e);
    EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Named, NamesAreCaseSensitiveAndSharedBetweenMutexesAndEvents)
{
    HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, L"KvTestName");
    HANDLE other = CreateEvent(nullptr, TRUE, FALSE, L"kvtestname");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // Events and mutexes share one set of names, so a name held by an event can neither create nor
    // open a mutex. Both attempts report ERROR_INVALID_HANDLE, not ERROR_ALREADY_EXISTS or
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(CreateMutex(nullptr, FALSE, L"KvTestName"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, L"KvTestName"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Unnamed objects are never shared.
    HANDLE u1 = CreateEvent(nullptr, TRUE, FALSE, L"");
    HANDLE u2 = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    SetEvent(u1);
    EXPECT_EQ(WaitForSingleObject(u2, 0), WAIT_TIMEOUT);
    for (HANDLE h : {ev, other, u1, u2})
        CloseHandle(h);
}

TEST(Named, SecondInstanceMutexReportsThatItExists)
{
    HANDLE first = CreateMutex(nullptr, TRUE, L"AppAlreadyRunningKV");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // Asks for initial ownership again, which is ignored for an existing mutex. The caller still
    // gets a valid handle, and only the last error shows that another instance came first.
    HANDLE second = CreateMutex(nullptr, TRUE, L"AppAlreadyRunningKV");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The existing mutex was not taken again: one release frees it.
    EXPECT_TRUE(ReleaseMutex(second));
    // Ownership belongs to the thread and the object, not to the handle: the release through
    // second has already freed the mutex that first refers to.
    EXPECT_FALSE(ReleaseMutex(first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    CloseHandle(first);
    CloseHandle(second);
}

// The number of holds goes 1 on creation, 2 after the wait, then 1 and 0 with the releases, and a
// further release fails. The attempt from the other thread returns its error as the exit code,
// because the last error is kept per thread and could not be read from here.
TEST(Mutex, IsRecursiveAndOwnedByOneThread)
{
    HANDLE m = CreateMutex(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_EQ(poll_from_other_thread(m), WAIT_TIMEOUT);
    // Another thread cannot release it.
    EXPECT_EQ(join(run([m] { return static_cast<DWORD>(ReleaseMutex(m) ? 0 : GetLastError()); })),
              static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(poll_from_other_thread(m), WAIT_TIMEOUT) << "one acquisition is still held";
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    CloseHandle(m);
}

TEST(Mutex, WaiterGetsItWhenTheOwnerReleases)
{
    HANDLE m = CreateMutex(nullptr, TRUE, nullptr);
    HANDLE t = run([m] {
        DWORD r = WaitForSingleObject(m, kLong);
        if (r == WAIT_OBJECT_0)
            ReleaseMutex(m);
        return r;
    });
    // The thread ends soon after it gets the mutex, so still running after 100 ms means it has not
    // been let in.
    EXPECT_EQ(WaitForSingleObject(t, 100), WAIT_TIMEOUT);
    ReleaseMutex(m);
    EXPECT_EQ(join(t), WAIT_OBJECT_0);
    CloseHandle(m);
}

TEST(Mutex, SerialisesThreads)
{
    HANDLE m = CreateMutex(nullptr, FALSE, nullptr);
    long counter = 0;
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(run([m, &counter] {
            for (int k = 0; k < 2000; ++k) {
                if (WaitForSingleObject(m, kLong) != WAIT_OBJECT_0)
                    return 1u;
                // Read, yield and write are separate steps on purpose: two threads inside at once
                // would read the same value and lose an increment. With the mutex working, 4
                // threads of 2000 rounds give exactly 8000.
                long v = counter;
                std::this_thread::yield();
                counter = v + 1;
                ReleaseMutex(m);
            }
            return 0u;
        }));
    for (HANDLE t : threads)
        EXPECT_EQ(join(t), 0u);
    EXPECT_EQ(counter, 8000);
    CloseHandle(m);
}

// Threads that take the mutex alone and threads that take it together with
// an event in one wait-all share it: no two hold it at once, and a waiter is
// served when an owner that took and releases it without the lock lets go.
TEST(Mutex, WaitsAloneAndWaitAllExcludeEachOther)
{
    HANDLE m = CreateMutex(nullptr, FALSE, nullptr);
    // Manual-reset and set from the start, so the wait for both objects depends on the mutex
    // alone.
    HANDLE open = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    std::atomic<int> inside{0};
    long counter = 0;
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(run([m, open, i, &inside, &counter] {
            HANDLE both[2] = {open, m};
            for (int k = 0; k < 1500; ++k) {
                // Threads with an odd i take the mutex together with the event, those with an even
                // i take it alone, so both ways compete for the same object.
                const DWORD r = i % 2 ? WaitForMultipleObjects(2, both, TRUE, kLong) : WaitForSingleObject(m, kLong);
                if (r != WAIT_OBJECT_0)
                    return 1u;
                // The previous value is the number of threads already inside, so anything but 0
                // means two holders. The exit codes tell the failures apart: 1 for the wait, 2 for
                // an overlap, 3 for the release.
                if (inside.fetch_add(1) != 0)
                    return 2u;
                long v = counter;
                // Yielding in one round of 16 mixes longer holds with quick take-and-release
                // rounds.
                if (k % 16 == 0)
                    std::this_thread::yield();
                counter = v + 1;
                inside.fetch_sub(1);
                if (!ReleaseMutex(m))
                    return 3u;
            }
            return 0u;
        }));
    for (HANDLE t : threads)
        EXPECT_EQ(join(t), 0u);
    EXPECT_EQ(counter, 6000);

    // The owner takes it a second time, the quick way, and lets go while a
    // thread waits: the waiter gets it.
    ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ReleaseMutex(m));
    ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    HANDLE started = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE waiter = run([m, started] {
        SetEvent(started);
        const DWORD r = WaitForSingleObject(m, kLong);
        ReleaseMutex(m);
        return r;
    });
    // This tells only that the thread runs, not that it is already blocked on the mutex. The
    // outcome is the same in either order, since the mutex stays held here until the releases
    // below.
    ASSERT_EQ(WaitForSingleObject(started, kLong), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // recursive, still ours
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    // The holds went from 1 to 2 and back to 0, so this thread owns nothing now, whether the mutex
    // is free or the waiter already has it.
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(join(waiter), WAIT_OBJECT_0);
    for (HANDLE h : {started, open, m})
        CloseHandle(h);
}

TEST(Mutex, OwnerThreadEndingAbandonsIt)
{
    // Ended before anyone waits: the next wait reports the abandonment once.
    HANDLE m = CreateMutex(nullptr, FALSE, nullptr);
    EXPECT_EQ(join(run([m] { return WaitForSingleObject(m, 0); })), WAIT_OBJECT_0);
    // An abandoned mutex is still granted to the waiter, which then owns it and must release it.
    // The next wait is an ordinary one again.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));

    // Ends while another thread waits on it among other objects.
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE idle = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE taken = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // Takes the mutex, reports that through taken, and holds it until go is set. Returning without
    // a release is what abandons it.
    HANDLE owner = run([m, go, taken] {
        DWORD r = WaitForSingleObject(m, 0);
        SetEvent(taken);
        WaitForSingleObject(go, kLong);
        return r;
    });
    // The waiter may start only once the owner holds the mutex; otherwise it could take a free one
    // and never see the abandonment.
    EXPECT_EQ(WaitForSingleObject(taken, kLong), WAIT_OBJECT_0);
    HANDLE waiter = run([m, idle] {
        HANDLE both[2] = {idle, m};
        DWORD r = WaitForMultipleObjects(2, both, FALSE, kLong);
        ReleaseMutex(m);
        return r;
    });
    SetEvent(go);
    EXPECT_EQ(join(owner), WAIT_OBJECT_0);
    // The index is added to the abandoned base just as for a normal result: the mutex is at
    // position 1, so the value is 0x80 + 1 = 0x81.
    EXPECT_EQ(join(waiter), WAIT_ABANDONED_0 + 1);
    // The waiter received the abandonment and then released, so this wait no longer reports it.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    ReleaseMutex(m);
    for (HANDLE h : {go, idle, taken, m})
        CloseHandle(h);
}

TEST(Mutex, ThreadNotStartedHereAlsoAbandonsIt)
{
    HANDLE m = CreateMutex(nullptr, FALSE, nullptr);
    // A std::thread does not go through run(), so the end of a thread must be noticed however it
    // was started. After the join the abandonment has to be visible already, as the next wait uses
    // a zero time-out.
    std::thread([m] { EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); }).join();
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED_0);
    ReleaseMutex(m);
    CloseHandle(m);
}

TEST(Mutex, TakenReleasedAndTakenAgainItIsStillAbandonedAndClosedItIsGone)
{
    // A thread not started here takes it twice over with a release between:
    // its end still abandons what it holds at that moment.
    HANDLE m = CreateMutex(nullptr, FALSE, L"kv-test-retaken");
    std::thread([m] {
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(m));
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    }).join();
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(m));
    // The abandoned wait gave this thread exactly one hold, so the single release above was
    // enough.
    EXPECT_FALSE(ReleaseMutex(m));

    // The last handle closed, the name makes a new, free mutex, and the old
    // handle, looked up a moment ago, is invalid.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(CloseHandle(m));
    // This thread used the mutex just before the close, so any shortcut it kept for the handle
    // must not let the wait through.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_FAILED);
    EXPECT_FALSE(ReleaseMutex(m));
    HANDLE again = CreateMutex(nullptr, FALSE, L"kv-test-retaken");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // A different thread takes the new mutex, which shows that it is free and carries neither an
    // owner nor an abandonment from the old one.
    EXPECT_EQ(join(run([again] {
                  const DWORD r = WaitForSingleObject(again, 0);
                  ReleaseMutex(again);
                  return r;
              })),
              WAIT_OBJECT_0);
    CloseHandle(again);
}

// A thread that used the mutex last takes it again without the process-wide
// lock; an abandonment in between still reaches it, and its own end still
// abandons what it took that way. (No handle is closed meanwhile: a close
// sends every thread the long way.)
TEST(Mutex, AbandonmentReachesTheThreadThatUsedItLast)
{
    HANDLE m = CreateMutex(nullptr, FALSE, nullptr);
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE abandoned = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // Plain variables are enough: the user thread writes them, and they are read only after it has
    // been joined.
    DWORD first = 0xDEAD;
    DWORD again = 0xDEAD;
    // The events fix the order: this thread takes and releases the mutex, the owner then takes it
    // and ends, and only after that does this thread take it again. Without that order the last
    // user would not be the one who meets the abandonment.
    std::thread user([&] {
        first = WaitForSingleObject(m, 0);
        ReleaseMutex(m);
        SetEvent(ready);
        if (WaitForSingleObject(abandoned, kLong) == WAIT_OBJECT_0)
            again = WaitForSingleObject(m, 0);  // and ends holding it
    });
    EXPECT_EQ(WaitForSingleObject(ready, kLong), WAIT_OBJECT_0);
    HANDLE owner = run([m] { return WaitForSingleObject(m, 0); });
    // Waits on the handle instead of calling join(), which would close it in the middle of the
    // sequence. The exit code is read further down and the handle closed at the very end.
    EXPECT_EQ(WaitForSingleObject(owner, kLong), WAIT_OBJECT_0);
    // The owner has ended by now, so the mutex is already abandoned when the user thread wakes.
    SetEvent(abandoned);
    user.join();
    EXPECT_EQ(first, WAIT_OBJECT_0);
    EXPECT_EQ(again, WAIT_ABANDONED_0);
    DWORD ownerResult = 0xDEAD;
    EXPECT_TRUE(GetExitCodeThread(owner, &ownerResult));
    EXPECT_EQ(ownerResult, WAIT_OBJECT_0);
    // A second abandonment, left by the user thread, which ended while holding what it had taken.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(m));
    for (HANDLE h : {owner, ready, abandoned, m})
        CloseHandle(h);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    // Tries from a fresh thread, since the owner would succeed through recursion. It gives the
    // section back if it gets it, so the probe leaves the state as it was.
    auto try_elsewhere = [&cs] {
        BOOL got = FALSE;
        std::thread([&] {
            got = TryEnterCriticalSection(&cs);
            if (got)
                LeaveCriticalSection(&cs);
        }).join();
        return got;
    };
    EXPECT_FALSE(try_elsewhere());
    // A leave by a thread that does not own it changes nothing.
    std::thread([&cs] { LeaveCriticalSection(&cs); }).join();
    EXPECT_FALSE(try_elsewhere());
    LeaveCriticalSection(&cs);
    // Two enters need two leaves: after the first one this thread still holds the section, and
    // only the next opens it to others.
    EXPECT_FALSE(try_elsewhere());
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(try_elsewhere());

    long counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 20000; ++k) {
                EnterCriticalSection(&cs);
                // An ordinary increment, so a lapse in the exclusion could lose counts. Four
                // threads of 20000 rounds must give 80000.
                ++counter;
                LeaveCriticalSection(&cs);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    // Comes after all joins and with the section free, since nobody may use or hold it from here
    // on.
    DeleteCriticalSection(&cs);
}

TEST(Interlocked, OperationsReturnWhatTheSystemReturns)
{
    volatile LONG v = 5;
    // Increment and decrement return the new value, while exchange and compare-exchange return the
    // old one, which is why the exchange to 9 gives 5.
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(v, 9);
    // The new value comes before the comparand: 1 is stored only if v is 8. It is 9, so 9 comes
    // back and v stays. A caller knows the swap took place when the result equals the comparand.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9);
    EXPECT_EQ(v, 9) << "no swap when the comparand differs";
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);

    LONG count = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 50000; ++k) {
                // Two increments and one decrement add 1 per round, so 4 threads of 50000 rounds
                // end at 200000. Mixing the two operations shows that they are atomic against each
                // other as well.
                InterlockedIncrement(&count);
                InterlockedIncrement(&count);
                InterlockedDecrement(&count);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(count, 200000);
}

}  // namespace

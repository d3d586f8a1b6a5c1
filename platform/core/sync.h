// Threads and synchronisation as the operating-system calls the system was
// written against: critical sections, mutexes and events behind HANDLEs
// (named ones shared by name within the process), waits with time-outs,
// thread start, exit codes and the interlocked operations.
//
// Not provided on purpose: TerminateThread and SuspendThread. Stopping a
// thread from outside leaves the locks it holds and the data it was changing
// in an unknown state; threads here end by returning from their routine when
// their stop event is signalled.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/wintypes.h"

#ifndef WINAPI
#define WINAPI
#endif

// Accepted for the calls' shape and ignored: this layer has no access control
// and no handle inheritance. (The same declaration as the file calls'.)
typedef void* LPSECURITY_ATTRIBUTES;

// Wait results and limits.
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x00000004u

// Last-error codes of this family.
#define ERROR_NOT_OWNER 288L

// Access rights for OpenEvent and OpenMutex: accepted, not enforced.
#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x00000002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define MUTEX_MODIFY_STATE 0x00000001u
#define MUTEX_ALL_ACCESS 0x001F0001u

// The platform's eight thread priority levels, 0 highest, 3 normal, 7 lowest.
// The level is stored and reported back; scheduling is left to Linux.
#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// ---------------------------------------------------------------------------
// Critical sections: recursive, owned by the entering thread; a Leave by a
// thread that does not own the section changes nothing.
typedef struct _CRITICAL_SECTION {
    pthread_mutex_t mutex;
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

// ---------------------------------------------------------------------------
// Kernel objects. Every Create and Open returns a new handle (NULL on failure,
// with the reason in GetLastError); CloseHandle closes it. An object lives
// while a handle to it is open or a wait or a running thread uses it; a name
// is free again once the last handle to its object is closed. Names are
// case-sensitive and shared by mutexes and events: creating an object whose
// name exists returns a handle to the existing one with ERROR_ALREADY_EXISTS
// (its other arguments are then ignored), or NULL with ERROR_INVALID_HANDLE
// when the existing object is of the other kind. A NULL or empty name makes
// an unnamed object.

// A mutex created with initialOwner belongs to the calling thread (unless it
// already existed). Mutexes are recursive: each successful wait by the owner
// needs its ReleaseMutex. A mutex whose owner thread ends without releasing
// it is abandoned: the next wait that obtains it returns WAIT_ABANDONED_0 + i.
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCTSTR name);
HANDLE OpenMutex(DWORD desiredAccess, BOOL inheritHandle, LPCTSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
// (Defined below the waits: its common case is inline.)
inline BOOL ReleaseMutex(HANDLE mutex);

// A manual-reset event stays signalled until ResetEvent and releases every
// waiter; an auto-reset event releases exactly one waiter and clears itself.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCTSTR name);
HANDLE OpenEvent(DWORD desiredAccess, BOOL inheritHandle, LPCTSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the threads waiting at this moment (all of them for a manual-reset
// event, at most one for an auto-reset event) and leaves the event clear.
BOOL PulseEvent(HANDLE event);

BOOL CloseHandle(HANDLE handle);

namespace kv::sync {
// Handles of other layers (serial ports and the like) share this layer's
// handle numbers and close through CloseHandle: `close` runs once, when the
// handle is closed, outside this layer's lock, and its result is
// CloseHandle's. Waits refuse such a handle (ERROR_INVALID_HANDLE).
HANDLE add_foreign_handle(std::function<BOOL()> close);
}  // namespace kv::sync

// Waits (time-out in milliseconds, INFINITE for none; 0 tests and returns).
// Results: WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_TIMEOUT, or
// WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that is not open (closed,
// NULL, INVALID_HANDLE_VALUE) and ERROR_INVALID_PARAMETER for a count outside
// 1..MAXIMUM_WAIT_OBJECTS or a handle given twice to a wait-all.
// waitAll TRUE returns only when every object is signalled at once, and then
// takes them all together; FALSE returns the lowest index that is signalled.
inline DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// The uncontended mutex, inline: a conversion takes and releases its mutex
// for every position, and a call into this library with its own prologue
// cost as much as the rest of the conversion's bookkeeping. Whatever is not
// the last mutex this thread used, held already or free with nobody waiting,
// goes out of line (sync.cpp describes how the two paths share a mutex).
namespace kv::sync::detail {
// The part of a mutex that is taken and released without the process-wide
// lock.
struct MutexState {
    std::atomic<DWORD> owner{0};  // 0: free
    LONG recursion = 0;           // changed by the owner only
    std::atomic<bool> abandoned{false};
    std::atomic<bool> listed{false};  // known to be abandoned at its owner's end
    std::atomic<int> waiting{0};      // threads in a wait that names it
};

// The last mutex this thread waited on. While no handle was closed since
// (closes equals g_closeCount), the handle is open and the object alive.
struct LastMutex {
    std::uintptr_t handle;
    std::uint64_t closes;
    MutexState* mutex;
};
// Plain thread data in the initial-exec model: one read at a fixed offset,
// no call into the loader or a thread-local wrapper.
extern __thread LastMutex t_lastMutex __attribute__((tls_model("initial-exec")));
// This layer's number of the thread, 0 until it has one.
extern __thread DWORD t_threadId __attribute__((tls_model("initial-exec")));
// Bumped whenever a handle is closed; starts at 1, so the empty LastMutex
// matches no handle, NULL included.
extern std::atomic<std::uint64_t> g_closeCount;

inline MutexState* remembered_mutex(HANDLE h)
{
    const LastMutex& last = t_lastMutex;
    if (reinterpret_cast<std::uintptr_t>(h) != last.handle ||
        last.closes != g_closeCount.load(std::memory_order_acquire))
        return nullptr;
    return last.mutex;
}

DWORD wait_single(HANDLE handle, DWORD milliseconds);
// After the inline path took m from free: hands over an abandonment and
// lists the mutex for its owner's end. The wait's result.
DWORD took_free(HANDLE handle, MutexState* m);
BOOL release_mutex(HANDLE mutex);
// Serves the waiters of m, which was just freed.
void wake_after_release(MutexState* m);
}  // namespace kv::sync::detail

inline DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    using namespace kv::sync::detail;
    const DWORD self = t_threadId;
    MutexState* m = remembered_mutex(handle);
    if (m && self != 0) [[likely]] {
        const DWORD owner = m->owner.load(std::memory_order_relaxed);
        if (owner == self) {
            if (m->recursion < 0x7FFFFFFF) {
                ++m->recursion;
                return WAIT_OBJECT_0;
            }
        } else if (owner == 0 && m->waiting.load(std::memory_order_relaxed) == 0) {
            DWORD free = 0;
            if (m->owner.compare_exchange_strong(free, self)) {
                m->recursion = 1;
                // Whoever abandoned it set the flag before freeing it.
                if (m->abandoned.load(std::memory_order_relaxed) || !m->listed.load(std::memory_order_relaxed))
                    [[unlikely]]
                    return took_free(handle, m);
                return WAIT_OBJECT_0;
            }
        }
    }
    return wait_single(handle, milliseconds);
}

inline BOOL ReleaseMutex(HANDLE mutex)
{
    using namespace kv::sync::detail;
    const DWORD self = t_threadId;
    MutexState* m = remembered_mutex(mutex);
    if (m && self != 0 && m->owner.load(std::memory_order_relaxed) == self) [[likely]] {
        if (--m->recursion > 0)
            return TRUE;
        // Freed before the count of waiters is read; a waiter counts itself
        // before it looks at the owner. So one of the two sees the other.
        m->owner.store(0);
        if (m->waiting.load() > 0) [[unlikely]]
            wake_after_release(m);
        return TRUE;
    }
    return release_mutex(mutex);
}

// ---------------------------------------------------------------------------
// Threads. A thread handle is signalled when the thread's routine returns;
// its result becomes the exit code.
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

// stackSize (bytes) is accepted and ignored: Linux's default stack is larger
// than any the system asks for. With CREATE_SUSPENDED the routine starts at
// ResumeThread. threadId may be NULL.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// Previous suspend count (0 when the thread was running), (DWORD)-1 on an
// invalid handle.
DWORD ResumeThread(HANDLE thread);
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Unique for the life of the process, never 0; also for threads this layer
// did not start.
DWORD GetCurrentThreadId();
// priority: one of the THREAD_PRIORITY_ levels 0..7.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// ---------------------------------------------------------------------------
// Interlocked operations, full barriers. Increment and Decrement return the
// new value, Exchange and CompareExchange the previous one.
inline LONG InterlockedIncrement(LONG volatile* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand)
{
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

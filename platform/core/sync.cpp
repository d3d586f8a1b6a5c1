#include "core/sync.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

// One process-wide lock guards every kernel object's state, the handle table
// and the names. A waiting thread registers itself on each object it waits
// for; whoever changes an object's state hands it to the waiters that can
// take it, in the order they came, and wakes them. So a wait never polls, an
// auto-reset event goes to exactly one waiter, a pulse reaches exactly the
// threads waiting at that moment and a wait-all takes its objects together.
//
// A mutex that nobody waits for is taken and released without that lock, by
// the inline path of sync.h: its owner is an atomic that path claims by
// compare-and-swap, and whatever takes it under the lock claims it the same
// way. A thread about to
// wait on a mutex counts itself in the mutex first; a release that finds a
// count takes the lock and serves the waiters. The conversions take their
// mutex for every position, and two trips through the process-wide lock cost
// as much as a short projection.

using kv::sync::detail::g_closeCount;
using kv::sync::detail::LastMutex;
using kv::sync::detail::MutexState;
using kv::sync::detail::t_lastMutex;
using kv::sync::detail::t_threadId;

__thread LastMutex kv::sync::detail::t_lastMutex __attribute__((tls_model("initial-exec"))) = {0, 0, nullptr};
__thread DWORD kv::sync::detail::t_threadId __attribute__((tls_model("initial-exec"))) = 0;
std::atomic<std::uint64_t> kv::sync::detail::g_closeCount{1};

namespace {

enum class Kind { Event, Mutex, Thread };

constexpr DWORD kPending = 0xFFFFFFFEu;

struct Object;

struct Waiter {
    std::vector<std::shared_ptr<Object>> objects;
    bool all = false;
    DWORD thread = 0;
    DWORD result = kPending;
    std::condition_variable wake;
};

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    const Kind kind;
    std::wstring name;
    int handleCount = 0;
    std::vector<Waiter*> waiters;
};

struct Event : Object {
    Event() : Object(Kind::Event) {}
    bool manualReset = false;
    bool signalled = false;
};

// listed: in State::owned; changed under the lock.
struct Mutex : Object, MutexState {
    Mutex() : Object(Kind::Mutex) {}
};

struct Thread : Object {
    Thread() : Object(Kind::Thread) {}
    DWORD id = 0;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD suspendCount = 0;
    int priority = THREAD_PRIORITY_NORMAL;
    std::condition_variable resumed;
};

struct State {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> handles;
    std::unordered_map<std::wstring, std::weak_ptr<Object>> names;
    // Mutexes that have had an owner, so a thread's end can abandon what it
    // still holds. A released mutex stays listed until it is abandoned or its
    // last handle is closed: a conversion takes and releases one for every
    // position, and the list's reference counting cost more than the wait.
    std::vector<std::shared_ptr<Mutex>> owned;
    // Other layers' handles, with what closes each.
    std::unordered_map<uintptr_t, std::function<BOOL()>> foreign;
    // Handle values are never reused, so a closed handle stays invalid.
    uintptr_t nextHandle = 0x1000;
    // The last handle looked up and its table entry (entries do not move
    // when the table grows): a thread that waits and releases one mutex for
    // every conversion finds it without hashing. Forgotten when its entry
    // is erased.
    uintptr_t lastHandle = 0;
    const std::shared_ptr<Object>* lastObject = nullptr;
    void erase_handle(std::unordered_map<uintptr_t, std::shared_ptr<Object>>::iterator it)
    {
        if (it->first == lastHandle) {
            lastHandle = 0;
            lastObject = nullptr;
        }
        handles.erase(it);
    }
};

// Never destroyed: threads still running when the process exits may use it.
State& state()
{
    static State* s = new State;
    return *s;
}

std::atomic<DWORD> g_nextThreadId{1};

void ensure_exit_guard();

// A thread this layer did not start gets its number here, and with it the
// guard that abandons its mutexes at its end: only a numbered thread can own
// one, and the waits and releases pay for one thread-local look-up, not two.
DWORD current_thread_id()
{
    if (t_threadId == 0) {
        t_threadId = g_nextThreadId.fetch_add(1);
        ensure_exit_guard();
    }
    return t_threadId;
}

// ---- under the lock -------------------------------------------------------

HANDLE add_handle(State& s, const std::shared_ptr<Object>& obj)
{
    uintptr_t value = s.nextHandle;
    s.nextHandle += 4;
    s.handles.emplace(value, obj);
    ++obj->handleCount;
    return reinterpret_cast<HANDLE>(value);
}

// A reference into the table, valid while the lock is held and the handle
// stays open: the look-ups of every wait and release copy no shared pointer.
const std::shared_ptr<Object>& find_handle(State& s, HANDLE h)
{
    static const std::shared_ptr<Object> none;
    const auto key = reinterpret_cast<uintptr_t>(h);
    if (key != 0 && key == s.lastHandle)
        return *s.lastObject;
    auto it = s.handles.find(key);
    if (it == s.handles.end())
        return none;
    s.lastHandle = key;
    s.lastObject = &it->second;
    return it->second;
}

bool is_signalled(const Object& o, DWORD thread)
{
    switch (o.kind) {
    case Kind::Event:
        return static_cast<const Event&>(o).signalled;
    case Kind::Mutex: {
        const auto& m = static_cast<const Mutex&>(o);
        const DWORD owner = m.owner.load();
        return owner == 0 || (owner == thread && m.recursion < 0x7FFFFFFF);
    }
    case Kind::Thread:
        return static_cast<const Thread&>(o).ended;
    }
    return false;
}

void list_owned(State& s, const std::shared_ptr<Object>& o)
{
    auto& m = static_cast<Mutex&>(*o);
    if (!m.listed.load()) {
        s.owned.push_back(std::static_pointer_cast<Mutex>(o));
        m.listed.store(true);
    }
}

// What a mutex held before this wait took it, so a wait-all that cannot take
// every object gives it back as it was.
struct Taken {
    Mutex* mutex;
    bool fromFree;
    bool wasAbandoned;
};

// Takes a signalled mutex for the thread. False when the lock-free path took
// it since it was seen free.
bool take_mutex(State& s, const std::shared_ptr<Object>& o, DWORD thread, Taken& taken)
{
    auto& m = static_cast<Mutex&>(*o);
    taken = {&m, false, false};
    if (m.owner.load() == thread) {
        ++m.recursion;
        return true;
    }
    DWORD free = 0;
    if (!m.owner.compare_exchange_strong(free, thread))
        return false;
    m.recursion = 1;
    taken.fromFree = true;
    taken.wasAbandoned = m.abandoned.exchange(false);
    list_owned(s, o);
    return true;
}

void give_back(const Taken& t)
{
    if (!t.fromFree) {
        --t.mutex->recursion;
        return;
    }
    // Free again as it was; whoever is to be served was served when it
    // became free, or is about to be by the release that freed it.
    t.mutex->recursion = 0;
    t.mutex->abandoned.store(t.wasAbandoned);
    t.mutex->owner.store(0);
}

void take_event(Object& o)
{
    auto& e = static_cast<Event&>(o);
    if (!e.manualReset)
        e.signalled = false;
}

bool try_satisfy(State& s, Waiter& w)
{
    const size_t n = w.objects.size();
    if (!w.all) {
        for (size_t i = 0; i < n; ++i) {
            Object& o = *w.objects[i];
            if (!is_signalled(o, w.thread))
                continue;
            bool abandoned = false;
            if (o.kind == Kind::Mutex) {
                Taken t{};
                if (!take_mutex(s, w.objects[i], w.thread, t))
                    continue;
                abandoned = t.wasAbandoned;
            } else if (o.kind == Kind::Event) {
                take_event(o);
            }
            w.result = (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
            return true;
        }
        return false;
    }
    for (const auto& o : w.objects)
        if (!is_signalled(*o, w.thread))
            return false;
    // The mutexes first: one the lock-free path took in the meantime leaves
    // every object as it was.
    Taken taken[MAXIMUM_WAIT_OBJECTS];
    size_t held = 0;
    DWORD result = WAIT_OBJECT_0;
    for (size_t i = 0; i < n; ++i) {
        if (w.objects[i]->kind != Kind::Mutex)
            continue;
        if (!take_mutex(s, w.objects[i], w.thread, taken[held])) {
            while (held > 0)
                give_back(taken[--held]);
            return false;
        }
        if (taken[held].wasAbandoned && result == WAIT_OBJECT_0)
            result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
        ++held;
    }
    for (const auto& o : w.objects)
        if (o->kind == Kind::Event)
            take_event(*o);
    w.result = result;
    return true;
}

void unregister(Waiter& w)
{
    for (const auto& o : w.objects) {
        auto& list = o->waiters;
        list.erase(std::remove(list.begin(), list.end(), &w), list.end());
    }
}

// After the object became signalled: serve its waiters in arrival order
// while it can serve them.
void wake_waiters(State& s, Object& o)
{
    std::vector<Waiter*> queue = o.waiters;
    for (Waiter* w : queue) {
        if (w->result != kPending)
            continue;
        if (try_satisfy(s, *w)) {
            unregister(*w);
            w->wake.notify_one();
        }
    }
}

void abandon_owned_by(State& s, DWORD thread)
{
    std::vector<std::shared_ptr<Mutex>> mine;
    auto keep = std::partition(s.owned.begin(), s.owned.end(),
                               [thread](const std::shared_ptr<Mutex>& m) { return m->owner != thread; });
    mine.assign(keep, s.owned.end());
    s.owned.erase(keep, s.owned.end());
    for (auto& m : mine) {
        // Flags before the owner: whoever claims it free sees them.
        m->recursion = 0;
        m->abandoned.store(true);
        m->listed.store(false);
        m->owner.store(0);
        wake_waiters(s, *m);
    }
}

// A thread this layer did not start still abandons its mutexes when it ends.
struct ThreadExitGuard {
    ~ThreadExitGuard()
    {
        if (t_threadId == 0)
            return;
        State& s = state();
        std::lock_guard<std::mutex> lk(s.lock);
        abandon_owned_by(s, t_threadId);
    }
};

void ensure_exit_guard()
{
    thread_local ThreadExitGuard guard;
    (void)guard;
}

bool valid_name(LPCTSTR name) { return name != nullptr && name[0] != L'\0'; }

// Creates or finds the named object. NULL result: failure, error already set.
template <class T, class Init>
HANDLE create_object(Kind kind, LPCTSTR name, bool& existed, Init init)
{
    State& s = state();
    existed = false;
    std::shared_ptr<Object> obj;
    if (valid_name(name)) {
        auto it = s.names.find(name);
        if (it != s.names.end())
            obj = it->second.lock();
        if (obj) {
            if (obj->kind != kind) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            existed = true;
            HANDLE h = add_handle(s, obj);
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
    }
    auto created = std::make_shared<T>();
    if (valid_name(name)) {
        created->name = name;
        s.names[created->name] = created;
    }
    init(*created);
    HANDLE h = add_handle(s, created);
    SetLastError(ERROR_SUCCESS);
    return h;
}

HANDLE open_object(Kind kind, LPCTSTR name)
{
    if (!valid_name(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    std::shared_ptr<Object> obj;
    auto it = s.names.find(name);
    if (it != s.names.end())
        obj = it->second.lock();
    if (!obj) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (obj->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return add_handle(s, obj);
}

template <class T>
T* find_kind(State& s, HANDLE h, Kind kind)
{
    const auto& obj = find_handle(s, h);
    if (!obj || obj->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<T*>(obj.get());
}

}  // namespace

// ---- critical sections ----------------------------------------------------

void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&cs->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_lock(&cs->mutex); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) { return pthread_mutex_trylock(&cs->mutex) == 0 ? TRUE : FALSE; }

// A recursive mutex refuses an unlock by a thread that does not own it.
void LeaveCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_unlock(&cs->mutex); }

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_destroy(&cs->mutex); }

// ---- mutexes and events ---------------------------------------------------

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCTSTR name)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    const DWORD self = current_thread_id();
    bool existed = false;
    HANDLE h = create_object<Mutex>(Kind::Mutex, name, existed, [&](Mutex& m) {
        if (initialOwner) {
            m.owner.store(self);
            m.recursion = 1;
        }
    });
    if (h && !existed && initialOwner)
        list_owned(s, find_handle(s, h));
    return h;
}

HANDLE OpenMutex(DWORD, BOOL, LPCTSTR name) { return open_object(Kind::Mutex, name); }

void kv::sync::detail::wake_after_release(MutexState* freed)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    wake_waiters(s, static_cast<Mutex&>(*freed));
}

// The inline path declined: not the mutex this thread used last, not held
// by this thread, or a handle was closed since.
BOOL kv::sync::detail::release_mutex(HANDLE h)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    auto* m = find_kind<Mutex>(s, h, Kind::Mutex);
    if (!m)
        return FALSE;
    if (m->owner.load() != current_thread_id()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--m->recursion == 0) {
        m->owner.store(0);
        wake_waiters(s, *m);
    }
    return TRUE;
}

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCTSTR name)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    bool existed = false;
    return create_object<Event>(Kind::Event, name, existed, [&](Event& e) {
        e.manualReset = manualReset != FALSE;
        e.signalled = initialState != FALSE;
    });
}

HANDLE OpenEvent(DWORD, BOOL, LPCTSTR name) { return open_object(Kind::Event, name); }

BOOL SetEvent(HANDLE h)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    auto* e = find_kind<Event>(s, h, Kind::Event);
    if (!e)
        return FALSE;
    e->signalled = true;
    wake_waiters(s, *e);
    return TRUE;
}

BOOL ResetEvent(HANDLE h)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    auto* e = find_kind<Event>(s, h, Kind::Event);
    if (!e)
        return FALSE;
    e->signalled = false;
    return TRUE;
}

BOOL PulseEvent(HANDLE h)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    auto* e = find_kind<Event>(s, h, Kind::Event);
    if (!e)
        return FALSE;
    e->signalled = true;
    wake_waiters(s, *e);
    e->signalled = false;
    return TRUE;
}

HANDLE kv::sync::add_foreign_handle(std::function<BOOL()> close)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    uintptr_t value = s.nextHandle;
    s.nextHandle += 4;
    s.foreign.emplace(value, std::move(close));
    return reinterpret_cast<HANDLE>(value);
}

BOOL CloseHandle(HANDLE h)
{
    State& s = state();
    std::shared_ptr<Object> obj;
    std::function<BOOL()> closeForeign;
    {
        std::lock_guard<std::mutex> lk(s.lock);
        const auto key = reinterpret_cast<uintptr_t>(h);
        auto it = s.handles.find(key);
        if (it == s.handles.end()) {
            auto foreign = s.foreign.find(key);
            if (foreign == s.foreign.end()) {
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
            closeForeign = std::move(foreign->second);
            s.foreign.erase(foreign);
        } else {
            obj = std::move(it->second);
            s.erase_handle(it);
            g_closeCount.fetch_add(1, std::memory_order_release);
            if (--obj->handleCount == 0 && !obj->name.empty()) {
                auto named = s.names.find(obj->name);
                if (named != s.names.end() && named->second.lock() == obj)
                    s.names.erase(named);
            }
            // A free mutex nobody can name any more leaves the list; a held
            // one stays until its owner's end abandons it.
            if (obj->handleCount == 0 && obj->kind == Kind::Mutex) {
                auto& m = static_cast<Mutex&>(*obj);
                if (m.listed.load() && m.owner.load() == 0) {
                    s.owned.erase(std::remove(s.owned.begin(), s.owned.end(), obj), s.owned.end());
                    m.listed.store(false);
                }
            }
        }
    }
    // Another layer's closer may take its own locks or block on a device.
    if (closeForeign)
        return closeForeign();
    return TRUE;
}

// ---- waits ----------------------------------------------------------------

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    State& s = state();
    std::unique_lock<std::mutex> lk(s.lock);

    Waiter w;
    w.all = waitAll != FALSE;
    w.thread = current_thread_id();
    w.objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto obj = find_handle(s, handles[i]);
        if (!obj) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        if (w.all && std::find(w.objects.begin(), w.objects.end(), obj) != w.objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        w.objects.push_back(std::move(obj));
    }

    // Counted in each mutex before looking at it, and out again, under the
    // lock, on every way out.
    for (const auto& o : w.objects)
        if (o->kind == Kind::Mutex)
            static_cast<Mutex&>(*o).waiting.fetch_add(1);
    struct Uncount {
        Waiter& w;
        ~Uncount()
        {
            for (const auto& o : w.objects)
                if (o->kind == Kind::Mutex)
                    static_cast<Mutex&>(*o).waiting.fetch_sub(1);
        }
    } uncount{w};

    if (try_satisfy(s, w))
        return w.result;
    if (milliseconds == 0)
        return WAIT_TIMEOUT;

    for (const auto& o : w.objects)
        if (std::find(o->waiters.begin(), o->waiters.end(), &w) == o->waiters.end())
            o->waiters.push_back(&w);

    if (milliseconds == INFINITE) {
        w.wake.wait(lk, [&] { return w.result != kPending; });
        return w.result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    if (w.wake.wait_until(lk, deadline, [&] { return w.result != kPending; }))
        return w.result;
    unregister(w);
    return WAIT_TIMEOUT;
}

DWORD kv::sync::detail::took_free(HANDLE handle, MutexState* taken)
{
    auto* m = static_cast<Mutex*>(taken);
    const bool abandoned = m->abandoned.load(std::memory_order_relaxed) && m->abandoned.exchange(false);
    // Listed so that this thread's end abandons it; a mutex abandoned before
    // was taken off the list.
    if (!m->listed.load(std::memory_order_relaxed)) {
        State& s = state();
        std::lock_guard<std::mutex> lk(s.lock);
        if (const auto& obj = find_handle(s, handle))
            list_owned(s, obj);
    }
    return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
}

// Everything the inline path does not take: another object, a mutex held by
// another thread or waited for, a thread's first wait.
DWORD kv::sync::detail::wait_single(HANDLE handle, DWORD milliseconds)
{
    const DWORD thread = current_thread_id();
    {
        // An object that is free already is taken without making a waiter.
        State& s = state();
        std::lock_guard<std::mutex> lk(s.lock);
        const std::shared_ptr<Object>& obj = find_handle(s, handle);
        if (obj && obj->kind == Kind::Mutex)
            t_lastMutex = {reinterpret_cast<uintptr_t>(handle), g_closeCount.load(std::memory_order_relaxed),
                           static_cast<Mutex*>(obj.get())};
        if (obj && is_signalled(*obj, thread)) {
            if (obj->kind == Kind::Event)
                take_event(*obj);
            if (obj->kind != Kind::Mutex)
                return WAIT_OBJECT_0;
            Taken t{};
            if (take_mutex(s, obj, thread, t))
                return t.wasAbandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
        }
    }
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

// ---- threads --------------------------------------------------------------

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId)
{
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    State& s = state();
    auto t = std::make_shared<Thread>();
    t->id = g_nextThreadId.fetch_add(1);
    t->suspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;

    HANDLE h;
    {
        std::lock_guard<std::mutex> lk(s.lock);
        h = add_handle(s, t);
    }
    try {
        std::thread([t, start, parameter] {
            t_threadId = t->id;
            State& st = state();
            {
                std::unique_lock<std::mutex> lk(st.lock);
                t->resumed.wait(lk, [&] { return t->suspendCount == 0; });
            }
            DWORD code = start(parameter);
            std::lock_guard<std::mutex> lk(st.lock);
            abandon_owned_by(st, t->id);
            t->exitCode = code;
            t->ended = true;
            wake_waiters(st, *t);
        }).detach();
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lk(s.lock);
        if (auto it = s.handles.find(reinterpret_cast<uintptr_t>(h)); it != s.handles.end())
            s.erase_handle(it);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId)
        *threadId = t->id;
    return h;
}

DWORD ResumeThread(HANDLE h)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    auto* t = find_kind<Thread>(s, h, Kind::Thread);
    if (!t)
        return static_cast<DWORD>(-1);
    DWORD previous = t->suspendCount;
    if (t->suspendCount > 0 && --t->suspendCount == 0)
        t->resumed.notify_all();
    return previous;
}

BOOL GetExitCodeThread(HANDLE h, LPDWORD exitCode)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    auto* t = find_kind<Thread>(s, h, Kind::Thread);
    if (!t)
        return FALSE;
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *exitCode = t->ended ? t->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetCurrentThreadId() { return current_thread_id(); }

BOOL SetThreadPriority(HANDLE h, int priority)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    auto* t = find_kind<Thread>(s, h, Kind::Thread);
    if (!t)
        return FALSE;
    if (priority < THREAD_PRIORITY_TIME_CRITICAL || priority > THREAD_PRIORITY_IDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE h)
{
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    auto* t = find_kind<Thread>(s, h, Kind::Thread);
    return t ? t->priority : THREAD_PRIORITY_ERROR_RETURN;
}

// The system's sleep notifications, turned into the two power events the
// program handles: about to suspend and resumed.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "core/wintypes.h"

#define PBT_TRANSITION 0x0001
#define PBT_RESUME 0x0002
#define POWER_STATE_SUSPEND 0x00200000

namespace kv::os {

// Listens on its own thread to the login manager's sleep signal on the
// system message bus, where there is one. While listening it holds a delay
// lock on sleep, so the system waits (as long as the login manager allows,
// a few seconds) until the program has noted what was connected; the lock
// is let go once the program says it is done (SuspendHandled) and taken
// again after the resume. The listener sleeps until the bus has something
// for it or it is stopped. When the bus is not there, or goes away, it
// tries again after a second, then at growing pauses of up to 8 seconds,
// until it is stopped, so no later notification is missed for good. Built without bus support it ends at
// once and the program simply gets no power events. The callback runs on
// the listener's thread: it must only post.
class PowerNotifications {
public:
    // kind PBT_TRANSITION with flags POWER_STATE_SUSPEND, or PBT_RESUME with 0.
    using Callback = std::function<void(DWORD kind, DWORD flags)>;

    // busAddress: empty for the system bus; another bus's address (a private
    // one in tests) otherwise.
    explicit PowerNotifications(Callback callback, std::string busAddress = {});
    // Stops the listener and lets go of a held lock; returns at once (a bus
    // call under way, of at most a second, is waited for).
    ~PowerNotifications();
    PowerNotifications(const PowerNotifications&) = delete;
    PowerNotifications& operator=(const PowerNotifications&) = delete;

    // true while the listener is connected to the bus and waiting.
    bool IsListening() const { return m_listening.load(); }
    // true while the delay lock on sleep is held.
    bool IsHoldingSleep() const { return m_sleepLock.load() >= 0; }
    // The program has done what it does before the system sleeps: the lock
    // goes, and the system may sleep. Safe from any thread; nothing when no
    // lock is held.
    void SuspendHandled();

private:
    void Run();
    // Keeps fd as the held lock, letting go of an older one.
    void HoldSleep(int fd);

    Callback m_callback;
    std::string m_address;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_listening{false};
    std::atomic<int> m_sleepLock{-1};
    // Written once to wake the listener from any wait when it is stopped.
    int m_stopFd = -1;
    std::thread m_thread;
};

}  // namespace kv::os

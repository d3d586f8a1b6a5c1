// The system's sleep notifications, turned into the two power events the
// program handles: about to suspend and resumed.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "core/wintypes.h"

#define PBT_TRANSITION 0x0001
#define PBT_RESUME 0x0002
#define POWER_STATE_SUSPEND 0x00200000

namespace kv::os {

// Listens on its own thread to the login manager's sleep signal on the
// system message bus, where there is one; without a bus (or without bus
// support in the build) the listener ends at once and the program simply
// gets no power events. The callback runs on the listener's thread: it must
// only post.
class PowerNotifications {
public:
    // kind PBT_TRANSITION with flags POWER_STATE_SUSPEND, or PBT_RESUME with 0.
    using Callback = std::function<void(DWORD kind, DWORD flags)>;

    explicit PowerNotifications(Callback callback);
    // Stops the listener; returns within about a quarter of a second.
    ~PowerNotifications();
    PowerNotifications(const PowerNotifications&) = delete;
    PowerNotifications& operator=(const PowerNotifications&) = delete;

    // true while the listener is connected to the bus and waiting.
    bool IsListening() const { return m_listening.load(); }

private:
    void Run();

    Callback m_callback;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_listening{false};
    std::thread m_thread;
};

}  // namespace kv::os

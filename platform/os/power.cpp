#include "os/power.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#ifdef KV_HAVE_DBUS
#include <dbus/dbus.h>
#endif

namespace kv::os {

#ifdef KV_HAVE_DBUS
namespace {

// Pauses before trying the bus again after it was missing or went away:
// the first soon, as a bus that restarts is back within a second, then
// longer, as nothing tells when a missing bus appears and a controller on
// its battery should not wake for it several times a second.
constexpr int kFirstRetryMs = 1000;
constexpr int kLongestRetryMs = 8000;

// Waits until fd is readable, the stop is asked or timeoutMs passes (-1:
// no limit): true when fd is readable.
bool WaitFor(int fd, int stopFd, int timeoutMs)
{
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, POLLIN, 0}};
    const nfds_t count = fd >= 0 ? 2 : 1;
    for (;;) {
        const int rc = ::poll(fds, count, timeoutMs);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0 || (fds[0].revents & POLLIN))
            return false;
        return count == 2 && fds[1].revents != 0;
    }
}

}  // namespace
#endif

PowerNotifications::PowerNotifications(Callback callback, std::string busAddress)
    : m_callback(std::move(callback)), m_address(std::move(busAddress)),
      m_stopFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    m_thread = std::thread([this] { Run(); });
}

PowerNotifications::~PowerNotifications()
{
    m_stop = true;
    if (m_stopFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_stopFd, &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
    SuspendHandled();
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

void PowerNotifications::SuspendHandled()
{
    const int fd = m_sleepLock.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void PowerNotifications::HoldSleep(int fd)
{
    const int old = m_sleepLock.exchange(fd);
    if (old >= 0)
        ::close(old);
}

#ifdef KV_HAVE_DBUS

namespace {

constexpr const char* kLoginService = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kLoginManager = "org.freedesktop.login1.Manager";
// The login manager answers at once; a bus that does not is given up on.
constexpr int kCallTimeoutMs = 1000;

DBusConnection* OpenBus(const std::string& address)
{
    DBusError error;
    dbus_error_init(&error);
    // Private connections: the listener owns each alone and closes it.
    DBusConnection* bus = nullptr;
    if (address.empty()) {
        bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    } else {
        bus = dbus_connection_open_private(address.c_str(), &error);
        if (bus && !dbus_bus_register(bus, &error)) {
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
            bus = nullptr;
        }
    }
    dbus_error_free(&error);
    if (bus)
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
    return bus;
}

void CloseBus(DBusConnection* bus)
{
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
}

// Asks the login manager for a delay lock on sleep: the descriptor it
// watches, -1 when it refused or did not answer.
int TakeSleepLock(DBusConnection* bus)
{
    DBusMessage* call = dbus_message_new_method_call(kLoginService, kLoginPath, kLoginManager, "Inhibit");
    if (!call)
        return -1;
    const char* what = "sleep";
    const char* who = "Kestrova";
    const char* why = "Noting the instrument connection before sleep";
    const char* mode = "delay";
    if (!dbus_message_append_args(call, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who, DBUS_TYPE_STRING, &why,
                                  DBUS_TYPE_STRING, &mode, DBUS_TYPE_INVALID)) {
        dbus_message_unref(call);
        return -1;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kCallTimeoutMs, &error);
    dbus_message_unref(call);
    int fd = -1;
    if (reply) {
        if (!dbus_message_get_args(reply, &error, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID))
            fd = -1;
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    return fd;
}

}  // namespace

void PowerNotifications::Run()
{
    // Without the stop's descriptor every wait would have to poll for it.
    if (m_stopFd < 0)
        return;
    int retryMs = kFirstRetryMs;
    while (!m_stop.load()) {
        if (DBusConnection* bus = OpenBus(m_address)) {
            DBusError error;
            dbus_error_init(&error);
            dbus_bus_add_match(bus,
                               "type='signal',sender='org.freedesktop.login1',"
                               "interface='org.freedesktop.login1.Manager',member='PrepareForSleep'",
                               &error);
            const bool subscribed = !dbus_error_is_set(&error);
            dbus_error_free(&error);
            if (subscribed) {
                HoldSleep(TakeSleepLock(bus));
                m_listening = true;
                retryMs = kFirstRetryMs;
                int busFd = -1;
                if (!dbus_connection_get_unix_fd(bus, &busFd))
                    busFd = -1;
                while (!m_stop.load()) {
                    // Asleep until the bus has something or the stop is asked;
                    // what the blocking calls above left queued is read first.
                    const bool queued = dbus_connection_get_dispatch_status(bus) == DBUS_DISPATCH_DATA_REMAINS;
                    if (!queued && busFd >= 0 && !WaitFor(busFd, m_stopFd, -1))
                        break;
                    // A connection without a descriptor to wait on reads with
                    // a bounded wait instead, so that the stop is still seen.
                    if (!dbus_connection_read_write(bus, busFd >= 0 || queued ? 0 : kFirstRetryMs))
                        break;  // the bus went away
                    while (DBusMessage* message = dbus_connection_pop_message(bus)) {
                        if (dbus_message_is_signal(message, kLoginManager, "PrepareForSleep")) {
                            dbus_bool_t sleeping = FALSE;
                            DBusError argError;
                            dbus_error_init(&argError);
                            if (dbus_message_get_args(message, &argError, DBUS_TYPE_BOOLEAN, &sleeping,
                                                      DBUS_TYPE_INVALID)) {
                                if (m_callback)
                                    m_callback(sleeping ? PBT_TRANSITION : PBT_RESUME,
                                               sleeping ? POWER_STATE_SUSPEND : 0);
                                // The lock held through the sleep is spent;
                                // the next sleep needs a new one.
                                if (!sleeping)
                                    HoldSleep(TakeSleepLock(bus));
                            }
                            dbus_error_free(&argError);
                        }
                        dbus_message_unref(message);
                    }
                }
                m_listening = false;
            }
            CloseBus(bus);
            // A lock from a bus that is gone holds nothing.
            HoldSleep(-1);
        }
        WaitFor(-1, m_stopFd, retryMs);
        retryMs = std::min(retryMs * 2, kLongestRetryMs);
    }
}

#else

// Built without bus support: no power events.
void PowerNotifications::Run() {}

#endif

}  // namespace kv::os

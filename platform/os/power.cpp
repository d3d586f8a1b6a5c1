#include "os/power.h"

#include <unistd.h>

#include <chrono>
#include <utility>

#ifdef KV_HAVE_DBUS
#include <dbus/dbus.h>
#endif

namespace kv::os {

namespace {

// How long one wait lasts, so that a stop request is seen soon.
constexpr int kPollMs = 200;
// Pause before trying the bus again after it was missing or went away.
constexpr int kRetryMs = 1000;

}  // namespace

PowerNotifications::PowerNotifications(Callback callback, std::string busAddress)
    : m_callback(std::move(callback)), m_address(std::move(busAddress))
{
    m_thread = std::thread([this] { Run(); });
}

PowerNotifications::~PowerNotifications()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    SuspendHandled();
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
                while (!m_stop.load()) {
                    if (!dbus_connection_read_write(bus, kPollMs))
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
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetryMs);
        while (!m_stop.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs / 4));
    }
}

#else

// Built without bus support: no power events.
void PowerNotifications::Run() {}

#endif

}  // namespace kv::os

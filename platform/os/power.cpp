#include "os/power.h"

#include <utility>

#ifdef KV_HAVE_DBUS
#include <dbus/dbus.h>
#endif

namespace kv::os {

PowerNotifications::PowerNotifications(Callback callback) : m_callback(std::move(callback))
{
    m_thread = std::thread([this] { Run(); });
}

PowerNotifications::~PowerNotifications()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

#ifdef KV_HAVE_DBUS

namespace {

// How long one wait on the bus lasts, so that a stop request is seen soon.
constexpr int kPollMs = 200;

}  // namespace

void PowerNotifications::Run()
{
    DBusError error;
    dbus_error_init(&error);
    // A private connection: the listener owns it alone and closes it.
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (!bus) {
        dbus_error_free(&error);
        return;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    dbus_bus_add_match(bus,
                       "type='signal',sender='org.freedesktop.login1',interface='org.freedesktop.login1.Manager',"
                       "member='PrepareForSleep'",
                       &error);
    if (dbus_error_is_set(&error)) {
        dbus_error_free(&error);
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return;
    }
    m_listening = true;
    while (!m_stop.load()) {
        if (!dbus_connection_read_write(bus, kPollMs))
            break;  // the bus went away
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            if (dbus_message_is_signal(message, "org.freedesktop.login1.Manager", "PrepareForSleep")) {
                dbus_bool_t sleeping = FALSE;
                DBusError argError;
                dbus_error_init(&argError);
                if (dbus_message_get_args(message, &argError, DBUS_TYPE_BOOLEAN, &sleeping, DBUS_TYPE_INVALID)) {
                    if (m_callback)
                        m_callback(sleeping ? PBT_TRANSITION : PBT_RESUME, sleeping ? POWER_STATE_SUSPEND : 0);
                } else {
                    dbus_error_free(&argError);
                }
            }
            dbus_message_unref(message);
        }
    }
    m_listening = false;
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
}

#else

// Built without bus support: no power events.
void PowerNotifications::Run() {}

#endif

}  // namespace kv::os

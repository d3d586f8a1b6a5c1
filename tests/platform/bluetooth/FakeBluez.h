// The Bluetooth daemon's side of a private message bus: a connection that
// owns its name and answers what the tests script.
#pragma once

#include <dbus/dbus.h>

#include <atomic>
#include <string>
#include <thread>

#include "PrivateBus.h"

namespace kvtest {

// A private connection to the bus at address that owns "org.bluez"; null
// when the bus or the name cannot be had.
inline DBusConnection* OwnBluezName(const std::string& address)
{
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* conn = dbus_connection_open_private(address.c_str(), &err);
    if (conn && (!dbus_bus_register(conn, &err) ||
                 dbus_bus_request_name(conn, "org.bluez", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
                     DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)) {
        dbus_connection_close(conn);
        dbus_connection_unref(conn);
        conn = nullptr;
    }
    dbus_error_free(&err);
    return conn;
}

// The daemon's side of the bus: owns "org.bluez" and answers each message on
// a thread of its own with what Handle returns (null: no answer). A subclass
// calls Start at the end of its constructor and Stop first in its destructor.
class FakeBluezDaemon {
public:
    virtual ~FakeBluezDaemon()
    {
        Stop();
        if (m_conn) {
            dbus_connection_close(m_conn);
            dbus_connection_unref(m_conn);
        }
    }
    bool ready() const { return m_conn != nullptr; }

protected:
    void Start(const std::string& address)
    {
        m_conn = OwnBluezName(address);
        if (m_conn)
            m_thread = std::thread([this] { Serve(); });
    }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    virtual DBusMessage* Handle(DBusMessage* m) = 0;

    DBusConnection* m_conn = nullptr;

private:
    void Serve()
    {
        while (!m_stop) {
            dbus_connection_read_write(m_conn, 20);
            while (DBusMessage* m = dbus_connection_pop_message(m_conn)) {
                if (DBusMessage* reply = Handle(m)) {
                    dbus_connection_send(m_conn, reply, nullptr);
                    dbus_connection_flush(m_conn);
                    dbus_message_unref(reply);
                }
                dbus_message_unref(m);
            }
        }
    }

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace kvtest

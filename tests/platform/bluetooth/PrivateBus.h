// A message bus of the test's own in a temporary folder standing in for the
// system bus, and a connection on it that owns the Bluetooth daemon's name.
#pragma once

#include <dbus/dbus.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <string>
#include <thread>

extern char** environ;

namespace kvtest {

// The message bus daemon the tests start.
constexpr const char* kDaemonBinary = "/usr/bin/dbus-daemon";

// True once something listens on the Unix socket: the bus takes clients
// only from then on, a little after its socket file appears.
inline bool Listening(const std::filesystem::path& socket)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    if (path.size() >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool up = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return up;
}

// A message bus of the test's own in a temporary folder.
class PrivateBus {
public:
    PrivateBus()
    {
        char pattern[] = "/tmp/kv_bluez_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_folder = pattern;
        const std::filesystem::path socket = m_folder / "bus";
        const std::filesystem::path config = m_folder / "bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << socket.string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        const std::string configArg = "--config-file=" + config.string();
        char* argv[] = {const_cast<char*>(kDaemonBinary), const_cast<char*>(configArg.c_str()),
                        const_cast<char*>("--nofork"), const_cast<char*>("--nopidfile"), nullptr};
        if (posix_spawn(&m_pid, kDaemonBinary, nullptr, nullptr, argv, environ) != 0) {
            m_pid = 0;
            return;
        }
        // Generous: a loaded machine may take seconds to start the daemon.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!Listening(socket) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!Listening(socket))
            return;
        m_address = "unix:path=" + socket.string();
    }
    ~PrivateBus()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        std::error_code ec;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ec);
    }
    bool ready() const { return !m_address.empty(); }
    const std::string& address() const { return m_address; }

private:
    std::filesystem::path m_folder;
    pid_t m_pid = 0;
    std::string m_address;
};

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

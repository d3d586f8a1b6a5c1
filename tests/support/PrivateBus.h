// A message bus of the test's own, standing in for the system bus: the
// Bluetooth daemon's and the login manager's fakes answer on it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace kvtest {

// The message bus daemon the tests start.
constexpr const char* kBusDaemon = "/usr/bin/dbus-daemon";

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

// The bus listens on "bus" in its folder: a folder of its own, removed with
// it, when none is given; a bus stopped and made again in the same folder
// has the same address.
class PrivateBus {
public:
    PrivateBus()
    {
        char pattern[] = "/tmp/kv_bus_XXXXXX";
        if (!::mkdtemp(pattern))
            return;
        m_ownFolder = pattern;
        Start(m_ownFolder);
    }
    explicit PrivateBus(const std::filesystem::path& folder) { Start(folder); }
    ~PrivateBus()
    {
        Stop();
        std::error_code ec;
        if (!m_ownFolder.empty())
            std::filesystem::remove_all(m_ownFolder, ec);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    void Stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        std::error_code ec;
        std::filesystem::remove(m_socket, ec);
    }
    bool ready() const { return m_pid > 0 && Listening(m_socket); }
    std::string address() const { return "unix:path=" + m_socket.string(); }

private:
    void Start(const std::filesystem::path& folder)
    {
        m_socket = folder / "bus";
        const std::filesystem::path config = folder / "bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << m_socket.string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        m_pid = ::fork();
        if (m_pid == 0) {
            // Its complaints about resource limits are not the test's.
            if (const int null = ::open("/dev/null", O_WRONLY); null >= 0)
                ::dup2(null, 2);
            const std::string arg = "--config-file=" + config.string();
            ::execl(kBusDaemon, kBusDaemon, arg.c_str(), "--nofork", "--nopidfile", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (m_pid < 0)
            return;
        // Generous: a loaded machine may take seconds to start the daemon.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!Listening(m_socket) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::filesystem::path m_ownFolder;
    std::filesystem::path m_socket;
    pid_t m_pid = -1;
};

}  // namespace kvtest

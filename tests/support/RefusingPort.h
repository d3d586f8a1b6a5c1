// A port on 127.0.0.1 where a connect is refused for as long as the object
// lives. Closing a listener to get such a port is not enough: the tests run
// in parallel, and another test's listener can be given the freed port a
// moment later, so the connect meant to fail reaches a stranger. A socket
// that stays bound without listening keeps the port taken, and the system
// answers a connect to it with a reset.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvtest {

class RefusingPort {
public:
    // A fresh port.
    RefusingPort() { Bind(0); }
    // Keeps a port that was just listening refused. The port's connections
    // that are still winding down allow the bind only with address reuse; if
    // the port has gone to another socket meanwhile, Port() is 0.
    explicit RefusingPort(unsigned short port) { Bind(port); }
    ~RefusingPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    unsigned short Port() const { return m_port; }

private:
    void Bind(unsigned short port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return;
        if (port != 0) {
            const int yes = 1;
            ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }

    int m_fd = -1;
    unsigned short m_port = 0;
};

}  // namespace kvtest

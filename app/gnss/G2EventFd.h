// An auto-reset event that poll can watch beside sockets and links: an
// eventfd whose count is taken whole by one read.
#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

class G2EventFd {
public:
    G2EventFd() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~G2EventFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    G2EventFd(const G2EventFd&) = delete;
    G2EventFd& operator=(const G2EventFd&) = delete;

    void Set()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
    }
    // Takes the event: true when it was set.
    bool Take()
    {
        std::uint64_t value = 0;
        return ::read(m_fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
    }
    void Reset() { Take(); }
    // Set, without taking it.
    bool IsSet() const
    {
        pollfd fd{m_fd, POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
    }
    int Fd() const { return m_fd; }

protected:
    int m_fd;
};

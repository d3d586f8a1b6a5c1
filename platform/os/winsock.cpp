#include "os/winsock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

// This file implements the replacements, so it calls the system's own.
#undef connect
#undef select
#undef setsockopt

namespace {

std::mutex g_startLock;
int g_starts = 0;
std::atomic<DWORD> g_connectTimeout{20000};

int wsa_from_errno(int e) {
    switch (e) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case ENOTSOCK: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSABASEERR + e;
    }
}

int errno_from_wsa(int code) {
    static const int errnos[] = {EINTR, EACCES, EFAULT, EINVAL, EMFILE, EAGAIN, EALREADY, ENOTSOCK, EMSGSIZE,
                                 EADDRINUSE, EADDRNOTAVAIL, ENETUNREACH, ECONNABORTED, ECONNRESET, ENOBUFS,
                                 EISCONN, ENOTCONN, ESHUTDOWN, ETIMEDOUT, ECONNREFUSED, EHOSTUNREACH};
    if (code == 0) return 0;
    for (int e : errnos)
        if (wsa_from_errno(e) == code) return e;
    return code > WSABASEERR && code < WSABASEERR + 200 ? code - WSABASEERR : EINVAL;
}

}  // namespace

int WSAStartup(WORD versionRequested, LPWSADATA data) {
    const int major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
    if (major < 1 || major > 2 || (major == 2 && minor > 2)) return WSAVERNOTSUPPORTED;
    std::lock_guard<std::mutex> lk(g_startLock);
    if (g_starts++ == 0) std::signal(SIGPIPE, SIG_IGN);
    if (data != nullptr) {
        std::memset(data, 0, sizeof *data);
        data->wVersion = versionRequested;
        data->wHighVersion = MAKEWORD(2, 2);
        std::strcpy(data->szDescription, "POSIX sockets");
        std::strcpy(data->szSystemStatus, "Running");
        data->iMaxSockets = 32767;
        data->iMaxUdpDg = 65467;
    }
    return 0;
}

int WSACleanup() {
    std::lock_guard<std::mutex> lk(g_startLock);
    if (g_starts == 0) {
        WSASetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    --g_starts;
    return 0;
}

// A code set by WSASetLastError that has no errno of its own (such as
// WSANOTINITIALISED) is kept until errno changes.
thread_local int t_code = 0;
thread_local int t_codeErrno = -1;

int WSAGetLastError() { return errno == t_codeErrno ? t_code : wsa_from_errno(errno); }

void WSASetLastError(int error) {
    errno = errno_from_wsa(error);
    t_code = error;
    t_codeErrno = errno;
}

int closesocket(SOCKET s) { return ::close(s) == 0 ? 0 : SOCKET_ERROR; }

int ioctlsocket(SOCKET s, long cmd, u_long* arg) {
    if (arg == nullptr) {
        errno = EFAULT;
        return SOCKET_ERROR;
    }
    if (static_cast<unsigned long>(cmd) == static_cast<unsigned long>(FIONBIO)) {
        const int flags = ::fcntl(s, F_GETFL);
        if (flags < 0) return SOCKET_ERROR;
        return ::fcntl(s, F_SETFL, *arg ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0 ? 0 : SOCKET_ERROR;
    }
    if (static_cast<unsigned long>(cmd) == static_cast<unsigned long>(FIONREAD)) {
        int n = 0;
        if (::ioctl(s, FIONREAD, &n) != 0) return SOCKET_ERROR;
        *arg = static_cast<u_long>(n);
        return 0;
    }
    errno = EINVAL;
    return SOCKET_ERROR;
}

void kv::os::set_connect_timeout(DWORD milliseconds) { g_connectTimeout = milliseconds; }
DWORD kv::os::connect_timeout() { return g_connectTimeout; }

int kv::os::connect_socket(SOCKET s, const struct sockaddr* address, socklen_t length) {
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0) return SOCKET_ERROR;
    if (flags & O_NONBLOCK) return ::connect(s, address, length) == 0 ? 0 : SOCKET_ERROR;
    if (::fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return SOCKET_ERROR;
    int result = ::connect(s, address, length);
    int error = result == 0 ? 0 : errno;
    if (result != 0 && error == EINPROGRESS) {
        pollfd pfd{s, POLLOUT, 0};
        const auto timeout = static_cast<int>(std::min<DWORD>(g_connectTimeout, 1u << 30));
        int r;
        do {
            r = ::poll(&pfd, 1, timeout);
        } while (r < 0 && errno == EINTR);
        if (r == 0) {
            error = ETIMEDOUT;
        } else if (r < 0) {
            error = errno;
        } else {
            socklen_t len = sizeof error;
            if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
        }
    }
    ::fcntl(s, F_SETFL, flags);
    errno = error;
    return error == 0 ? 0 : SOCKET_ERROR;
}

int kv::os::select_sockets(int, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const struct timeval* timeout) {
    std::vector<pollfd> fds;
    fd_set* sets[3] = {readSet, writeSet, exceptSet};
    const short events[3] = {POLLIN, POLLOUT, POLLPRI};
    for (int fd = 0; fd < FD_SETSIZE; ++fd) {
        short want = 0;
        for (int k = 0; k < 3; ++k)
            if (sets[k] != nullptr && FD_ISSET(fd, sets[k])) want |= events[k];
        if (want != 0) fds.push_back({fd, want, 0});
    }
    long long ms = -1;
    if (timeout != nullptr) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0) {
            errno = EINVAL;
            return SOCKET_ERROR;
        }
        // Rounded up, so a short time-out does not become a busy poll.
        ms = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
    }
    int r;
    do {
        r = ::poll(fds.data(), fds.size(), ms < 0 ? -1 : static_cast<int>(std::min(ms, 1LL << 30)));
    } while (r < 0 && errno == EINTR);
    if (r < 0) return SOCKET_ERROR;
    int ready = 0;
    for (int k = 0; k < 3; ++k)
        if (sets[k] != nullptr) FD_ZERO(sets[k]);
    for (const pollfd& p : fds) {
        if (p.revents & POLLNVAL) {
            errno = EBADF;
            return SOCKET_ERROR;
        }
        // A closed or failed connection reads as readable (the receive then
        // reports it), as the other system's select does.
        const short readable = POLLIN | POLLHUP | POLLERR;
        if (readSet != nullptr && (p.events & POLLIN) && (p.revents & readable)) {
            FD_SET(p.fd, readSet);
            ++ready;
        }
        if (writeSet != nullptr && (p.events & POLLOUT) && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
            FD_SET(p.fd, writeSet);
            ++ready;
        }
        if (exceptSet != nullptr && (p.events & POLLPRI) && (p.revents & POLLPRI)) {
            FD_SET(p.fd, exceptSet);
            ++ready;
        }
    }
    return ready;
}

int kv::os::set_socket_option(SOCKET s, int level, int name, const void* value, socklen_t length) {
    if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO) && length == sizeof(DWORD) &&
        value != nullptr) {
        DWORD ms = 0;
        std::memcpy(&ms, value, sizeof ms);
        timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
        return ::setsockopt(s, level, name, &tv, sizeof tv) == 0 ? 0 : SOCKET_ERROR;
    }
    return ::setsockopt(s, level, name, value, length) == 0 ? 0 : SOCKET_ERROR;
}

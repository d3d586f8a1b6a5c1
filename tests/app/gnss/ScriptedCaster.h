// A caster on 127.0.0.1 that plays one script per accepted connection: read
// the request, send bytes (whole or one byte per send), wait for the client
// to hang up, close. Once the scripts are used up it stops listening, so a
// further connect is refused. A caster made to go away after some scripts
// refuses connects until ComeBack, then plays the rest on the same port. Its
// thread is joined on every path; every wait also ends when the caster is
// destroyed.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/tcp.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../support/RefusingPort.h"

namespace kvtest {

class ScriptedCaster {
public:
    struct Step {
        enum Kind { Read, Send, SendBytewise, Hold, ReadLine } kind;
        std::string bytes;
    };
    using Script = std::vector<Step>;

    static Step Read() { return {Step::Read, {}}; }
    // Reads one line (a GGA or login sentence).
    static Step ReadLine() { return {Step::ReadLine, {}}; }
    static Step Send(std::string bytes) { return {Step::Send, std::move(bytes)}; }
    static Step SendBytewise(std::string bytes) { return {Step::SendBytewise, std::move(bytes)}; }
    // Keeps the connection until the client hangs up.
    static Step Hold() { return {Step::Hold, {}}; }

    // awayAfter: the number of scripts after which the caster goes away
    // until ComeBack (-1: never).
    explicit ScriptedCaster(std::vector<Script> scripts, int awayAfter = -1)
        : m_scripts(std::move(scripts)), m_awayAfter(awayAfter)
    {
        m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_back = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_scripts.empty()) {
            // No script: a port where a connect is refused.
            m_refusing = std::make_unique<RefusingPort>();
            m_port = m_refusing->Port();
        } else {
            m_port = Listen(0);
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~ScriptedCaster()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_stop, &one, sizeof one);
        m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
        ::close(m_stop);
        ::close(m_back);
    }
    void ComeBack()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_back, &one, sizeof one);
    }
    ScriptedCaster(const ScriptedCaster&) = delete;
    ScriptedCaster& operator=(const ScriptedCaster&) = delete;

    unsigned short Port() const { return m_port; }
    // What each connection sent, in order (requests and lines read).
    std::vector<std::string> Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    int Accepted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_accepted;
    }

private:
    // 1 readable, 0 stopped or failed.
    bool WaitReadable(int fd)
    {
        pollfd p[2] = {{fd, POLLIN, 0}, {m_stop, POLLIN, 0}};
        // The guard only ends a test that would otherwise hang.
        if (::poll(p, 2, 60000) <= 0 || (p[1].revents & POLLIN))
            return false;
        return true;
    }
    // A listener on port (0: a fresh one); its port.
    unsigned short Listen(unsigned short port)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    void Run()
    {
        if (m_listen < 0)
            return;
        int played = 0;
        for (Script& script : m_scripts) {
            if (played++ == m_awayAfter) {
                // Away: refused until told to come back, then on the same port.
                ::close(m_listen);
                m_listen = -1;
                m_refusing = std::make_unique<RefusingPort>(m_port);
                if (!WaitReadable(m_back))
                    return;
                m_refusing.reset();
                Listen(m_port);
            }
            if (!WaitReadable(m_listen))
                return;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            const int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_accepted;
            }
            Play(fd, script);
            ::close(fd);
        }
        // Used up: further connects are refused.
        ::close(m_listen);
        m_listen = -1;
        m_refusing = std::make_unique<RefusingPort>(m_port);
    }
    void Play(int fd, const Script& script)
    {
        for (const Step& step : script) {
            switch (step.kind) {
            case Step::Read:
            case Step::ReadLine: {
                const char* end = step.kind == Step::Read ? "\r\n\r\n" : "\n";
                std::string text;
                char c;
                while (text.find(end) == std::string::npos && text.size() < 8192) {
                    if (!WaitReadable(fd) || ::recv(fd, &c, 1, 0) != 1)
                        return;
                    text += c;
                }
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(text);
                break;
            }
            case Step::Send:
                if (::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) !=
                    static_cast<ssize_t>(step.bytes.size()))
                    return;
                break;
            case Step::SendBytewise:
                for (const char c : step.bytes)
                    if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1)
                        return;
                break;
            case Step::Hold: {
                char buffer[256];
                while (WaitReadable(fd) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
                }
                break;
            }
            }
        }
    }

    std::vector<Script> m_scripts;
    int m_awayAfter = -1;
    int m_back = -1;
    int m_listen = -1;
    std::unique_ptr<RefusingPort> m_refusing;
    int m_stop = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_received;
    int m_accepted = 0;
};

}  // namespace kvtest

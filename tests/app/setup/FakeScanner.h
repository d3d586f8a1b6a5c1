// A pseudo-terminal standing in for the instrument on "COM1:", answering
// each request line with what the test put down for its call number.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/serial.h"

namespace kvtest {

// Reply times the tests give the driver, in milliseconds. The fake answers at
// once, but a loaded machine may take seconds to run its thread, so a request
// the test expects answered gets a generous time. A short time only where
// every request of the operation goes unanswered: nothing then races it.
constexpr DWORD kReplyTimeAnswered = 20000;
constexpr DWORD kReplyTimeSilent = 200;

class FakeScanner {
public:
    FakeScanner()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(m_master);
        unlockpt(m_master);
        termios t{};
        tcgetattr(m_master, &t);
        cfmakeraw(&t);
        tcsetattr(m_master, TCSANOW, &t);
        kv::os::set_com_device(1, ptsname(m_master));
        // It wakes up as an instrument of its make does.
        m_replies[111] = "%R1P,0,111:0";
        m_replies[0] = "%R1P,0,0:0";
        m_replies[2024] = "%R1P,0,2024:0";
        m_thread = std::thread([this] { Serve(); });
    }
    ~FakeScanner()
    {
        m_stop = true;
        m_thread.join();
        kv::os::set_com_device(1, "");
        close(m_master);
    }
    // The reply line (without its line end) to every request of that call;
    // none: the request goes unanswered.
    void Answer(int call, const std::string& reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[call] = reply;
    }
    // The reply to one exact request line (without its line end); takes
    // precedence over the call's reply.
    void AnswerLine(const std::string& request, const std::string& reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lineReplies[request] = reply;
    }
    void Silence(int call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies.erase(call);
    }
    // Every request line received, without its line end.
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    void ClearRequests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.clear();
    }
    // Raw bytes to the driver, as they are.
    void Send(const std::string& bytes)
    {
        if (write(m_master, bytes.data(), bytes.size()) < 0) {
        }
    }

private:
    void Serve()
    {
        std::string line;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            char buf[256];
            const ssize_t n = read(m_master, buf, sizeof(buf));
            if (n <= 0)
                continue;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == '\r')
                    continue;
                if (buf[i] != '\n') {
                    line.push_back(buf[i]);
                    continue;
                }
                std::string reply;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_requests.push_back(line);
                    const int call = line.compare(0, 5, "%R1Q,") == 0 ? std::atoi(line.c_str() + 5) : -1;
                    auto exact = m_lineReplies.find(line);
                    auto it = m_replies.find(call);
                    if (exact != m_lineReplies.end())
                        reply = exact->second + "\r\n";
                    else if (it != m_replies.end())
                        reply = it->second + "\r\n";
                }
                line.clear();
                if (!reply.empty())
                    Send(reply);
            }
        }
    }

    int m_master = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::map<int, std::string> m_replies;
    std::map<std::string, std::string> m_lineReplies;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

}  // namespace kvtest

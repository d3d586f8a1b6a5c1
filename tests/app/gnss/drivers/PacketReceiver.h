// A scripted receiver for the drivers whose commands are binary frames: it
// cuts what the driver sent into frames (by the frame's own length byte),
// answers each by a function of it and keeps every frame in order. Its
// thread polls the fake instrument and is joined by the destructor.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeInstrument.h"

namespace kvtest {

// How long the frame that starts at s[at] is, 0 when more bytes are needed,
// -1 when s[at] starts no frame.
using FrameCutter = std::function<int(const std::string& s, size_t at)>;

// STX packets (length at 3, 6 bytes around the data), '^' modem packets and "$$" frames with
// their data length at dollarLengthAt (9 bytes around the data either way).
inline FrameCutter PacketCutter(size_t dollarLengthAt = 4)
{
    return [dollarLengthAt](const std::string& s, size_t at) -> int {
        const auto u = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
        if (u(at) == 0x02) {
            if (at + 4 > s.size())
                return 0;
            const int n = u(at + 3) + 6;
            return at + static_cast<size_t>(n) <= s.size() ? n : 0;
        }
        if (s[at] == '^') {
            // An internal-modem packet: code, its complement, length, data, XOR.
            if (at + 4 > s.size())
                return 0;
            const int n = u(at + 3) + 5;
            return at + static_cast<size_t>(n) <= s.size() ? n : 0;
        }
        if (s[at] == '$') {
            if (at + 1 >= s.size())
                return 0;
            if (s[at + 1] != '$')
                return -1;
            if (at + dollarLengthAt >= s.size())
                return 0;
            const int n = u(at + dollarLengthAt) + 9;
            return at + static_cast<size_t>(n) <= s.size() ? n : 0;
        }
        // Text commands end with CR LF.
        const size_t end = s.find("\r\n", at);
        if (end == std::string::npos)
            return 0;
        return static_cast<int>(end + 2 - at);
    };
}

class PacketReceiver {
public:
    PacketReceiver(FakeInstrument& device, std::function<std::string(const std::string&)> answer,
                   FrameCutter cut = PacketCutter())
        : m_device(device), m_answer(std::move(answer)), m_cut(std::move(cut)), m_thread([this] { Run(); })
    {
    }
    ~PacketReceiver()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PacketReceiver(const PacketReceiver&) = delete;
    PacketReceiver& operator=(const PacketReceiver&) = delete;

    std::vector<std::string> Frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.clear();
    }
    // Waits until n frames have come.
    bool WaitFrames(size_t n, int timeoutMs = kGenerousMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_frames.size() >= n; });
    }

private:
    void Run()
    {
        size_t at = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            lock.unlock();
            const std::string all = m_device.Received();
            while (at < all.size()) {
                const int n = m_cut(all, at);
                if (n == 0)
                    break;
                if (n < 0) {
                    ++at;
                    continue;
                }
                const std::string frame = all.substr(at, static_cast<size_t>(n));
                at += static_cast<size_t>(n);
                const std::string reply = m_answer(frame);
                {
                    std::lock_guard<std::mutex> seen(m_mutex);
                    m_frames.push_back(frame);
                }
                if (!reply.empty())
                    m_device.Send(reply);
                m_changed.notify_all();
            }
            lock.lock();
            // Real time only paces the polling; no result depends on it.
            m_changed.wait_for(lock, std::chrono::milliseconds(2), [&] { return m_stop; });
        }
    }

    FakeInstrument& m_device;
    std::function<std::string(const std::string&)> m_answer;
    FrameCutter m_cut;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::vector<std::string> m_frames;
    std::thread m_thread;
};

// Bytes written as hexadecimal pairs with blanks, for failure messages.
inline std::string HexOf(const std::string& s)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

}  // namespace kvtest

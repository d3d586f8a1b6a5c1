// A scripted Altus receiver for the driver tests: it reads what the driver
// sends as the receiver would (command lines ended by CR LF, power-controller
// lines ended by LF, modem commands ended by CR, the bare "+++" escape) and
// answers each from a small receiver state: "$R:" replies and the COM3
// prompt, the routing of its ports, its rover modes and tracking list, the
// power controller and the GSM modem behind the bridged ports.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ReceiverBench.h"

namespace kvtest {

// What the scripted receiver knows and how it answers. Tests change it before
// the driver asks.
struct AltusState {
    std::string pvtModes = "StandAlone+SBAS+DGPS";
    std::string tracking = "G01+G02+R01+E01";
    std::map<int, std::pair<std::string, std::string>> routing = {
        {1, {"CMD", "SBF"}}, {2, {"none", "none"}}, {3, {"CMD", "SBF+NMEA"}}};
    std::string modem = "G24";  // the "ati7" module name
    int signal = 15;            // "+CSQ:" value
    // Commands the receiver refuses ("$R?"), by prefix.
    std::vector<std::string> refused;
    // Lines the receiver adds to the reply of a command, by exact command.
    std::map<std::string, std::vector<std::string>> lines;
    // Raw answers by exact request (caster requests, modem answers).
    std::map<std::string, std::string> raw;
};

class AltusReceiver {
public:
    template <class Fixture>
    explicit AltusReceiver(Fixture& fixture)
        : m_device(fixture.device),
          m_advance([&env = fixture.env](unsigned long ms) {
              const ULONGLONG deadline = env.Now() + ms;
              if (env.WaitForWaiter(deadline))
                  env.Advance(ms);
          }),
          m_thread([this] { Run(); })
    {
    }
    ~AltusReceiver()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    AltusReceiver(const AltusReceiver&) = delete;
    AltusReceiver& operator=(const AltusReceiver&) = delete;

    template <class F>
    void Change(F f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        f(m_state);
    }
    // Every request so far ("+++" for the escape, "" for a bare CR).
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // The requests since the last Mark.
    std::vector<std::string> Sent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::vector<std::string>(m_requests.begin() + static_cast<long>(std::min(m_mark, m_requests.size())),
                                        m_requests.end());
    }
    void Mark()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mark = m_requests.size();
    }

private:
    static bool Starts(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

    // The answer to one request; "TIMEOUT:ms" when the receiver stays silent
    // and the driver's wait of ms must run out.
    std::string Answer(const std::string& q, const std::string& previous)
    {
        AltusState& s = m_state;
        if (auto it = s.raw.find(q); it != s.raw.end())
            return it->second;
        if (q.empty())
            return previous == "+++" ? "TIMEOUT:1000" : "";
        if (q == "SSSSSSSSSS")
            return "COM3>";
        if (q == "#BAFG")
            return "@BA,12000,6000,7400,,1";
        if (q == "#BBFG")
            return "@BB,12000,0,0,,0";
        if (q == "#BEFG")
            return "@BD,12100,1";
        if (Starts(q, "#PSPO"))
            return "@PS,1";
        if (q == "+++" || q == "ate0")
            return "OK";
        if (q == "ati7")
            return "OEM Module: " + s.modem;
        if (q == "at+csq")
            return "+CSQ: " + std::to_string(s.signal) + ",0\r\nOK";
        if (Starts(q, "at+mipcall="))
            return "+MIPCALL: 10.1.2.3";
        if (Starts(q, "at+mipodm="))
            return "+MIPODM: 1,1";
        if (Starts(q, "at+mipopen="))
            return "+MIPOPEN: 1,1";
        if (Starts(q, "at*e2ipo"))
            return "CONNECT";
        // Answered "OK", which completes neither: the driver waits them out.
        if (Starts(q, "at*e2ipc") || Starts(q, "at+cpin"))
            return "OK\r\nTIMEOUT:5000";
        if (Starts(q, "$"))
            return "";
        if (Starts(q, "at") || Starts(q, "AT"))
            return "OK";
        if (Starts(q, "GET ") || Starts(q, "SOURCE ") || Starts(q, "User-Agent") || Starts(q, "Source-Agent") ||
            Starts(q, "Authorization") || Starts(q, "Ntrip-Version") || Starts(q, "Host:") || Starts(q, "Accept") ||
            Starts(q, "Connection"))
            return "";
        for (const std::string& r : s.refused)
            if (Starts(q, r))
                return "$R? " + q + ": Invalid command!\r\nCOM3>";
        std::string reply = "$R: " + q + "\r\n";
        if (Starts(q, "setPVTMode, Rover, "))
            s.pvtModes = q.substr(19);
        if (q == "getPVTMode")
            reply += "  PVTMode, Rover, " + s.pvtModes + ", auto\r\n";
        if (Starts(q, "setSatelliteTracking, ") && q != "setSatelliteTracking, none")
            s.tracking = q.substr(22);
        if (q == "getSatelliteTracking")
            reply += "  SatelliteTracking, " + s.tracking + "\r\n";
        if (Starts(q, "getDataInOut, COM") && q.size() == 18) {
            const int port = q[17] - '0';
            if (auto it = s.routing.find(port); it != s.routing.end())
                reply += "  DataInOut, COM" + std::to_string(port) + ", " + it->second.first + ", " +
                         it->second.second + "\r\n";
        }
        if (auto it = s.lines.find(q); it != s.lines.end())
            for (const std::string& line : it->second)
                reply += line + "\r\n";
        return reply + "COM3>";
    }

    void Run()
    {
        size_t at = 0;
        std::string previous;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            lock.unlock();
            const std::string all = m_device.Received();
            std::vector<std::pair<std::string, std::string>> answers;  // request, reply
            lock.lock();
            while (at < all.size()) {
                std::string token;
                if (all.compare(at, 3, "+++") == 0) {
                    token = "+++";
                    at += 3;
                } else {
                    const size_t end = all.find_first_of("\r\n", at);
                    if (end == std::string::npos)
                        break;
                    token = all.substr(at, end - at);
                    const bool cr = all[end] == '\r';
                    at = end + 1;
                    if (cr && at < all.size() && all[at] == '\n')
                        ++at;
                    // The LF of a CR LF that arrived on its own.
                    if (token.empty() && !cr)
                        continue;
                }
                m_requests.push_back(token);
                answers.emplace_back(token, Answer(token, previous));
                previous = token;
            }
            lock.unlock();
            for (const auto& [request, reply] : answers) {
                const size_t timeout = reply.find("TIMEOUT:");
                const std::string text = reply.substr(0, timeout == std::string::npos ? reply.size() : timeout);
                if (!text.empty())
                    m_device.Send(text + (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0 ? "" : "\r\n"));
                if (timeout != std::string::npos)
                    m_advance(std::stoul(reply.substr(timeout + 8)));
            }
            lock.lock();
            // Real time only paces the polling; no result depends on it.
            m_changed.wait_for(lock, std::chrono::milliseconds(2), [&] { return m_stop; });
        }
    }

    FakeInstrument& m_device;
    std::function<void(unsigned long)> m_advance;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    AltusState m_state;
    std::vector<std::string> m_requests;
    size_t m_mark = 0;
    std::thread m_thread;
};

}  // namespace kvtest

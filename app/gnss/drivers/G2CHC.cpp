// The CHC receiver driver: board frames, set-up, outputs, occupation events
// and the keep-alive thread.
#include "app/gnss/drivers/G2CHC.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/gnss/G2Model.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2SharedBodies.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"

namespace {

void PutUInt32Le(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

G2CHC::G2CHC(CGPSConfig* profiles) : G2Base(profiles)
{
    m_rateCode = 1;
    m_selectedConstellations = 62;
    SetLogFileState(0);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_keepAlive = std::thread([this] { KeepAliveThread(); });
}

G2CHC::~G2CHC()
{
    Signal(BumpClose);
    // Ends every wait of an exchange the thread may be in, so the join
    // below cannot hang on a receiver that stopped answering.
    Shutdown();
    if (m_keepAlive.joinable())
        m_keepAlive.join();
    if (m_wake >= 0)
        close(m_wake);
}

void G2CHC::Signal(Event e)
{
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        // A "Bump" while the outputs are off asks for nothing, and one still
        // pending when they go off is stale: neither may reach the thread
        // after a later "BumpOn".
        if (e == Bump && m_armRequest == 0)
            return;
        m_events |= e;
        if (e == BumpOn) {
            m_armRequest = 1;
        } else if (e == BumpOff) {
            m_armRequest = 0;
            m_events &= ~static_cast<unsigned>(Bump);
        }
    }
    if (m_wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
    }
}

void G2CHC::KeepAliveThread()
{
    const int kind = m_boardKind.load();
    const ULONGLONG waitMs = kind == 1 || kind == 2 ? static_cast<ULONGLONG>((m_forwardCount / 3 + 3) * 1000) : 10000;
    for (;;) {
        pollfd p{m_wake, POLLIN, 0};
        int r = -1;
        if (m_wake >= 0 && m_armed.load()) {
            r = Env().PollUntil(&p, 1, Env().Now() + waitMs);
        } else if (m_wake >= 0) {
            // Disarmed, a time-out would do nothing: wait for an event
            // alone. The driver's clock is not asked either, so a clock set
            // after construction is never raced.
            do
                r = ::poll(&p, 1, -1);
            while (r < 0 && errno == EINTR);
        }
        if (r > 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = read(m_wake, &count, sizeof count);
        }
        unsigned events;
        int arm;
        {
            std::lock_guard<std::mutex> lock(m_eventMutex);
            events = m_events;
            arm = m_armRequest;
            // Every event is taken as it is seen, also a "Bump" while
            // disarmed: a kept one would wake the thread again at once.
            m_events = 0;
        }
        if (r < 0 || (events & BumpClose))
            return;
        if (events & (BumpOn | BumpOff))
            m_armed.store(arm);
        const bool bumped = (events & Bump) != 0 || r == 0;
        if (bumped && m_armed.load()) {
            m_keepAliveStarts.fetch_add(1);
            StartOutputs();
        }
    }
}

// ---------------------------------------------------------------------------
// Frames.

int G2CHC::BuildFrame(const char* id, int source, int destination, const unsigned char* data, int n,
                      unsigned char* out)
{
    if (n < 0 || n > 255 || (n > 0 && !data))
        return 0;
    out[0] = '$';
    out[1] = '$';
    out[2] = static_cast<unsigned char>(id[0]);
    out[3] = static_cast<unsigned char>(id[1]);
    out[4] = static_cast<unsigned char>(((source & 15) << 4) | (destination & 15));
    out[5] = static_cast<unsigned char>(n);
    if (n)
        std::memcpy(out + 6, data, static_cast<size_t>(n));
    unsigned char x = 0;
    for (int i = 2; i < 6 + n; ++i)
        x ^= out[i];
    out[6 + n] = x;
    out[7 + n] = '\r';
    out[8 + n] = '\n';
    return n + 9;
}

int G2CHC::FrameSource(int source) const
{
    if (source >= 0)
        return source;
    const structProfileG2* profile = GetProfile();
    return profile && profile->Port.m_port == -1 ? 3 : 1;
}

int G2CHC::SendFrame(const char* id, int source, int destination, const unsigned char* data, int n, int waitSeconds,
                     int tries, int pauseMs)
{
    unsigned char frame[300];
    const int length = BuildFrame(id, FrameSource(source), destination, data, n, frame);
    if (length == 0)
        return 1;
    if (id[0] == 'V' && id[1] == 'D')
        return WriteLocked(reinterpret_cast<const char*>(frame), length) > 0 ? 0 : 1;
    if (id[0] == 'S' && id[1] == 'I') {
        auto lock = WorkLock();
        std::memset(m_info, 0, sizeof m_info);
        m_infoParts = 0;
    } else if (id[0] == 'R' && id[1] == 'G') {
        auto lock = WorkLock();
        m_remaining.store(n > 0 ? data[0] : 0);
        m_fill = 0;
        std::memset(m_assembly, 0, sizeof m_assembly);
    }
    return SendCommand(reinterpret_cast<const char*>(frame), length, waitSeconds, tries, pauseMs);
}

int G2CHC::BuildModuleFrame(int code, const unsigned char* data, int m, unsigned char* out)
{
    if (m < 0 || m > 249 || (m > 0 && !data))
        return 0;
    out[0] = 0x40;
    out[1] = static_cast<unsigned char>(code);
    out[2] = static_cast<unsigned char>(~code);
    out[3] = static_cast<unsigned char>(m);
    out[4] = 0;
    if (m)
        std::memcpy(out + 5, data, static_cast<size_t>(m));
    unsigned char x = 0;
    for (int i = 0; i < 5 + m; ++i)
        x ^= out[i];
    out[5 + m] = x;
    return m + 6;
}

int G2CHC::SendModule(int code, const unsigned char* data, int m, int waitSeconds, int tries, int pauseMs)
{
    unsigned char module[256];
    const int n = BuildModuleFrame(code, data, m, module);
    if (n == 0)
        return 1;
    return SendFrame("VS", -1, 11, module, n, waitSeconds, tries, pauseMs);
}

int G2CHC::BuildAppFilePacket(const unsigned char* records, int count, unsigned char* out, int size)
{
    return dcp::BuildPacket(out, size, 100, records, count, true);
}

int G2CHC::SendBoardPacket(const unsigned char* records, int count)
{
    unsigned char packet[300];
    const int n = BuildAppFilePacket(records, count, packet, sizeof packet);
    if (n == 0)
        return 1;
    int failures = 0;
    for (int at = 0; at < n; at += kChunk)
        failures += SendFrame("RZ", -1, 8, packet + at, std::min(kChunk, n - at)) != 0;
    return failures;
}

int G2CHC::SendBoardText(const char* text)
{
    const std::string line = std::string(text) + "\r\n";
    if (line.size() > 255)
        return 1;
    return SendFrame("RZ", -1, 8, reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size()));
}

int G2CHC::BuildEventRecord(int type, std::uint32_t week, const double values[4], const unsigned char* text, int t,
                            unsigned char* out)
{
    if (t < 0 || t > 200)
        return 0;
    out[0] = 1;
    out[1] = 11;
    out[2] = 0xF4;
    out[3] = static_cast<unsigned char>(t + 37);
    out[4] = static_cast<unsigned char>(type);
    PutUInt32Le(out + 5, week);
    // The controller's own byte order, which the board expects.
    for (int i = 0; i < 4; ++i) {
        std::uint64_t u;
        std::memcpy(&u, &values[i], sizeof u);
        for (int k = 0; k < 8; ++k)
            out[9 + 8 * i + k] = static_cast<unsigned char>((u >> (8 * k)) & 0xFF);
    }
    if (t)
        std::memcpy(out + 41, text, static_cast<size_t>(t));
    unsigned sum = 0;
    for (int i = 0; i < 41 + t; ++i)
        sum += out[i];
    out[41 + t] = static_cast<unsigned char>(sum & 0xFF);
    out[42 + t] = static_cast<unsigned char>((sum >> 8) & 0xFF);
    return t + 43;
}

void G2CHC::ForwardInVdFrames(G2Base& driver, const char* bytes, int length, int portByte)
{
    unsigned char frame[80];
    for (int at = 0; bytes && at < length; at += kChunk) {
        const int n = std::min(kChunk, length - at);
        const int size = BuildFrame("VD", portByte >> 4, portByte & 15, reinterpret_cast<const unsigned char*>(bytes) + at,
                                    n, frame);
        driver.WriteLocked(reinterpret_cast<const char*>(frame), size);
    }
}

int G2CHC::ForwardCorrections(const char* bytes, int length)
{
    ForwardInVdFrames(*this, bytes, length, (FrameSource(-1) << 4) | 8);
    return 1;
}

// ---------------------------------------------------------------------------
// Set-up and outputs.

int G2CHC::Identify()
{
    CGPSSerial& port = GetPort();
    port.SetFrameMode(8192, 0);
    port.SetTerminators("");
    const unsigned char zero = 0;
    SendFrame("ST", -1, 8, &zero, 1);
    const int info = SendFrame("SI", -1, 8, nullptr, 0);
    StopOutputs();
    const UINT type = Host().InstrumentType();
    if (GetConfig()) {
        if (type == 16 && m_radioKind.load() != 2)
            GetConfig()->GetModel().linkModes &= ~4u;
        else if (type == 4)
            GetConfig()->GetModel().linkModes &= ~2u;
    }
    return info == 0 ? 1 : 0;
}

int G2CHC::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetInactivityCheck(0);
    port.SetInactivityPeriod(5);
    const unsigned char sj[2] = {0x60, 0x00};
    SendFrame("SJ", -1, 8, sj, 2);
    if (m_boardKind.load() == 1) {
        if (GetConfig())
            GetConfig()->GetModel().formats |= 0x1000u;
    } else if (m_boardKind.load() == 2) {
        SendBoardText("posave off");
    }
    ConfigureBoardOutputs();
    SetAntenna();
    SetElevationMask(m_elevationMask);
    QueryReceiverInfo();
    port.SetInactivityCheck(1);
    return 1;
}

int G2CHC::PowerOff(int /*switchOff*/) { return G2PowerOffByStopOutputs(*this); }

void G2CHC::ConfigureBoardOutputs()
{
    const int kind = m_boardKind.load();
    if (kind == 1) {
        static const unsigned char kTypes[9] = {1, 6, 8, 9, 11, 12, 48, 35, 2};
        const unsigned char frequency = m_rateCode == 2 ? 11 : m_rateCode == 4 ? 2 : 3;
        unsigned char records[72];
        for (int i = 0; i < 9; ++i) {
            const unsigned char r[8] = {7, 6, 10, 1, frequency, 0, kTypes[i], 0};
            std::memcpy(records + 8 * i, r, sizeof r);
        }
        SendBoardPacket(records, sizeof records);
    } else if (kind == 2) {
        for (const char* text : {"unlogall thisport", "unlogall com2", "nmeatalker auto", "log gpgga ontime 1",
                                 "log gpgsv ontime 10", "log rangecmpb ontime 5", "log psrdopb ontime 1",
                                 "log refstationb ontime 10"})
            SendBoardText(text);
        char text[64];
        std::snprintf(text, sizeof text, "log bestposb ontime %.1f",
                      m_rateCode == 2 ? 0.5 : m_rateCode == 4 ? 0.2 : 1.0);
        SendBoardText(text);
    }
}

int G2CHC::SetAntenna()
{
    if (m_boardKind.load() == 1) {
        unsigned char r[14] = {8, 12};
        dcp::PutBeDouble(r + 2, 0.0);
        r[13] = 0xFF;
        SendBoardPacket(r, sizeof r);
    }
    return 1;
}

int G2CHC::SetElevationMask(int degrees)
{
    const structProfileG2* profile = GetProfile();
    const int mask = profile ? profile->CurrentTolerance().SVElevation : degrees;
    if (m_boardKind.load() == 1) {
        const unsigned char general[10] = {1, 8, static_cast<unsigned char>(mask), 1, 99, 0, 0, 1, 0, 0};
        SendBoardPacket(general, sizeof general);
        const unsigned char ten[3] = {10, 1, 0};
        SendBoardPacket(ten, sizeof ten);
        m_elevationMask = mask;
    } else if (m_boardKind.load() == 2) {
        char text[48];
        for (const char* format : {"ecutoff %d", "gloecutoff %d", "rtkelevmask user %d"}) {
            std::snprintf(text, sizeof text, format, mask);
            SendBoardText(text);
        }
    }
    return 1;
}

int G2CHC::QueryReceiverInfo()
{
    StopOutputs();
    const int sd = SendFrame("SD", -1, 8, nullptr, 0, -1, 3);
    const int si = SendFrame("SI", -1, 8, nullptr, 0, -1, 3);
    if (sd != 0 || si != 0) {
        {
            auto lock = WorkLock();
            Work().hardware.Clear();
        }
        PublishData(0);
    }
    StartOutputs();
    return sd == 0 && si == 0 ? 1 : 0;
}

int G2CHC::StartOutputs()
{
    const unsigned char count = static_cast<unsigned char>(m_forwardCount);
    const int result = SendFrame("RG", -1, 8, &count, 1);
    Signal(BumpOn);
    return result == 0 ? 1 : 0;
}

int G2CHC::StopOutputs()
{
    Signal(BumpOff);
    const unsigned char zero = 0;
    return SendFrame("RG", -1, 8, &zero, 1) == 0 ? 1 : 0;
}

int G2CHC::SetOutputRateCode(int rateCode)
{
    m_rateCode = rateCode;
    StopOutputs();
    ConfigureBoardOutputs();
    StartOutputs();
    return 1;
}

int G2CHC::GetCurrentLogFile(CString& name)
{
    name = L"unknown";
    return 1;
}

int G2CHC::GetLinkInfoItems()
{
    if (Host().InstrumentType() == 16)
        return 0;
    const int kind = m_boardKind.load();
    return kind == 1 ? 100 : kind == 2 ? 101 : 0;
}

int G2CHC::SendOccupationEvent(int kind, const char* name, const char* unused)
{
    (void)unused;
    G2Data copy;
    if (!GetData(copy))
        return 0;
    int week = 0, second = 0;
    DateTimeToGpsTime(copy.position.time, week, second);
    const double values[4] = {static_cast<double>(second), copy.position.position.latitude,
                              copy.position.position.longitude, copy.position.position.height};
    unsigned char record[256];
    if (kind == 0) {
        m_occupationStart = copy.position.time;
        const std::string n = name ? name : "";
        unsigned char text[200];
        const int t = static_cast<int>(std::min<size_t>(n.size(), 150));
        text[0] = static_cast<unsigned char>(t);
        std::memcpy(text + 1, n.data(), static_cast<size_t>(t));
        int failures = SendFrame("FY", -1, 8, record,
                                 BuildEventRecord(6, static_cast<std::uint32_t>(week), values, text, t + 1, record)) != 0;
        unsigned char antenna[12] = {2};
        PutUInt32Le(antenna + 1, static_cast<std::uint32_t>(static_cast<std::int32_t>(copy.position.antennaHeight)));
        failures += SendFrame("FY", -1, 8, record,
                              BuildEventRecord(12, static_cast<std::uint32_t>(week), values, antenna, 12, record)) != 0;
        const unsigned char tail[5] = {0, 0, 0, 0x89, 0x10};
        failures += SendFrame("FY", -1, 8, tail, 5) != 0;
        return failures == 0 ? 1 : 0;
    }
    if (kind == 1) {
        const auto seconds =
            static_cast<std::uint32_t>(std::llround((copy.position.time - m_occupationStart) * 86400.0));
        unsigned char text[4];
        PutUInt32Le(text, seconds);
        return SendFrame("FY", -1, 8, record,
                         BuildEventRecord(7, static_cast<std::uint32_t>(week), values, text, 4, record)) == 0
                   ? 1
                   : 0;
    }
    return 1;
}

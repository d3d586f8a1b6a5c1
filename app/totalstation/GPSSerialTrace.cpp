// The device link's traffic trace: one line per message sent, received or
// noted by the program, timed from the start of the trace.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/totalstation/GPSSerial.h"
#include "core/timeapi.h"

namespace {

// Longest message a trace line carries; the rest of a longer one is cut.
constexpr size_t kMaxTraceBytes = 4096;

const char* kind_tag(int kind)
{
    switch (kind) {
    case 1: return "TX";
    case 2: return "RX";
    default: return "US";
    }
}

}  // namespace

CGPSSerial::~CGPSSerial() { CloseTrace(); }

int CGPSSerial::OpenTrace(const CString& path)
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    if (m_trace)
        return 1;
    m_trace = std::fopen(path.ToUtf8().c_str(), "ab");
    if (!m_trace)
        return 0;
    m_traceStart = m_traceLast = ::GetTickCount64();
    std::fputs("** TRACE STARTED\r\n", m_trace);
    std::fflush(m_trace);
    return 1;
}

void CGPSSerial::CloseTrace()
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    if (m_trace)
        std::fclose(m_trace);
    m_trace = nullptr;
}

int CGPSSerial::IsTraceOpen() const
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    return m_trace ? 1 : 0;
}

void CGPSSerial::WriteTrace(const char* bytes, int length, int kind)
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    if (!m_trace || !bytes)
        return;
    const size_t count = length < 0 ? strnlen(bytes, kMaxTraceBytes)
                                    : std::min(static_cast<size_t>(length), kMaxTraceBytes);
    const unsigned long long now = ::GetTickCount64();
    char head[64];
    std::snprintf(head, sizeof head, "%s:%08.2f:%05.2f:", kind_tag(kind), (now - m_traceStart) / 1000.0,
                  (now - m_traceLast) / 1000.0);
    m_traceLast = now;
    std::string line = head;
    for (size_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F) {
            line += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "[0x%02X]", c);
            line += hex;
        }
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), m_trace);
    std::fflush(m_trace);
}

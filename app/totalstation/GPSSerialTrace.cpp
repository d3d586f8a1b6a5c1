// The device link's traffic trace (one line per message sent, received or
// noted by the program, timed from the start of the trace) and the replay of
// a recorded NMEA file at the pace of its ZDA time sentences.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"
#include "core/sync.h"
#include "core/timeapi.h"
#include "ui/CKVBaseApp.h"

namespace {

constexpr DWORD kTraceMutexWaitMs = 100;
constexpr double kLongestGap = 99.999;  // seconds; longer pauses are written as this
// Lines a replay block holds: the time sentence and what follows it, the
// last position overwritten by the lines beyond.
constexpr int kBlockLines = 19;
constexpr int kBlockCount = 18;

const char* KindTag(int kind)
{
    switch (kind) {
    case 1: return "TX";
    case 2: return "RX";
    default: return "US";
    }
}

// The build date as yyyy-mm-dd.
std::string BuildDate()
{
    static const char* const kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* date = __DATE__;  // "Mmm dd yyyy"
    const char* month = std::strstr(kMonths, std::string(date, 3).c_str());
    char text[48];
    std::snprintf(text, sizeof text, "%.4s-%02d-%02d", date + 7, month ? static_cast<int>(month - kMonths) / 3 + 1 : 1,
                  std::atoi(date + 4));
    return text;
}

std::string ProgramVersion()
{
    CString version;
    if (CKVBaseApp* app = KVGetApp())
        version = app->GetBuildVer();
    version.Trim();
    return version.IsEmpty() ? std::string("0.0.0.0") : version.ToAnsi();
}

bool IsTimeSentence(const std::string& line)
{
    return line.compare(0, 6, "$GPZDA") == 0 || line.compare(0, 6, "$GNZDA") == 0;
}

// Seconds of the day of a ZDA sentence's time field (hhmmss.ss, cut to
// whole seconds); false when the field is not a time of day.
bool TimeOfDay(const std::string& line, double* seconds)
{
    const size_t first = line.find(',');
    if (first == std::string::npos)
        return false;
    size_t end = line.find(',', first + 1);
    if (end == std::string::npos)
        end = line.size();
    const char* begin = line.data() + first + 1;
    double t = 0.0;
    const auto parsed = std::from_chars(begin, line.data() + end, t);
    if (parsed.ec != std::errc() || parsed.ptr == begin || !std::isfinite(t) || t < 0.0 || t >= 240000.0)
        return false;
    const double hours = std::floor(t * 0.0001);
    const double minutes = std::floor((t - hours * 10000.0) * 0.01);
    const double secs = std::floor(t - hours * 10000.0 - minutes * 100.0);
    *seconds = hours * 3600.0 + minutes * 60.0 + secs;
    return true;
}

// The next line without its line end, at most CGPSSerial::kFrameSize - 1
// characters (the rest of a longer line is skipped); false at the end.
bool ReadLine(std::FILE* file, std::string& line)
{
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (static_cast<int>(line.size()) < CGPSSerial::kFrameSize - 1)
            line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

}  // namespace

void CGPSSerial::SetTraceFile(const CString& path)
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    m_traceFile = path;
}

int CGPSSerial::IsTraceOpen() const
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    return m_trace ? 1 : 0;
}

std::string CGPSSerial::TraceHeader()
{
    std::string connection;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_bluetooth) {
            connection = "Bluetooth";
        } else if (m_socket >= 0) {
            connection = "Bluetooth Socket";
        } else if (!m_port && Env().IsEmulator()) {
            connection = "Emulator";
        } else {
            const char parity = m_parity == 1 ? 'O' : m_parity == 2 ? 'E' : 'N';
            char text[64];
            std::snprintf(text, sizeof text, "COM%d-%d-%d-%c-%d", m_portNumber, m_baud, m_dataBits, parity,
                          m_stopBits);
            connection = text;
        }
    }
    const std::string product = "Kestrova v " + ProgramVersion() + " (" + BuildDate() + ")";
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    char line[512];
    std::snprintf(line, sizeof line, "** TRACE STARTED %d-%02d-%02d %02d:%02d ** %s ** %s **", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, connection.c_str(), product.c_str());
    return line;
}

int CGPSSerial::StartTrace()
{
    CLinkEnvironment& env = Env();
    const int setting = env.TraceSetting();
    if (setting == 0) {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        if (m_trace)
            std::fclose(m_trace);
        m_trace = nullptr;
        return 0;
    }
    if (setting != 1)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        if (m_trace)
            return 1;
    }
    // Every link of the program opens its trace under the one named mutex.
    HANDLE named = m_traceMutexHandle;
    if (named) {
        const DWORD waited = ::WaitForSingleObject(named, kTraceMutexWaitMs);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED_0)
            return 0;
    }
    int result = 0;
    {
        bool linkOpen = false;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            linkOpen = m_port || m_socket >= 0;
        }
        const std::string header = linkOpen || env.IsEmulator() ? TraceHeader() : std::string();
        std::lock_guard<std::mutex> lock(m_traceMutex);
        if (m_trace) {
            result = 1;
        } else if (!header.empty() && !m_traceFile.IsEmpty()) {
            m_trace = std::fopen(m_traceFile.ToUtf8().c_str(), "ab");
            if (m_trace) {
                std::fputs(header.c_str(), m_trace);
                std::fputs(m_traceBinary ? "\n" : "\r\n", m_trace);
                std::fflush(m_trace);
                m_traceStart = m_traceLast = env.Now();
                result = 1;
            }
        }
    }
    if (named)
        ::ReleaseMutex(named);
    return result;
}

void CGPSSerial::WriteTrace(const char* bytes, int length, int kind)
{
    if (!bytes)
        return;
    if (length == -1)
        length = static_cast<int>(std::strlen(bytes));
    if (StartTrace() != 1 || length < 1)
        return;
    const ULONGLONG now = Env().Now();
    std::lock_guard<std::mutex> lock(m_traceMutex);
    if (!m_trace)
        return;
    const double sinceStart = (now - m_traceStart) / 1000.0;
    double sinceLast = now > m_traceLast ? (now - m_traceLast) / 1000.0 : 0.0;
    if (sinceLast > kLongestGap)
        sinceLast = kLongestGap;
    char head[64];
    std::snprintf(head, sizeof head, "%s:%08.2f:%05.2f:", KindTag(kind), sinceStart, sinceLast);
    std::string line = head;
    line.reserve(line.size() + static_cast<size_t>(length) * 2 + 2);
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 32 && c <= 126) {
            line += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "[0x%02X]", c);
            line += hex;
        }
    }
    line += m_traceBinary ? "\n" : "\r\n";
    std::fwrite(line.data(), 1, line.size(), m_trace);
    std::fflush(m_trace);
    m_traceLast = now;
}

int CGPSSerial::StartReplay(const CString& path, int messageParam)
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_port || m_socket >= 0 || m_replayFile || m_thread.joinable())
            return 0;
    }
    SetFrameMode(2, 0);
    std::FILE* file = std::fopen(path.ToUtf8().c_str(), "rb");
    if (!file)
        return 0;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_messageParam = messageParam;
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_ackFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopFd < 0 || m_ackFd < 0) {
        for (int* fd : {&m_stopFd, &m_ackFd}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
        std::fclose(file);
        return 0;
    }
    ResetQueue();
    m_replayFile = file;
    m_stopping = false;
    m_thread = std::thread([this, file] { ReplayThread(file); });
    return 1;
}

void CGPSSerial::ReplayThread(std::FILE* file)
{
    CLinkEnvironment& env = Env();
    std::string block[kBlockLines];
    int count = 0;
    bool started = false;
    double firstTime = 0.0, previousTime = 0.0;  // seconds of the day
    ULONGLONG startTick = 0;
    std::string line;
    // A close wakes the wait before the stop flag may read as set: the
    // wake itself says the replay was stopped, not ended.
    bool stopped = false;
    while (!Stopping() && ReadLine(file, line)) {
        if (!started) {
            if (!IsTimeSentence(line))
                continue;
            started = true;
            if (!TimeOfDay(line, &firstTime))
                firstTime = 0.0;
            previousTime = firstTime;
            startTick = env.Now();
            block[0] = line;
            count = 1;
            continue;
        }
        const int position = count;
        block[position] = line;
        if (count < kBlockCount)
            ++count;
        if (!IsTimeSentence(line))
            continue;
        // The block of the previous time sentence goes out when as much time
        // has passed since the first one as the file says; times before the
        // first (past midnight) go out at once.
        const double ahead = previousTime - firstTime;
        if (ahead > 0.0) {
            pollfd stop{m_stopFd, POLLIN, 0};
            if (env.PollUntil(&stop, 1, startTick + static_cast<ULONGLONG>(ahead * 1000.0)) != 0) {
                stopped = true;
                break;
            }
        }
        for (int i = 0; i < count - 1; ++i) {
            if (block[i].empty())
                continue;
            if (!DeliverFrame(block[i].data(), static_cast<int>(block[i].size())))
                return;
        }
        double time = 0.0;
        if (TimeOfDay(line, &time))
            previousTime = time;
        block[0] = block[position];
        count = 1;
    }
    // The file's last time sentence still stands for a moment the receiver
    // was there: it goes silent only once that moment has come.
    if (!stopped && started && previousTime > firstTime) {
        pollfd stop{m_stopFd, POLLIN, 0};
        if (env.PollUntil(&stop, 1, startTick + static_cast<ULONGLONG>((previousTime - firstTime) * 1000.0)) != 0)
            stopped = true;
    }
    // A replay at its end is a receiver that went silent for good: the
    // owner hears it then, as of a port that died.
    static constexpr char kEnded[] = "COM_DEAD";
    if (!stopped && !Stopping())
        DeliverFrame(kEnded, static_cast<int>(sizeof kEnded - 1));
}

/*
 * Moves GNSS corrections between the internet and the receiver in three modes: a plain TCP client,
 * an NTRIP client with a list of casters to fall back on, and an NTRIP server that uploads frames
 * read from the serial port. StartCorrections opens port and socket on the caller's thread, starts
 * the worker and waits for its data or failure event. The worker runs one loop for the mode until
 * Stop signals and joins it. Received caster bytes go through Deliver, which strips framing, to
 * Forward, which hands them to the port or driver. The configuration is read without a lock, so
 * set it while no worker runs.
 */
#include "app/gnss/G2Internet.h"
#include "app/gnss/G2SourcetableReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Base.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/G2EventFd.h"
#include "app/gnss/G2Host.h"
#include "app/gnss/drivers/MD5Context.h"
#include "app/totalstation/GPSSerial.h"
#include "core/codepage.h"
#include "core/sync.h"
#include "core/timeapi.h"
#include "os/winsock.h"
#include "ui/CLoadStr.h"

// The worker's events, watched by poll beside the socket.
class G2Internet::Signal : public G2EventFd {};

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

// A caster's text: UTF-8 when it is valid UTF-8, else Windows-1252.
CString Text(const std::string& s) { return CString(kv::decode_text(s, kv::TextKind::utf8)); }

// Changes ASCII letters case by case and keeps the length, so an offset found in the lowered text
// also fits the original. The cast to unsigned char is needed because tolower is undefined for
// negative values.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool Printable(unsigned char c) { return c == '\r' || c == '\n' || (c >= 32 && c <= 126); }

// snprintf into a builder's buffer: nothing is left when it would not fit.
template <class... Args>
int Put(char* out, const char* format, Args... args)
{
    // The size is not passed in, so the buffer must hold at least kBufferSize bytes. snprintf
    // returns the length it needed without the terminator; a text of exactly kBufferSize
    // characters is therefore already too long, and kBufferSize - 1 is the longest that fits.
    const int n = std::snprintf(out, G2Internet::kBufferSize, format, args...);
    if (n < 0 || static_cast<size_t>(n) >= G2Internet::kBufferSize) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

// A user name or password of the program's 8-bit texts (Windows-1252, as
// the profile keeps them) as it goes to a caster: UTF-8, the characters the
// surveyor typed.
std::string WireText(const char* programText)
{
    return kv::wstring_to_utf8(kv::ansi_to_wstring(programText ? programText : ""));
}

// The capacity counts a terminator, as for a character array: 33 keeps at most 32 characters and
// the rest is cut without notice. A null text leaves the field as it was.
void Assign(std::string& field, const char* text, size_t capacity)
{
    if (text)
        field.assign(text, strnlen(text, capacity - 1));
}

// Milliseconds of a time-out that an entry's data interval widens.
DWORD Widened(double seconds, DWORD grace)
{
    // An interval of 5 s with a grace of 10000 gives 15000 ms. NaN, infinity and negative
    // intervals count as 0, and anything above an hour as 3600 s, which keeps the conversion to
    // DWORD in range.
    const double s = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 3600.0) : 0.0;
    return static_cast<DWORD>(s * 1000.0) + grace;
}

constexpr DWORD kPauseSettleMs = 500;
// "The corrections from ... stopped: no corrections for N s; reconnecting."
constexpr UINT kStreamStopped = 31155;
constexpr DWORD kStartWaitMs = 20000;
constexpr DWORD kBackgroundWaitMs = 5000;

}  // namespace

// ---------------------------------------------------------------------------
// The program around the transport.

int G2InternetHost::GetData(G2Data& out)
{
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    return g2 ? g2->GetData(out) : 0;
}

// The message number is not used here; the text arrives already loaded. The parameter lets another
// host tell messages apart without comparing texts.
void G2InternetHost::SetWaitError(UINT, const CString& text)
{
    if (CKestrovaApp* app = App())
        app->SetWaitError(text);
}

void G2InternetHost::ClearWaitError()
{
    if (CKestrovaApp* app = App())
        app->ClearWaitError();
}

void G2InternetHost::PostMessageBox(UINT, UINT, const CString& title, const CString& text)
{
    G2Host::System().PostMessageBox(title, text, 0, 0);
}

DWORD G2InternetHost::TickCount() { return ::GetTickCount(); }

std::time_t G2InternetHost::Now() { return std::time(nullptr); }

G2InternetHost& G2InternetHost::System()
{
    static G2InternetHost host;
    return host;
}

// ---------------------------------------------------------------------------
// Chunked transfer.

void G2ChunkDecoder::Reset()
{
    // Done and Failed are final states in Feed, so a decoder must be reset before it can serve
    // another response.
    m_state = Size;
    m_line.clear();
    m_remaining = 0;
    m_endBytes = 0;
}

// A state machine over bytes that may be split anywhere; what is half read stays in the members
// until the next call. For "5\r\nhello\r\n0\r\n\r\n" Size reads 5, Data copies "hello", DataEnd
// takes the line end, Size reads 0, and Trailer meets the empty line and returns End. Decoded
// bytes are appended to out, which the caller clears.
G2ChunkDecoder::Result G2ChunkDecoder::Feed(const char* bytes, size_t count, std::string& out)
{
    size_t i = 0;
    while (i < count) {
        switch (m_state) {
        // Bytes that follow the end of the body are not consumed or passed on.
        case Done:
            return End;
        case Failed:
            return Error;
        case Size:
        case Trailer: {
            const char c = bytes[i++];
            if (c != '\n') {
                // Bounds a size or trailer line that never ends, which would otherwise grow with
                // the stream.
                if (m_line.size() >= kMaxSizeLine) {
                    m_state = Failed;
                    return Error;
                }
                m_line += c;
                break;
            }
            if (!m_line.empty() && m_line.back() == '\r')
                m_line.pop_back();
            if (m_state == Trailer) {
                // The empty line after the trailer fields ends the body.
                const bool last = m_line.empty();
                m_line.clear();
                if (last) {
                    m_state = Done;
                    return End;
                }
                break;
            }
            // The size, then any ";extension" that is ignored.
            const std::string digits = m_line.substr(0, m_line.find(';'));
            m_line.clear();
            unsigned long long size = 0;
            size_t n = 0;
            for (const char d : digits) {
                if (d == ' ' || d == '\t')
                    continue;
                // Blanks around the number are skipped. More than 8 hexadecimal digits are
                // refused, so the size stays below 2^32 and the accumulation cannot overflow.
                if (!std::isxdigit(static_cast<unsigned char>(d)) || ++n > 8) {
                    m_state = Failed;
                    return Error;
                }
                // "1A" gives 1, then 1 * 16 + 10 = 26 bytes.
                size = size * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(d))
                                                             ? d - '0'
                                                             : std::tolower(static_cast<unsigned char>(d)) - 'a' + 10);
            }
            // A line without digits, such as an empty one where a size is due, means that the
            // framing is lost.
            if (n == 0) {
                m_state = Failed;
                return Error;
            }
            // Size 0 marks the last chunk. No data follows it, just trailer fields up to an empty
            // line.
            if (size == 0) {
                m_state = Trailer;
                break;
            }
            m_remaining = size;
            m_state = Data;
            break;
        }
        case Data: {
            // With 1000 bytes remaining and 600 in this receive, 600 are copied and 400 are left
            // for the next call.
            const size_t take = static_cast<size_t>(std::min<unsigned long long>(m_remaining, count - i));
            out.append(bytes + i, take);
            i += take;
            m_remaining -= take;
            if (m_remaining == 0) {
                m_state = DataEnd;
                m_endBytes = 0;
            }
            break;
        }
        case DataEnd: {
            const char c = bytes[i++];
            // Either "\r\n" or a bare "\n" may close the chunk's data. m_endBytes remembers a "\r"
            // that was the last byte of the previous call. Anything else means that the announced
            // size did not match the data.
            if (m_endBytes == 0 && c == '\r') {
                m_endBytes = 1;
                break;
            }
            if (c != '\n') {
                m_state = Failed;
                return Error;
            }
            m_state = Size;
            break;
        }
        }
    }
    return m_state == Done ? End : More;
}

// ---------------------------------------------------------------------------
// Life and configuration.

G2Internet::G2Internet()
    : m_serial(std::make_unique<CGPSSerial>()),
      m_stop(std::make_unique<Signal>()),
      m_data(std::make_unique<Signal>()),
      m_failed(std::make_unique<Signal>())
{
}

// The worker has to be joined before the members go, as destroying a thread object that is still
// joinable terminates the program.
G2Internet::~G2Internet() { Stop(); }

void G2Internet::SetSerialPort(int port, int baud, int dataBits, int stopBits, int parity)
{
    m_serialPort = port;
    m_serialBaud = baud;
    m_serialDataBits = dataBits;
    m_serialStopBits = stopBits;
    m_serialParity = parity;
}

// Null is ignored, so m_serial keeps pointing to a port object; the other methods use it without a
// test.
void G2Internet::SetSerialDevice(std::unique_ptr<CGPSSerial> port)
{
    if (port)
        m_serial = std::move(port);
}

void G2Internet::SetServer(const char* address, unsigned short port, const char* mountpoint, const char* password)
{
    Assign(m_server.address, address, 200);
    m_server.port = port;
    Assign(m_server.mountpoint, mountpoint, 101);
    Assign(m_server.password, password, 33);
}

void G2Internet::SetNetworkClient(const char* address, unsigned short port, const char* user, const char* password,
                                  int sendGGA)
{
    Assign(m_network.address, address, 200);
    m_network.port = port;
    Assign(m_network.user, user, 32);
    Assign(m_network.password, password, 34);
    m_network.sendGGA = sendGGA;
}

// The order of these calls is the order in which the casters are tried. Entries are held by
// pointer, so the address of one stays valid while the list grows.
void G2Internet::AddNTRIPClient(const char* address, unsigned short port, const char* mountpoint, const char* user,
                                const char* password, int sendGGA, double dataInterval, int authorization,
                                int attempts, int enabled)
{
    auto entry = std::make_unique<G2InternetNTRIPClient>();
    Assign(entry->address, address, 200);
    entry->port = port;
    Assign(entry->mountpoint, mountpoint, 102);
    Assign(entry->user, user, 32);
    Assign(entry->password, password, 32);
    entry->sendGGA = sendGGA;
    entry->dataInterval = dataInterval;
    entry->authorization = authorization;
    entry->attempts = attempts;
    entry->enabled = enabled;
    m_casters.push_back(std::move(entry));
}

// Destroys the entries, so it must not run while the worker is alive: RunNTRIPClient holds plain
// pointers into the list.
void G2Internet::RemoveAllNTRIPClients()
{
    m_casters.clear();
    m_currentCaster = 0;
    m_lastCaster.store(0);
}

G2InternetNTRIPClient* G2Internet::GetNTRIPClient(int index)
{
    return index >= 0 && index < GetNTRIPClientCount() ? m_casters[static_cast<size_t>(index)].get() : nullptr;
}

// While paused, Forward drops the received bytes rather than queueing them. The connection and the
// data age carry on, so resuming starts with current corrections.
void G2Internet::SetPaused(int paused)
{
    m_paused.store(paused ? 1 : 0);
    // A block already being forwarded gets through before the caller talks
    // to the receiver.
    if (paused && m_worker.joinable())
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseSettleMs));
}

void G2Internet::Message(UINT title, UINT id, const CString& text)
{
    Host().PostMessageBox(title, id, CString(CLoadStr(title)), text);
}

void G2Internet::WaitError(UINT id) { Host().SetWaitError(id, CString(CLoadStr(id))); }

bool G2Internet::Stopping() const { return m_stop->IsSet(); }

// A sleep that a stop cuts short: true when the whole time has passed, false when the stop signal
// came. The signal is watched but not taken, so the waits that follow see it too. The time is
// capped at one hour.
bool G2Internet::Pause(DWORD milliseconds)
{
    pollfd p{m_stop->Fd(), POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(std::min<DWORD>(milliseconds, 3600000))) == 0;
}

// ---------------------------------------------------------------------------
// Sockets.

int G2Internet::IsDottedAddress(const char* host)
{
    if (!host || !*host)
        return 0;
    for (const char* p = host; *p; ++p)
        if (*p != '.' && !std::isdigit(static_cast<unsigned char>(*p)))
            return 0;
    int fields = 0;
    const char* p = host;
    while (fields < 4) {
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return 0;
        int value = 0, digits = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            value = value * 10 + (*p++ - '0');
            if (++digits > 3)
                return 0;
        }
        if (value > 255)
            return 0;
        ++fields;
        if (fields < 4) {
            if (*p != '.')
                return 0;
            ++p;
        }
    }
    return 1;
}

int G2Internet::GetAddressByte(const char* host, int index)
{
    if (!host || index < 0 || index > 3)
        return 0;
    in_addr address{};
    if (::inet_aton(host, &address) == 0)
        return 0;
    return reinterpret_cast<const unsigned char*>(&address.s_addr)[index];
}

int G2Internet::ResolveAddress(const char* host, std::string& address)
{
    if (!host || !*host)
        return 0;
    // An address in digits is copied as it is, without a name lookup.
    if (IsDottedAddress(host)) {
        address = host;
        return 1;
    }
    WSADATA wsa;
    if (WSAStartup(0x0202, &wsa) != 0)
        return 0;
    addrinfo hints{};
    // Restricted to IPv4, which the cast to sockaddr_in below depends on. The first address found
    // is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int resolved = 0;
    if (::getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text)) {
            address = text;
            resolved = 1;
        }
    }
    if (found)
        ::freeaddrinfo(found);
    WSACleanup();
    return resolved;
}

// Leaves the connected socket in m_socket and returns 1. WSAStartup is matched by the WSACleanup
// in CloseSocket or Stop, so one belongs to each stored socket.
int G2Internet::ConnectSocket(const char* host, unsigned short port)
{
    CloseSocket();
    if (!host || !*host)
        return 0;
    WSADATA wsa;
    if (WSAStartup(0x0202, &wsa) != 0)
        return 0;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        WSACleanup();
        return 0;
    }
    // Stored before the steps that can fail. Their early returns leave the socket here, and the
    // next CloseSocket or Stop closes it and balances the startup call.
    m_socket.store(s);
    std::string address;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (!ResolveAddress(host, address) || ::inet_aton(address.c_str(), &to.sin_addr) == 0)
        return 0;
    // Connected without blocking, so that a stop ends a connect to a host
    // that never answers at once rather than after the connect time-out.
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0)
        return 0;
    int error = 0;
    // The parentheses keep a function-like macro of the same name from being expanded here.
    if ((connect)(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            // A connect in progress reports its end by the socket becoming writable, so that is
            // polled together with the stop signal.
            pollfd p[2] = {{s, POLLOUT, 0}, {m_stop->Fd(), POLLIN, 0}};
            const int limit = static_cast<int>(std::min<DWORD>(kv::os::connect_timeout(), 3600000));
            int n;
            do {
                n = ::poll(p, 2, limit);
            } while (n < 0 && errno == EINTR);
            if (n <= 0 || (p[1].revents & POLLIN)) {
                // A stop and a time-out share this value; what counts below is that it is not 0.
                error = ETIMEDOUT;
            } else {
                socklen_t length = sizeof error;
                // A failed connect makes the socket writable as well, so the real outcome has to
                // be fetched from SO_ERROR.
                if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
        }
    }
    ::fcntl(s, F_SETFL, flags);
    return error == 0 ? 1 : 0;
}

void G2Internet::CloseSocket()
{
    // The exchange hands the descriptor to one caller, so two threads cannot both close it; a
    // second call finds -1 and returns.
    const int s = m_socket.exchange(-1);
    if (s < 0)
        return;
    closesocket(s);
    WSACleanup();
}

// Returns 1 when the socket is ready, -1 when a stop was signalled, and 0 on time-out, poll error
// or when there is no socket. The stop is looked at first, so it wins over data that is also
// waiting.
int G2Internet::WaitSocket(int write, DWORD milliseconds)
{
    const int s = m_socket.load();
    if (s < 0)
        return 0;
    pollfd p[2] = {{s, static_cast<short>(write ? POLLOUT : POLLIN), 0}, {m_stop->Fd(), POLLIN, 0}};
    const int n = ::poll(p, 2, static_cast<int>(std::min<DWORD>(milliseconds, 3600000)));
    if (n <= 0)
        return 0;
    if (p[1].revents & POLLIN)
        return -1;
    // A closed or failed socket counts as ready: the receive then says so.
    return 1;
}

// send may take part of the bytes, so the rest is sent in further rounds. The time-out applies to
// each wait and not to the whole text. A stop also ends it with 0; callers that care ask
// Stopping().
int G2Internet::SendAll(const char* bytes, size_t count, DWORD timeoutMs)
{
    size_t sent = 0;
    while (sent < count) {
        if (WaitSocket(1, timeoutMs) != 1)
            return 0;
        // MSG_NOSIGNAL turns a send to a closed connection into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = ::send(m_socket.load(), bytes + sent, count - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return 0;
        sent += static_cast<size_t>(n);
    }
    return 1;
}

// Clears away the previous session first, then opens the forwarding port if asked and the socket.
// On success both stay open for the worker. GetSourcetable passes openPort 0, as it forwards
// nothing.
int G2Internet::Connect(const char* address, unsigned short port, int openPort)
{
    Stop();
    if (openPort) {
        // Corrections with nowhere to go are refused before any connection is made.
        if (m_forwarding == ForwardNone) {
            Stop();
            return 0;
        }
        if (m_forwarding == ForwardSerial) {
            // An auto-reset event that the port sets when data is ready; RunServer waits on it. It
            // is handed over before Open so that it is in place when the port starts to receive.
            m_portData = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
            m_serial->SetInactivityCheck(0);
            m_serial->SetFrameMode(1, 200);
            m_serial->SetDataReadyEvent(m_portData);
            if (m_serial->Open(m_serialPort, m_serialBaud, m_serialDataBits, m_serialStopBits, m_serialParity, 0, 0) !=
                CGPSSerial::kOpened) {
                WaitError(15598);
                Stop();
                return 0;
            }
        }
    }
    if (ConnectSocket(address, port) != 1) {
        Stop();
        return 0;
    }
    return 1;
}

// The order matters: signal, join, and only then close the handles, socket and port that the
// worker uses. Also works when nothing is running, which is why starts and failures can call it
// freely. Returns 0 when closing the socket or the port failed, else 1.
int G2Internet::Stop()
{
    if (m_worker.joinable()) {
        m_stop->Set();
        // RunServer waits on Windows handles and not on the descriptor, so it needs this second
        // signal to wake.
        if (m_stopHandle)
            ::SetEvent(m_stopHandle);
        // Every wait of the worker also watches the stop signal, so the join
        // is bounded by the longest blocking call (a connect's time-out).
        m_worker.join();
    }
    // The events are emptied after the join. A stop left set would end the waits of the next
    // connection at once, including those of a source table request that starts no worker.
    m_stop->Take();
    m_data->Take();
    m_failed->Take();
    if (m_stopHandle) {
        ::CloseHandle(m_stopHandle);
        m_stopHandle = nullptr;
    }
    int clean = 1;
    // Closed here rather than through CloseSocket, which does not report whether the close
    // succeeded.
    const int s = m_socket.exchange(-1);
    if (s >= 0) {
        if (closesocket(s) != 0)
            clean = 0;
        WSACleanup();
    }
    // The port lets go of the event before its handle is closed below, so it cannot signal a
    // handle that no longer exists.
    m_serial->SetDataReadyEvent(nullptr);
    if (m_serial->IsOpen() && m_serial->Close() == 0)
        clean = 0;
    if (m_portData) {
        ::CloseHandle(m_portData);
        m_portData = nullptr;
    }
    return clean;
}

// ---------------------------------------------------------------------------
// Start and worker.

int G2Internet::StartWorker()
{
    m_stop->Take();
    m_data->Take();
    m_failed->Take();
    // Must exist before the thread starts, because RunServer reads it without a lock.
    m_stopHandle = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!m_stopHandle)
        return 0;
    m_worker = std::thread([this] { WorkerMain(); });
    return 1;
}

void G2Internet::WorkerMain()
{
    int result = 0;
    switch (m_mode.load()) {
    case ModeNetworkClient:
        result = RunNetworkClient();
        break;
    case ModeNTRIPClient:
        result = RunNTRIPClient();
        break;
    case ModeServer:
        result = RunServer();
        break;
    default:
        break;
    }
    // A Run method returns 1 when it was stopped and 0 when it gave up. The failure event lets
    // StartCorrections return early instead of sitting out its time-out.
    if (result == 0)
        m_failed->Set();
}

// Returns 1 with the worker left running once the first data event arrives, and 0 with everything
// closed otherwise. It blocks the caller for the route test and then for up to the limit.
int G2Internet::StartCorrections(int mode)
{
    m_paused.store(0);
    m_dataSeen.store(0);
    m_reconnects.store(0);
    m_mode.store(mode);
    DWORD limit = kStartWaitMs;
    int tested = 1;
    switch (mode) {
    case ModeNetworkClient:
        tested = Connect(m_network.address.c_str(), m_network.port, 1);
        break;
    case ModeNTRIPClient: {
        int index = -1;
        // Tests the same entry that RunNTRIPClient will pick, since both search from
        // m_currentCaster. The socket opened here is then reused for the worker's first request.
        G2InternetNTRIPClient* entry = FindEnabledNTRIPClient(m_currentCaster, index);
        tested = entry ? Connect(entry->address.c_str(), entry->port, 1) : 0;
        // A data interval of 5 s allows 15000 ms, in place of the general 20000.
        if (entry)
            limit = Widened(entry->dataInterval, 10000);
        break;
    }
    case ModeServer:
        tested = Connect(m_server.address.c_str(), m_server.port, 1);
        break;
    default:
        break;
    }
    // Overrides the limits above, including one widened by a data interval.
    if (m_background)
        limit = kBackgroundWaitMs;
    if (tested != 1 || StartWorker() != 1) {
        Stop();
        return 0;
    }
    pollfd p[2] = {{m_data->Fd(), POLLIN, 0}, {m_failed->Fd(), POLLIN, 0}};
    const int n = ::poll(p, 2, static_cast<int>(limit));
    // When both events are set, data wins and the start counts as successful.
    if (n > 0 && (p[0].revents & POLLIN)) {
        m_data->Take();
        return 1;
    }
    // Told on a time-out only. When the failure event ended the wait, the worker has had its own
    // chance to name a reason, which this general message would replace.
    if (n <= 0 && !m_background)
        WaitError(15627);
    Stop();
    return 0;
}

// Searches in a circle that includes the start: with four entries and start 2 the order is 2, 3,
// 0, 1. When nothing is enabled or start is out of range, index is -1 and the result null.
G2InternetNTRIPClient* G2Internet::FindEnabledNTRIPClient(int start, int& index)
{
    index = -1;
    const int count = GetNTRIPClientCount();
    if (start < 0 || start >= count)
        return nullptr;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        if (m_casters[static_cast<size_t>(i)]->enabled == 1) {
            index = i;
            return m_casters[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

// Goes on after lastTried and stops before current, so a cycle offers no entry twice. With four
// entries, current 2 and lastTried 3, it looks at 0 and 1; once lastTried is 1 the cycle is over
// and the result is null.
G2InternetNTRIPClient* G2Internet::FindNextNTRIPClient(int current, int lastTried, int& index)
{
    index = -1;
    const int count = GetNTRIPClientCount();
    if (current < 0 || current >= count || lastTried < 0 || lastTried >= count)
        return nullptr;
    // The entries tried in this cycle run from current to lastTried.
    for (int i = (lastTried + 1) % count; i != current; i = (i + 1) % count) {
        if (m_casters[static_cast<size_t>(i)]->enabled == 1) {
            index = i;
            return m_casters[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Forwarding.

void G2Internet::Forward(const char* bytes, size_t count)
{
    if (count == 0 || m_paused.load())
        return;
    // A receiver that went silent or whose port died takes nothing: the
    // corrections would be stale by the time it is back.
    if (m_owner && m_owner->IsLinkAlive() != 1)
        return;
    // Keeps the count within int for the writers below; one call passes on at most 1048576 bytes.
    const int n = static_cast<int>(std::min<size_t>(count, 1 << 20));
    // Serial output goes through this object's own port, while the other three ways go through the
    // owner and need it to be set.
    switch (m_forwarding) {
    case ForwardSerial:
        m_serial->Write(bytes, n);
        break;
    case ForwardWrite:
        if (m_owner)
            m_owner->WriteLocked(bytes, n);
        break;
    case ForwardDriver:
        if (m_owner)
            m_owner->ForwardCorrections(bytes, n);
        break;
    case ForwardDriverAlt:
        if (m_owner)
            m_owner->ForwardCorrectionsAlt(bytes, n);
        break;
    default:
        break;
    }
}

void G2Internet::NoteData()
{
    // The tick is stored before the flag, as GetDataAge tests the flag first and must not find it
    // set with no tick behind it. The event comes last and wakes a waiting StartCorrections.
    m_lastDataTick.store(Host().TickCount());
    m_dataSeen.store(1);
    m_data->Set();
}

// Seconds since the last data, or -1 when no client runs or nothing has arrived since the start.
double G2Internet::GetDataAge() const
{
    if (!IsClientRunning() || !m_dataSeen.load())
        return -1.0;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
    // it gives 512 ms, or 0.512 s.
    return static_cast<DWORD>(Host().TickCount() - m_lastDataTick.load()) * 0.001;
}

// Returns false when the chunked stream has ended or is broken, which the caller treats as a lost
// connection. delivered counts correction bytes after framing is removed, so a receive holding
// just a blank line or a chunk size reports 0.
bool G2Internet::Deliver(const char* bytes, size_t count, size_t* delivered)
{
    if (delivered)
        *delivered = 0;
    // m_icyBlank is 2 while an empty line may still come, 1 after its "\r", and 0 when the matter
    // is settled. A "\r" at the end of one receive and the "\n" at the start of the next are
    // therefore both removed. Any other byte settles it and is kept as data.
    while (m_icyBlank && count) {
        if (m_icyBlank == 2 && *bytes == '\r') {
            m_icyBlank = 1;
        } else if (*bytes == '\n') {
            m_icyBlank = 0;
        } else {
            m_icyBlank = 0;
            break;
        }
        ++bytes;
        --count;
    }
    if (!m_chunked) {
        Forward(bytes, count);
        if (delivered)
            *delivered = count;
        return true;
    }
    // Feed appends, so the reused buffer is emptied first. What was decoded before an end or an
    // error is still forwarded.
    m_forwarded.clear();
    const G2ChunkDecoder::Result r = m_chunks.Feed(bytes, count, m_forwarded);
    Forward(m_forwarded.data(), m_forwarded.size());
    if (delivered)
        *delivered = m_forwarded.size();
    // The last chunk ends the stream as a close does.
    return r == G2ChunkDecoder::More;
}

// Returns 1 when a sentence was sent, 0 when there is no usable position to send, and -1 when the
// send failed. Callers treat just the last as a lost connection.
int G2Internet::UploadGGA(DWORD timeoutMs)
{
    G2Data data;
    if (Host().GetData(data) != 1)
        return 0;
    const G2DataPosition& p = data.position;
    // Solution type 2 is the one BuildGGA writes as quality 0, a position that is not valid.
    if (p.solutionType == 2)
        return 0;
    // The epoch's own time (UTC), where the receiver dated it: the caster
    // weighs the position as of then, not as of the controller's clock.
    constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 in framework days
    // Days become Unix seconds: 25569.5 gives 0.5 * 86400 = 43200, noon on 1 January 1970. The
    // added 1e-6 keeps a whole second, stored a hair too low in a double, from being floored to
    // the one before. A time not after the GPS epoch counts as undated.
    const std::time_t when = p.time > G2DataStatistics::kGpsEpoch
                                 ? static_cast<std::time_t>(std::floor((p.time - kUnixEpochDays) * 86400.0 + 1e-6))
                                 : Host().Now();
    char gga[kBufferSize];
    BuildGGA(p.position.latitude, p.position.longitude, p.position.height, static_cast<int>(p.solutionType),
             data.satellites.satellitesUsed, data.satellites.hdop, data.correction.age,
             data.correction.referenceStation, gga, when);
    return SendAll(gga, std::strlen(gga), timeoutMs) ? 1 : -1;
}

// ---------------------------------------------------------------------------
// NTRIP client.

int G2Internet::SendClientRequest(G2InternetNTRIPClient& entry, int authorization)
{
    // Framing state and early bytes belong to one response, so they are cleared before a new
    // request; a chunked flag left over would garble a plain stream.
    m_chunked = 0;
    m_icyBlank = 0;
    m_chunks.Reset();
    m_early.clear();
    const DWORD timeout = Widened(entry.dataInterval, m_grace);
    char request[kBufferSize];
    if (!BuildClientRequest(authorization, entry.mountpoint.c_str(), entry.user.c_str(), entry.password.c_str(),
                            request))
        return 0;
    if (!SendAll(request, std::strlen(request), timeout))
        return 0;

    const bool quiet = m_background != 0;
    // True for the first of the two digest requests, which goes out without credentials. For that
    // one a 401 with a complete challenge is the success, and result 1 then means "challenge read"
    // and not "data follows".
    const bool wantChallenge = entry.authorization == 2 && authorization != 2;
    std::string header;
    size_t position = 0;
    bool statusLine = true;
    bool challenged = false;  // a 401 that awaits its challenge line
    int result = 0;
    char buffer[kReceiveSize];
    for (;;) {
        // Every complete line received so far.
        for (size_t end; (end = header.find('\n', position)) != std::string::npos;) {
            // header keeps all that was received, and position marks the first line not yet
            // parsed. A line split over two receives stays there until its "\n" arrives.
            std::string line = header.substr(position, end - position);
            position = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Other bytes in a header line mean that the peer is not speaking this protocol, so
            // the reply is refused as a whole.
            if (!std::all_of(line.begin(), line.end(), [](char c) { return Printable(static_cast<unsigned char>(c)); }))
                return 0;
            const std::string lower = Lower(line);
            if (statusLine) {
                statusLine = false;
                // Tested before "200 ok", because a caster's "SOURCETABLE 200 OK" contains that
                // text too and would pass for an accepted mount point.
                if (Contains(lower, "sourcetable")) {
                    // The caster lists its table: the mount point is not there.
                    if (!quiet)
                        WaitError(15621);
                    return 0;
                }
                if (lower.rfind("icy 200 ok", 0) == 0) {
                    // Version 1: the data follows the status line; the empty
                    // line that may come first, in this receive or the next,
                    // is not data.
                    m_icyBlank = 2;
                    m_early = header.substr(position);
                    return 1;
                }
                if (Contains(lower, "200 ok")) {
                    // Accepted, but the header lines still have to be read: they may announce
                    // chunked transfer, and the data begins after the empty line.
                    result = 1;
                    continue;
                }
                if (!Contains(lower, "http"))
                    return 0;
                static const struct {
                    const char* code;
                    UINT message;
                } kErrors[] = {{" 404", 15621}, {" 409", 15623}, {" 500", 15624}, {" 501", 15625}, {" 503", 15626}};
                if (Contains(lower, " 401")) {
                    if (!wantChallenge) {
                        if (!quiet)
                            WaitError(15622);
                        return 0;
                    }
                    challenged = true;
                    continue;
                }
                // The space in front of each code ties the match to the start of a number in the
                // status line. A code outside the table fails without a message of its own.
                for (const auto& e : kErrors)
                    if (Contains(lower, e.code)) {
                        if (!quiet)
                            WaitError(e.message);
                        return 0;
                    }
                return 0;
            }
            if (line.empty()) {
                // The end of the header: what follows is data.
                if (challenged && result != 1 && !quiet)
                    WaitError(15622);
                // Bytes received together with the header are already corrections. They are kept
                // for RunNTRIPClient, which delivers them before its first wait.
                m_early = header.substr(position);
                return result;
            }
            if (Contains(lower, "transfer-encoding") && Contains(lower, "chunked"))
                m_chunked = 1;
            static const char kDigest[] = "www-authenticate: digest ";
            const size_t at = lower.find(kDigest);
            if (at != std::string::npos && lower.find(kDigest, at + 1) == std::string::npos) {
                // The search ran on the lowered line, but the challenge is read from the original
                // at the same offset, since nonce and realm are case-sensitive. sizeof counts the
                // terminator, hence the - 1.
                const int complete = ReadChallenge(line.c_str() + at + sizeof kDigest - 1);
                if (wantChallenge && complete)
                    result = 1;
            }
        }
        if (header.size() - position > kReceiveSize || header.size() > kMaxHeader)
            return 0;  // a header line or a header that never ends
        // A caster may close right after its 401 without an empty line. If a complete challenge
        // was read by then, result is already 1 and the second request can go ahead.
        if (WaitSocket(0, timeout) != 1)
            return challenged ? result : 0;
        const ssize_t n = ::recv(m_socket.load(), buffer, sizeof buffer, 0);
        if (n <= 0)
            return challenged ? result : 0;
        header.append(buffer, static_cast<size_t>(n));
    }
}

int G2Internet::ConnectToCaster(G2InternetNTRIPClient& entry, int reuse)
{
    // An entry with no attempts is never contacted, and the search moves on to the next.
    if (entry.attempts <= 0)
        return 0;
    int result = 0;
    for (int attempt = 0; attempt < entry.attempts; ++attempt) {
        // The pause lies between attempts, not before the first, and a stop during it ends the
        // method.
        if (attempt > 0 && !Pause(m_retryPause))
            return 0;
        result = 0;
        // The start's route test leaves the socket the first attempt uses.
        const bool open = reuse && attempt == 0 && m_socket.load() >= 0;
        if (open || ConnectSocket(entry.address.c_str(), entry.port) == 1) {
            if (entry.authorization == 2) {
                // The first request fetches the challenge; the answer goes on
                // a new connection, as the caster closes after its 401.
                if (SendClientRequest(entry, 0) == 1 && ConnectSocket(entry.address.c_str(), entry.port) == 1)
                    result = SendClientRequest(entry, 2);
            } else {
                // Basic and open access need a single request on the connection already made.
                result = SendClientRequest(entry, entry.authorization);
            }
        }
        if (result == 1 || Stopping())
            break;
    }
    if (result != 1)
        CloseSocket();
    // Accepted: a refusal of an earlier try is not what holds now.
    else if (!m_background)
        Host().ClearWaitError();
    return result;
}

// Connects to the preferred caster or the next that answers, then receives, and on a break
// reconnects in widening steps: the same caster, the others in the list, and at last
// AwaitCasterBack. Returns 1 when stopped and 0 when it never got corrections, so after the first
// data only a stop ends it.
int G2Internet::RunNTRIPClient()
{
    int index = -1;
    G2InternetNTRIPClient* entry = FindEnabledNTRIPClient(m_currentCaster, index);
    if (!entry)
        return 0;
    G2InternetNTRIPClient* const preferred = entry;
    auto where = [](const G2InternetNTRIPClient& e) { return std::make_pair(Text(e.mountpoint), Text(e.address)); };

    int connected = ConnectToCaster(*entry, 1);
    while (connected != 1 && !Stopping()) {
        int next = -1;
        // m_currentCaster stays the origin of the cycle while index moves on, which is how the
        // search knows when all entries have had their turn.
        G2InternetNTRIPClient* candidate = FindNextNTRIPClient(m_currentCaster, index, next);
        if (!candidate)
            break;
        entry = candidate;
        index = next;
        connected = ConnectToCaster(*entry);
    }
    // Tested before the result, so that a stop during connecting is not reported as a failure.
    if (Stopping())
        return 1;
    if (connected != 1) {
        // A start in the foreground has shown its error while the surveyor waited; a background
        // one has stayed quiet until now, so it gives its reason here.
        if (m_background) {
            const auto p = where(*preferred);
            CString text;
            text.Format(CString(CLoadStr(15608)), (LPCTSTR)p.first, (LPCTSTR)p.second);
            Message(15606, 15608, text);
        }
        return 0;
    }
    m_lastCaster.store(index);
    if (entry != preferred) {
        const auto p = where(*preferred), c = where(*entry);
        CString text;
        text.Format(CString(CLoadStr(15607)), (LPCTSTR)p.first, (LPCTSTR)p.second, (LPCTSTR)c.first,
                    (LPCTSTR)c.second);
        Message(15606, 15607, text);
    }

    // Only correction bytes count as the caster's data: a header, or the
    // blank line after it, is no sign of life of the stream.
    bool dataSince = false;
    bool everData = false;
    bool toldSilent = false;
    // Called after each Deliver with the correction bytes it passed on. The first bytes after a
    // reported silence also tell the surveyor that the stream is back.
    auto noted = [&](size_t delivered) {
        if (delivered == 0)
            return;
        NoteData();
        dataSince = everData = true;
        if (toldSilent) {
            toldSilent = false;
            const auto c = where(*entry);
            CString text;
            text.Format(CString(CLoadStr(15629)), (LPCTSTR)c.first, (LPCTSTR)c.second);
            Message(15612, 15629, text);
        }
    };
    bool first = true;
    DWORD lastGga = 0;
    char buffer[kReceiveSize];
    for (;;) {
        // Worked out anew on each pass, since entry may have changed to a caster with another data
        // interval.
        const DWORD timeout = Widened(entry->dataInterval, m_dataGrace);
        bool failed = false;
        if (!m_early.empty()) {
            const std::string early = std::move(m_early);
            // A moved-from string has no guaranteed content, so it is cleared; otherwise the same
            // bytes could be delivered again on the next pass.
            m_early.clear();
            size_t delivered = 0;
            failed = !Deliver(early.data(), early.size(), &delivered);
            noted(delivered);
        }
        // The first pass on a connection sends a position at once, because a caster that needs one
        // sends nothing before it. When no position was available lastGga stays as it was, so the
        // upload is tried again on the next pass.
        if (!failed && entry->sendGGA == 1 && (first || Host().TickCount() - lastGga >= kGgaIntervalMs)) {
            const int sent = UploadGGA(timeout);
            if (sent < 0)
                failed = true;
            else if (sent == 1)
                lastGga = Host().TickCount();
        }
        first = false;
        if (!failed) {
            const int ready = WaitSocket(0, timeout);
            if (ready < 0)
                return 1;
            // A time-out is given the same -1 as a failed receive, so silence, a close and an
            // error all take the path below.
            const ssize_t n = ready == 1 ? ::recv(m_socket.load(), buffer, sizeof buffer, 0) : -1;
            if (n > 0) {
                size_t delivered = 0;
                const bool more = Deliver(buffer, static_cast<size_t>(n), &delivered);
                noted(delivered);
                // False after the last chunk or a framing error; then the connection is given up
                // although bytes did arrive.
                if (more)
                    continue;
            }
            failed = true;
        }
        if (Stopping())
            return 1;
        // The caster went quiet or closed. One that never sent corrections
        // since the start ends it, told as a start that got none.
        if (!everData) {
            if (!m_background)
                WaitError(15627);
            return 0;
        }
        // A stream that stopped mid-way (closed, or silent past its
        // time-out with the socket open) is told as it is asked again.
        if (dataSince && !toldSilent) {
            toldSilent = true;
            const auto c = where(*entry);
            const DWORD quiet = Host().TickCount() - m_lastDataTick.load();
            CString text;
            text.Format(CString(CLoadStr(kStreamStopped)), (LPCTSTR)c.first, (LPCTSTR)c.second,
                        static_cast<int>(quiet / 1000));
            Message(15612, kStreamStopped, text);
        }
        // Answering, but sending nothing: asked again after a pause, and the
        // surveyor told once it has been so for a while; stopping the
        // corrections ends the asking.
        if (!dataSince) {
            if (!toldSilent && Host().TickCount() - m_lastDataTick.load() >= kSilentCasterMs) {
                toldSilent = true;
                const auto c = where(*entry);
                CString text;
                text.Format(CString(CLoadStr(15628)), (LPCTSTR)c.first, (LPCTSTR)c.second);
                Message(15606, 15628, text);
            }
            if (!Pause(m_retryPause))
                return 1;
        }
        // Starts a new connection's account: dataSince tells whether this connection, and not the
        // session, has brought corrections.
        dataSince = false;
        first = true;
        if (ConnectToCaster(*entry) == 1) {
            ++m_reconnects;
            continue;
        }
        int connectedIndex = -1;
        // Starts after the entry in use and ends before m_currentCaster. With three entries,
        // origin 0 and entry 1 lost, just 2 is tried here; 0 gets its turn in AwaitCasterBack.
        for (int tried = index; !Stopping();) {
            int next = -1;
            G2InternetNTRIPClient* candidate = FindNextNTRIPClient(m_currentCaster, tried, next);
            if (!candidate)
                break;
            tried = next;
            if (ConnectToCaster(*candidate) == 1) {
                entry = candidate;
                connectedIndex = next;
                break;
            }
        }
        if (Stopping())
            return 1;
        bool wasAway = false;
        if (connectedIndex < 0) {
            // Told once; the casters are asked again, as long as the
            // corrections run, until one is back.
            Message(15606, 15609, CString(CLoadStr(15609)));
            wasAway = true;
            entry = AwaitCasterBack(connectedIndex);
            if (!entry)
                return 1;
        }
        index = connectedIndex;
        // Published through an atomic, as the caster in use may be asked for from another thread.
        m_lastCaster.store(index);
        ++m_reconnects;
        // A quick return to the original caster is not announced here; noted does that when data
        // flows again. A change of caster or a longer outage is.
        if (index != m_currentCaster || wasAway) {
            const auto c = where(*entry);
            CString text;
            text.Format(CString(CLoadStr(15613)), (LPCTSTR)c.first, (LPCTSTR)c.second);
            Message(15612, 15613, text);
            // Where they come from now is told: the stop needs no word of
            // its end when they do.
            toldSilent = false;
        }
    }
}

// Repeats full rounds over the enabled casters, each after a pause of at least kCasterBackPauseMs,
// until one accepts or a stop comes. Null therefore means stopped, or in other words that no
// caster is connected; index is then -1.
G2InternetNTRIPClient* G2Internet::AwaitCasterBack(int& index)
{
    index = -1;
    while (Pause(std::max<DWORD>(m_retryPause, kCasterBackPauseMs))) {
        int first = -1;
        G2InternetNTRIPClient* candidate = FindEnabledNTRIPClient(m_currentCaster, first);
        for (int tried = first; candidate && !Stopping();) {
            if (ConnectToCaster(*candidate) == 1) {
                index = tried;
                return candidate;
            }
            int next = -1;
            // Each round uses its own first entry as the origin, so it ends with null when all
            // enabled entries have been asked once, and the outer loop pauses again.
            candidate = FindNextNTRIPClient(first, tried, next);
            tried = next;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Network client.

int G2Internet::RunNetworkClient()
{
    const DWORD timeout = m_dataGrace;
    if (!m_network.user.empty() || !m_network.password.empty()) {
        char login[kBufferSize];
        if (!BuildNetworkLogin(m_network.user.c_str(), m_network.password.c_str(), login))
            return 0;
        // Sent twice: servers that miss the first line while they accept
        // still get the second.
        if (!SendAll(login, std::strlen(login), timeout))
            return 0;
        if (!Pause(1000))
            return 1;
        if (!SendAll(login, std::strlen(login), timeout))
            return 0;
    }
    DWORD lastGga = 0;
    bool first = true;
    // -1 a send failed, 1 a sentence went out.
    auto upload = [&] {
        const int sent = UploadGGA(timeout);
        if (sent == 1) {
            lastGga = Host().TickCount();
            first = false;
        }
        return sent;
    };
    if (m_network.sendGGA == 1) {
        const int sent = upload();
        if (sent < 0)
            return 0;
        if (sent == 1 && !Pause(2000))
            return 1;
    }
    // Set before anything was received, so StartCorrections succeeds as soon as the login and
    // first position are through. GetDataAge still answers -1 until NoteData runs.
    m_data->Set();
    char buffer[kReceiveSize];
    for (;;) {
        const int ready = WaitSocket(0, timeout);
        if (ready < 0)
            return 1;
        if (ready == 0)
            return 0;
        const ssize_t n = ::recv(m_socket.load(), buffer, sizeof buffer, 0);
        // A zero-length receive is the server closing: nothing more comes.
        if (n <= 0)
            return 0;
        Forward(buffer, static_cast<size_t>(n));
        // The age of corrections shown for any running client is the age of
        // what this one last passed on.
        NoteData();
        // first stays true until a sentence has really gone out. If the receiver had no position
        // at the start, one is sent with the first received block that finds it ready.
        if (m_network.sendGGA == 1 && (first || Host().TickCount() - lastGga >= kGgaIntervalMs) && upload() < 0)
            return 0;
    }
}

// ---------------------------------------------------------------------------
// NTRIP server.

int G2Internet::ReadServerReply(std::string& reply)
{
    const DWORD timeout = m_grace;
    char buffer[kReceiveSize];
    // Reads up to the first line end or kReceiveSize bytes. The room left is passed to recv, so
    // the reply cannot grow beyond that. A time-out or close with part of a line in hand still
    // returns 1, and the caller judges the text.
    while (reply.find('\n') == std::string::npos && reply.size() < kReceiveSize) {
        if (WaitSocket(0, timeout) != 1)
            break;
        const ssize_t n = ::recv(m_socket.load(), buffer, kReceiveSize - reply.size(), 0);
        if (n <= 0)
            break;
        reply.append(buffer, static_cast<size_t>(n));
    }
    return reply.empty() ? 0 : 1;
}

int G2Internet::ServerLogin()
{
    char request[kBufferSize];
    if (!BuildServerRequest(1, m_server.mountpoint.c_str(), m_server.password.c_str(), request))
        return 0;
    if (!SendAll(request, std::strlen(request), m_grace))
        return 0;
    std::string reply;
    if (!ReadServerReply(reply))
        return 0;
    // Both accepted forms must stand at the very start and include the line end; anything else is
    // taken as a refusal.
    if (reply.rfind("OK\r\n", 0) == 0 || reply.rfind("ICY 200 OK\r\n", 0) == 0)
        return 1;
    // The reason shown is the first line without unprintable bytes or the marker: "ERROR - Bad
    // Password" becomes "Bad Password".
    std::string text = reply.substr(0, reply.find_first_of("\r\n"));
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return !Printable(static_cast<unsigned char>(c)); }),
               text.end());
    if (const size_t at = text.find("ERROR - "); at != std::string::npos)
        text.erase(at, 8);
    CString message;
    message.Format(CString(CLoadStr(15855)), (LPCTSTR)Text(text));
    Host().SetWaitError(15855, message);
    return 0;
}

int G2Internet::RunServer()
{
    // A copy, so that a new run starts with the full number of retries.
    int retries = m_server.retries;
    // A failed login does not end the server here; the next frame from the port tries it again.
    // The start is reported as successful by a login or by the first frame sent.
    int loggedIn = ServerLogin();
    if (loggedIn)
        m_data->Set();
    char frame[CGPSSerial::kFrameSize + 1];
    for (;;) {
        // The stop handle comes first because the wait reports the lowest signalled index, so a
        // stop wins over pending frames. Without a port event just the stop is waited for.
        HANDLE waits[2] = {m_stopHandle, m_portData};
        const DWORD r = m_portData ? ::WaitForMultipleObjects(2, waits, FALSE, m_serverWarning)
                                   : ::WaitForSingleObject(m_stopHandle, m_serverWarning);
        if (r == WAIT_OBJECT_0 || Stopping()) {
            m_serial->Close();
            return 1;
        }
        // Comes after each m_serverWarning period without data from the port; the connection is
        // kept.
        if (r == WAIT_TIMEOUT) {
            Host().PostMessageBox(0, 0, L"NTRIPServer Warning", L"The instrument has stopped producing corrections.");
            continue;
        }
        if (r != WAIT_OBJECT_0 + 1)
            return 0;
        // The event resets itself and may stand for several frames, so the port is read until it
        // has no more.
        for (;;) {
            int length = 0;
            if (m_serial->ReadFrame(frame, &length) == 0 || length <= 0)
                break;
            if (!loggedIn) {
                loggedIn = ConnectSocket(m_server.address.c_str(), m_server.port) == 1 && ServerLogin() == 1;
                if (!loggedIn) {
                    // With retries at 2, two failures drop the frame in hand and wait for the
                    // next, and the third closes the port and ends the run. A later successful
                    // login does not restore the count.
                    if (retries-- > 0)
                        break;
                    m_serial->Close();
                    return 0;
                }
            }
            if (SendAll(frame, static_cast<size_t>(length), m_grace))
                m_data->Set();
            else
                loggedIn = 0;  // logged in again with the next frame
        }
    }
}

// ---------------------------------------------------------------------------
// Source table.

int G2Internet::GetSourcetable(const char* address, unsigned short port, G2DataNTRIPSourcetable& table)
{
    table.Clear();
    m_mode.store(ModeNTRIPClient);
    if (Connect(address, port, 0) != 1)
        return 0;
    int result = 0;
    char request[kBufferSize];
    if (BuildSourcetableRequest(request) && SendAll(request, std::strlen(request), m_grace)) {
        G2SourcetableReader reader(table);
        bool closed = false;
        char buffer[kReceiveSize];
        while (!closed) {
            // Leaving the loop this way keeps closed false, so a table cut short by silence is
            // refused below even if its end marker was seen.
            if (WaitSocket(0, m_grace) != 1)
                break;
            const ssize_t n = ::recv(m_socket.load(), buffer, sizeof buffer, 0);
            if (n < 0)
                break;
            if (n == 0) {
                closed = true;
                break;
            }
            reader.Take(buffer, static_cast<size_t>(n));
        }
        // The request asks for a closed connection, so the table is complete when both the end
        // marker and the close have been seen.
        result = reader.Finish(closed);
    }
    if (!result)
        table.Clear();
    Stop();
    return result;
}

// Assembles lines across calls, so a record may be split between receives. Lines without "STR;",
// such as the response header, pass through without effect.
void G2SourcetableReader::Take(const char* bytes, std::size_t count)
{
    for (size_t i = 0; bytes && i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c != '\r' && c != '\n') {
            // A line beyond any record's length is dropped whole. Bytes
            // beyond ASCII stay: a mount point named in them is requested
            // by them.
            if ((Printable(c) || c >= 0x80) && m_line.size() < 4096)
                m_line += static_cast<char>(c);
            else if (m_line.size() >= 4096)
                m_line.assign(1, '\x01');
            continue;
        }
        if (m_line.find("ENDSOURCETABLE") != std::string::npos)
            m_end = true;
        if (const size_t at = m_line.find("STR;"); at != std::string::npos && m_line[0] != '\x01') {
            G2DataNTRIPMountpoint mountpoint;
            // A record that names no mount is left out; the rest of the
            // table is still the caster's.
            if (G2Internet::ParseSourcetableRecord(m_line.c_str() + at, mountpoint))
                m_table.AddMountpoint(mountpoint);
            else
                ++m_skipped;
        }
        m_line.clear();
    }
}

int G2SourcetableReader::Finish(bool closed)
{
    // The marker may be the last bytes sent, with no line end to make Take look at it.
    if (m_line.find("ENDSOURCETABLE") != std::string::npos)
        m_end = true;
    return closed && m_end ? 1 : 0;
}

// Fields count from 0: in "STR;ABC;;x" field 1 is "ABC". Field 2 is empty and returns 0 just as a
// missing one does. On 0 out is not touched, so a caller's default stays.
int G2Internet::GetField(const char* text, char delimiter, int n, std::string& out)
{
    if (!text || n < 0)
        return 0;
    const char* p = text;
    for (int k = 0; k < n; ++k) {
        p = std::strchr(p, delimiter);
        if (!p || delimiter == 0)
            return 0;
        ++p;
    }
    const char* end = std::strchr(p, delimiter);
    const size_t length = end && delimiter != 0 ? static_cast<size_t>(end - p) : std::strlen(p);
    if (length == 0)
        return 0;
    out.assign(p, length);
    return 1;
}

int G2Internet::GetIntField(const char* text, char delimiter, int n, int& out)
{
    std::string field;
    if (!GetField(text, delimiter, n, field))
        return 0;
    // Text that is not a number gives 0 and still counts as found.
    out = std::atoi(field.c_str());
    return 1;
}

int G2Internet::GetRealField(const char* text, char delimiter, int n, double& out)
{
    std::string field;
    if (!GetField(text, delimiter, n, field))
        return 0;
    out = std::atof(field.c_str());
    return 1;
}

int G2Internet::ParseSourcetableRecord(const char* line, G2DataNTRIPMountpoint& out)
{
    if (!line)
        return 0;
    // A quoted ";" inside a field (";" between quotes) must not split it.
    std::string text(line, strnlen(line, 4096));
    // Turns a";"b into a,b before the record is split. Each replacement shortens the text, so the
    // loop ends.
    for (size_t at; (at = text.find("\";\"")) != std::string::npos;)
        text.replace(at, 3, ",");
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    const char* record = text.c_str();
    auto setText = [record](int n, CString& field) {
        std::string value;
        if (GetField(record, ';', n, value))
            field = Text(value);
    };
    setText(1, out.mountpoint);
    // The undecoded bytes are kept beside the decoded name, because a request has to repeat the
    // caster's own bytes.
    GetField(record, ';', 1, out.mountpointBytes);
    setText(2, out.identifier);
    setText(3, out.format);
    setText(4, out.formatDetails);
    GetIntField(record, ';', 5, out.carrier);
    setText(6, out.navSystem);
    setText(7, out.network);
    setText(8, out.country);
    GetRealField(record, ';', 9, out.latitude);
    GetRealField(record, ';', 10, out.longitude);
    // When the field is missing or empty, the mount point is taken to want a position, since a
    // caster that needs one would otherwise stay silent.
    if (!GetIntField(record, ';', 11, out.nmea))
        out.nmea = 1;
    GetIntField(record, ';', 12, out.solution);
    setText(13, out.generator);
    setText(14, out.compression);
    setText(15, out.authentication);
    setText(16, out.fee);
    setText(17, out.bitrate);
    setText(18, out.misc);
    // Solution 1 is a network solution, which is computed for the rover's position, so a position
    // is needed whatever the nmea field says.
    if (out.solution == 1)
        out.nmea = 1;
    // A mount named in a record that reaches its format field is a mount the
    // surveyor can choose, also when the caster left the format empty (it is
    // listed without one); a record cut before that field is not one.
    std::string field;
    // Three separators mean that the format field has begun: "STR;MNT;id;" is accepted with an
    // empty format, and "STR;MNT;id" is not.
    const bool reachesFormat = std::count(text.begin(), text.end(), ';') >= 3;
    return GetField(record, ';', 1, field) && reachesFormat ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Requests.

int G2Internet::BuildSourcetableRequest(char* out)
{
    if (!out)
        return 0;
    return Put(out, "%s", "GET / HTTP/1.0\r\nUser-Agent: NTRIP Norvane\r\nAccept: */*\r\nConnection: close\r\n\r\n");
}

// For authorization 2 the realm, nonce and qop come from members that ReadChallenge filled, so an
// unauthorised request must have gone before. The other values of authorization use nothing but
// the arguments. Returns 0 when a text is missing or does not fit.
int G2Internet::BuildClientRequest(int authorization, const char* mountpoint, const char* programUser,
                                   const char* programPassword, char* out) const
{
    if (!mountpoint || !programUser || !programPassword || !out)
        return 0;
    out[0] = 0;
    const std::string userText = WireText(programUser);
    const std::string passwordText = WireText(programPassword);
    const char* user = userText.c_str();
    const char* password = passwordText.c_str();
    char line[kBufferSize] = {};
    if (authorization == 1) {
        char pair[kBufferSize];
        if (!Put(pair, "%s:%s", user, password))
            return 0;
        std::string encoded;
        G2Base::Base64Encode(pair, encoded);
        if (!Put(line, "Authorization: Basic %s\r\n", encoded.c_str()))
            return 0;
    } else if (authorization == 2) {
        char uri[kBufferSize], ha1[33], response[33];
        if (!Put(uri, "/%s", mountpoint))
            return 0;
        static const unsigned char kEntity[32] = {};
        // HA1 has to be ready before the response, which hashes it. The nonce count stays at 1
        // because ConnectToCaster fetches a new challenge for each digest request.
        DigestCalcHA1(m_algorithm, user, m_realm, password, m_nonce, kClientNonce, ha1);
        DigestCalcResponse(ha1, m_nonce, "00000001", kClientNonce, m_qop, "GET", uri, kEntity, response);
        char opaque[kChallengeSize + 16] = {};
        // opaque is returned to the caster as received, and left out when the challenge had none.
        if (m_opaque[0])
            std::snprintf(opaque, sizeof opaque, ", opaque=\"%s\"", m_opaque);
        if (!Put(line,
                 "Authorization: Digest username=\"%s\", realm=\"%s\", nonce=\"%s\", uri=\"%s\", qop=%s, nc=%s, "
                 "cnonce=\"%s\", response=\"%s\"%s\r\n",
                 user, m_realm, m_nonce, uri, m_qop, "00000001", kClientNonce, response, opaque))
            return 0;
    }
    // line carries its own line end, so an empty one adds nothing and leaves no blank line that
    // would end the header early.
    return Put(out, "GET /%s HTTP/1.0\r\nUser-Agent: NTRIP Norvane\r\n%sAccept: */*\r\nConnection: close\r\n\r\n",
               mountpoint, line);
}

int G2Internet::BuildServerRequest(int kind, const char* mountpoint, const char* programPassword, char* out)
{
    if (!mountpoint || !programPassword || !out)
        return 0;
    out[0] = 0;
    const std::string passwordText = WireText(programPassword);
    const char* password = passwordText.c_str();
    // Kind 1 is the form ServerLogin sends, with the password in the request line. Kind 2 is an
    // HTTP POST with Basic authorisation in which the mount point stands as the user name. Any
    // other kind returns 0 with out empty.
    if (kind == 1)
        return Put(out, "SOURCE %s /%s\r\nSource-Agent: NTRIP Norvane\r\n\r\n", password, mountpoint);
    if (kind != 2)
        return 0;
    char pair[kBufferSize];
    if (!Put(pair, "%s:%s", mountpoint, password))
        return 0;
    std::string encoded;
    G2Base::Base64Encode(pair, encoded);
    return Put(out,
               "POST /%s HTTP/1.0\r\nUser-Agent: NTRIP Norvane\r\nAuthorization: Basic %s\r\nConnection: close\r\n\r\n",
               mountpoint, encoded.c_str());
}

int G2Internet::BuildNetworkLogin(const char* programUser, const char* programPassword, char* out)
{
    if (!programUser || !programPassword || !out)
        return 0;
    const std::string userText = WireText(programUser);
    const std::string passwordText = WireText(programPassword);
    const char* user = userText.c_str();
    const char* password = passwordText.c_str();
    // Room for the checksum and the line end.
    if (std::strlen(user) + std::strlen(password) + 16 > kBufferSize) {
        out[0] = 0;
        return 0;
    }
    if (!Put(out, "$GPUID,%s,%s", user, password))
        return 0;
    AddNmeaChecksum(out, kBufferSize);
    return 1;
}

int G2Internet::BuildFixedSourceRequest(const char* mountpoint, char* out)
{
    if (!mountpoint || !out)
        return 0;
    return Put(out, "SOURCE 7hmp4rtv /%s\r\nSource-Agent: NTRIP Norvane\r\n\r\n", mountpoint);
}

int G2Internet::BuildFixedBasicRequest(const char* mountpoint, char* out)
{
    if (!mountpoint || !out)
        return 0;
    std::string encoded;
    G2Base::Base64Encode("Login:Phrasex", encoded);
    return Put(out,
               "GET /%s HTTP/1.0\r\nUser-Agent: NTRIP Norvane\r\nAccept: */*\r\nConnection: close\r\n"
               "Authorization: Basic %s\r\n\r\n",
               mountpoint, encoded.c_str());
}

void G2Internet::AddNmeaChecksum(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    const size_t n = strnlen(buffer, size);
    // "*hh\r\n" is 5 characters and the terminator 1, hence the 6. Without that room the text
    // stays as it is.
    if (n == 0 || n + 6 > size)
        return;
    unsigned char sum = 0;
    // The sum is the exclusive or of the characters after the "$", which is why it starts at 1:
    // "$AB" gives 0x41 ^ 0x42 = 0x03 and becomes "$AB*03\r\n".
    for (size_t i = 1; i < n; ++i)
        sum ^= static_cast<unsigned char>(buffer[i]);
    std::snprintf(buffer + n, size - n, "*%02X\r\n", sum);
}

// Uses the controller's clock as the time of the position; UploadGGA calls the other overload with
// the epoch's own time.
void G2Internet::BuildGGA(double latitude, double longitude, double height, int solutionType, int satellites,
                          double hdop, double age, const CString& station, char* out)
{
    BuildGGA(latitude, longitude, height, solutionType, satellites, hdop, age, station, out, std::time(nullptr));
}

void G2Internet::BuildGGA(double latitude, double longitude, double height, int solutionType, int satellites,
                          double hdop, double age, const CString& station, char* out, std::time_t utc)
{
    if (!out)
        return;
    // Solution types not listed below are sent as quality 1, a plain satellite fix. Types 32, 2048
    // and 32768 become 2, 5 and 4, in GGA terms differential, float and fixed.
    int quality = 1;
    switch (solutionType) {
    case 2:
        quality = 0;
        break;
    case 32:
        quality = 2;
        break;
    case 2048:
        quality = 5;
        break;
    case 32768:
        quality = 4;
        break;
    default:
        break;
    }
    // NMEA time is UTC; a caster that models the rover's position by time
    // would be misled by the controller's local zone.
    std::tm time{};
    // The reentrant form, because this runs on the worker thread and gmtime shares one static
    // result.
    gmtime_r(&utc, &time);

    // Writes degrees and decimal minutes run together, followed by the hemisphere: a latitude of
    // 48.5 becomes "4830.00000000,N". Longitude takes three digits for the degrees. The zero
    // padding matters, since a reader splits the number by position.
    auto part = [](double degrees, const char* format, char positive, char negative, char* into, size_t size) {
        double sign = 1.0, whole = 0.0, minutes = 0.0;
        const double bounded = std::isfinite(degrees) ? std::clamp(degrees, -360.0, 360.0) : 0.0;
        CSurveyUtility::SplitDms(bounded, 8, &sign, &whole, &minutes, nullptr);
        std::snprintf(into, size, format, whole, minutes, bounded < 0.0 ? negative : positive);
    };
    char lat[64], lon[64], agePart[64];
    part(latitude, "%02.0f%011.8f,%c", 'N', 'S', lat, sizeof lat);
    part(longitude, "%03.0f%011.8f,%c", 'E', 'W', lon, sizeof lon);
    // An age of -1 means that no corrections are in use. Then a lone comma leaves both fields
    // empty but in place; an age of 1.5 from station 12 gives "1.5,0012".
    if (age != -1.0 && !station.IsEmpty()) {
        const double id = CSurveyUtility::ParseNumber(station);
        std::snprintf(agePart, sizeof agePart, "%.1f,%04d", std::isfinite(age) ? std::clamp(age, -1e6, 1e6) : 0.0,
                      std::fabs(id) < 1e9 ? static_cast<int>(id) : 0);
    } else {
        std::snprintf(agePart, sizeof agePart, ",");
    }
    // The receiver's own count and dilution, which a network caster weighs
    // its solution by; what the epoch did not send stays empty.
    char used[16] = "", dilution[32] = "";
    if (satellites > 0 && satellites < 1000)
        std::snprintf(used, sizeof used, "%02d", satellites);
    if (std::isfinite(hdop) && hdop > 0.0 && hdop < 1000.0)
        std::snprintf(dilution, sizeof dilution, "%.2f", hdop);
    // Limits the printed length as well as the value, so the sentence cannot be blown up by a wild
    // number.
    const double h = std::isfinite(height) ? std::clamp(height, -1e7, 1e7) : 0.0;
    std::snprintf(out, kBufferSize, "$GPGGA,%02d%02d%02d.00,%s,%s,%d,%s,%s,%.3f,M,0.000,M,%s", time.tm_hour,
                  time.tm_min, time.tm_sec, lat, lon, quality, used, dilution, h, agePart);
    AddNmeaChecksum(out, kBufferSize);
}

// ---------------------------------------------------------------------------
// Digest authorisation (RFC 2617).

int G2Internet::GetDigestParameter(const char* challenge, const char* name, char* out, size_t size)
{
    if (!challenge || !name || !out || size == 0)
        return 0;
    const std::string text(challenge, strnlen(challenge, 8192));
    const std::string wanted = Lower(name);
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(',', start);
        const std::string token = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The first "=" separates name and value, so the "=" signs that end a Base64 nonce stay
        // part of it.
        const size_t eq = token.find('=');
        if (eq != std::string::npos) {
            std::string key = token.substr(0, eq);
            key.erase(std::remove_if(key.begin(), key.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                      key.end());
            std::string value = token.substr(eq + 1);
            value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
            const size_t first = value.find_first_not_of(" \t");
            const size_t last = value.find_last_not_of(" \t");
            value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
            if (!key.empty() && !value.empty() && Lower(key) == wanted) {
                if (value.size() >= size)
                    return 0;  // refused: a value beyond its room is not cut
                std::memcpy(out, value.c_str(), value.size() + 1);
                return 1;
            }
        }
        if (end == std::string::npos)
            return 0;
        start = end + 1;
    }
}

int G2Internet::ReadChallenge(const char* challenge)
{
    // Each parameter is read into its member before the results are combined, so one that is
    // missing does not keep the later ones from being stored.
    const int realm = GetDigestParameter(challenge, "realm", m_realm, kChallengeSize);
    const int qop = GetDigestParameter(challenge, "qop", m_qop, kChallengeSize);
    const int nonce = GetDigestParameter(challenge, "nonce", m_nonce, kChallengeSize);
    const int algorithm = GetDigestParameter(challenge, "algorithm", m_algorithm, kChallengeSize);
    // opaque is optional. It is cleared when absent, so that one from an earlier challenge is not
    // sent back.
    if (!GetDigestParameter(challenge, "opaque", m_opaque, kChallengeSize))
        m_opaque[0] = 0;
    // qop and algorithm are demanded too; a challenge without them counts as incomplete, and the
    // digest login is not attempted on it.
    return realm && qop && nonce && algorithm ? 1 : 0;
}

// Two characters per byte, high half first: 0xAF becomes "af". Lower case is required, as this
// text is itself hashed again in the response.
void G2Internet::DigestToHex(const unsigned char digest[16], char out[33])
{
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    out[32] = 0;
}

// Hashes user:realm:password. Null texts count as empty.
void G2Internet::DigestCalcHA1(const char* algorithm, const char* user, const char* realm, const char* password,
                               const char* nonce, const char* clientNonce, char out[33])
{
    auto text = [](const char* s) { return s ? s : ""; };
    MD5Context md5;
    unsigned char digest[16];
    md5.Update(text(user), std::strlen(text(user)));
    md5.Update(":", 1);
    md5.Update(text(realm), std::strlen(text(realm)));
    md5.Update(":", 1);
    md5.Update(text(password), std::strlen(text(password)));
    md5.Final(digest);
    // The session variant hashes the first digest together with both nonces. It feeds in the 16
    // raw bytes and not their hexadecimal text. Init is needed because Final has ended the first
    // hash.
    if (Lower(text(algorithm)) == "md5-sess") {
        md5.Init();
        md5.Update(digest, 16);
        md5.Update(":", 1);
        md5.Update(text(nonce), std::strlen(text(nonce)));
        md5.Update(":", 1);
        md5.Update(text(clientNonce), std::strlen(text(clientNonce)));
        md5.Final(digest);
    }
    DigestToHex(digest, out);
}

// Hashes the method and address into HA2 first, then joins HA1, nonce, count, client nonce, qop
// and HA2 with colons and hashes that. The caster does the same sum, so the texts must equal those
// in the request header character for character.
void G2Internet::DigestCalcResponse(const char* ha1, const char* nonce, const char* nonceCount,
                                    const char* clientNonce, const char* qop, const char* method,
                                    const char* digestUri, const unsigned char* entityHash, char out[33])
{
    auto text = [](const char* s) { return s ? s : ""; };
    auto add = [](MD5Context& md5, const char* s) { md5.Update(s, std::strlen(s)); };
    MD5Context md5;
    unsigned char digest[16];
    char ha2[33];
    add(md5, text(method));
    add(md5, ":");
    add(md5, text(digestUri));
    if (Lower(text(qop)) == "auth-int" && entityHash) {
        add(md5, ":");
        md5.Update(entityHash, 32);
    }
    md5.Final(digest);
    DigestToHex(digest, ha2);

    md5.Init();
    // Takes at most the 32 digits of HA1.
    md5.Update(text(ha1), strnlen(text(ha1), 32));
    add(md5, ":");
    add(md5, text(nonce));
    add(md5, ":");
    // Without a qop the older form HA1:nonce:HA2 is used, so the count and client nonce must stay
    // out too.
    if (*text(qop)) {
        add(md5, text(nonceCount));
        add(md5, ":");
        add(md5, text(clientNonce));
        add(md5, ":");
        add(md5, text(qop));
        add(md5, ":");
    }
    md5.Update(ha2, 32);
    md5.Final(digest);
    DigestToHex(digest, out);
}

// The device link's connections (serial port, TCP socket, auxiliary socket),
// its reader threads and the hand-over of frames to the owner.
#include "app/totalstation/GPSSerial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "app/totalstation/LinkEnvironment.h"
#include "core/msgbox.h"
#include "core/sync.h"
#include "framework/CWnd.h"
#include "framework/winuser.h"
#include "os/serial.h"
#include "bluetooth/bluetooth.h"
#include "os/winsock.h"
#include "ui/CLoadStr.h"

namespace {

constexpr int kReadChunk = 1999;   // bytes per serial read
constexpr int kSocketChunk = 512;  // bytes per socket receive
// The frame being built: a full frame, the zero byte some modes keep after
// it, and slack.
constexpr int kBuildSize = CGPSSerial::kFrameSize + 16;
constexpr int kBeeps = 15;
constexpr ULONGLONG kBeepSpacingMs = 200;
constexpr DWORD kSettleMs = 500;
constexpr DWORD kSlowSettleMs = 3000;  // one handheld family's ports at 1200 baud or less
constexpr UINT kTextTraceOn = 27087;
constexpr int kRadioCapConnection = 8;
constexpr int kProbeAttempts = 3;
constexpr char kDead[] = "COM_DEAD";
// How often a lost port's device or a lost socket's peer is looked for
// again, milliseconds.
constexpr ULONGLONG kReopenMs = 1000;
// The longest one attempt to reach a lost socket's peer lasts, milliseconds.
constexpr int kPeerConnectMs = 5000;
constexpr char kOverrun[] = "COM_OVERRUN_MESSAGE";

void Notify(int fd)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

void Drain(int fd)
{
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd, &value, sizeof value);
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Bytes to send: length, or with 0 the text up to its zero byte.
size_t WriteLength(const char* bytes, int length)
{
    return length > 0 ? static_cast<size_t>(length) : std::strlen(bytes);
}

UINT FrameMessage()
{
    static const UINT message = ::RegisterWindowMessage(L"CGPSSerial_Message");
    return message;
}

// host (dotted IPv4) and port as a socket address; false when either is
// not one.
bool SocketAddress(const CString& host, int port, sockaddr_in& address)
{
    if (port <= 0 || port > 65535)
        return false;
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    return ::inet_pton(AF_INET, host.ToAnsi().c_str(), &address.sin_addr) == 1;
}

// A connected TCP socket to host:port, or -1.
int ConnectSocket(const CString& host, int port)
{
    sockaddr_in address{};
    if (!SocketAddress(host, port, address))
        return -1;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// ConnectSocket for a reader looking for its peer again: the attempt ends
// after timeoutMs or as soon as stopFd is signalled, so closing the link
// never waits on a host that does not answer. A connected blocking socket,
// or -1.
int ConnectSocketUnlessStopped(const CString& host, int port, int stopFd, int timeoutMs)
{
    sockaddr_in address{};
    if (!SocketAddress(host, port, address))
        return -1;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return -1;
    auto fail = [s] {
        ::close(s);
        return -1;
    };
    // The system's own connect (not the time-out wrapper): it returns at once
    // and the wait below watches the stop event too.
    if ((::connect)(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS)
            return fail();
        pollfd fds[2] = {{s, POLLOUT, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) <= 0 || (fds[1].revents & POLLIN) || !(fds[0].revents & POLLOUT))
            return fail();
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return fail();
    }
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail();
    return s;
}

}  // namespace

struct CGPSSerial::FrameQueue {
    std::mutex mutex;
    char frames[kMaxQueuedFrames][kFrameSize + 1];
    int lengths[kMaxQueuedFrames] = {};
    int head = 0, count = 0;
    bool ownerStalled = false;  // the owner let a frame wait past the acknowledgement time
};

CGPSSerial::CGPSSerial() : m_queue(new FrameQueue) {}

CGPSSerial::~CGPSSerial()
{
    Close();
    CloseAuxSocket();
    if (m_traceMutexHandle)
        ::CloseHandle(m_traceMutexHandle);
    delete m_queue;
}

void CGPSSerial::ResetQueue()
{
    std::lock_guard<std::mutex> queueLock(m_queue->mutex);
    m_queue->head = m_queue->count = 0;
    m_queue->ownerStalled = false;
}

CLinkEnvironment& CGPSSerial::Env() const
{
    return m_environment ? *m_environment : CLinkEnvironment::System();
}

void CGPSSerial::SetEnvironment(CLinkEnvironment* environment)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_thread.joinable())
        m_environment = environment;
}

void CGPSSerial::SetOwnerWindow(CWnd* window) { m_ownerWindow.store(window ? window->m_hWnd : nullptr); }

void CGPSSerial::SetPostWriteDelay(double seconds, int on)
{
    m_postWriteDelay.store(seconds);
    m_postWriteDelayOn.store(on);
}

int CGPSSerial::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_port || (m_socket >= 0 && !m_socketBroken) ? 1 : 0;
}

int CGPSSerial::IsAwaitingDevice() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_thread.joinable() && !m_stopping.load() && !m_port && m_socket < 0 && !m_replayFile ? 1 : 0;
}

int CGPSSerial::CanReachDevice() const
{
    bool socketReader = false, bluetooth = false;
    CString host;
    int port = 0, number = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        socketReader = m_socketReader;
        bluetooth = m_bluetooth;
        host = m_peerHost;
        port = m_peerPort;
        number = m_portNumber;
    }
    if (!socketReader) {
        const std::string path = kv::os::com_device(number);
        return !path.empty() && ::access(path.c_str(), F_OK) == 0 ? 1 : 0;
    }
    if (bluetooth)
        return 1;
    const int s = ConnectSocketUnlessStopped(host, port, -1, kPeerConnectMs);
    if (s < 0)
        return 0;
    ::close(s);
    return 1;
}

bool CGPSSerial::Stopping() const { return m_stopping.load(); }

void CGPSSerial::SetWakeQuery(const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_wakeQuery = bytes;
}

std::string CGPSSerial::GetWakeQuery() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_wakeQuery;
}

std::string CGPSSerial::GetDevicePath() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_heldDevice;
}

void CGPSSerial::SetKeptDevice(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_keptDevice = path;
}

int CGPSSerial::GetPortNumber() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_portNumber;
}

bool CGPSSerial::HoldDevice(int port, const std::string& kept)
{
    // The device is named once, when the link opens: numbering by the
    // devices present would give this port another adapter once its own is
    // pulled, and the link would take that one up as its instrument.
    const std::string device = kv::os::com_device(port);
    if (device.empty())
        return false;
    // The numbers moved between finding the kept device's port and now.
    if (!kept.empty() && !kv::os::same_com_device(device, kept))
        return false;
    kv::os::hold_com_device(port, device);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_heldPort = port;
    m_heldDevice = device;
    return true;
}

void CGPSSerial::ReleaseDevice()
{
    int port = 0;
    std::string device;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        port = std::exchange(m_heldPort, 0);
        device = std::exchange(m_heldDevice, std::string());
    }
    if (!device.empty())
        kv::os::release_com_device(port, device);
}

void CGPSSerial::ExpectInstrument(const std::vector<std::string>& identifying)
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_identifying = identifying;
    }
    m_heard.store(false);
    m_foreign.store(kNotForeign);
    m_guarded.store(true);
}

void CGPSSerial::TakeAsInstrument()
{
    m_heard.store(true);
    m_foreign.store(kNotForeign);
}

int CGPSSerial::IsUnheard() const { return m_guarded.load() && !m_heard.load() ? 1 : 0; }

int CGPSSerial::ClassifyForeign(const char* frame, int length)
{
    if (!frame || length < 9)
        return kNotForeign;
    int n = length;
    while (n > 0 && (frame[n - 1] == '\r' || frame[n - 1] == '\n'))
        --n;
    // "$ttsss,...*hh" (NMEA 0183, 5.3): a talker, a sentence, fields and
    // a checksum that holds; a proprietary "$P..." sentence too.
    if (n < 9 || frame[0] != '$' || frame[n - 3] != '*')
        return kNotForeign;
    for (int i = 1; i < 6; ++i)
        if (!((frame[i] >= 'A' && frame[i] <= 'Z') || (frame[i] >= '0' && frame[i] <= '9')))
            return kNotForeign;
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    const int high = hex(frame[n - 2]), low = hex(frame[n - 1]);
    if (high < 0 || low < 0)
        return kNotForeign;
    unsigned sum = 0;
    for (int i = 1; i < n - 3; ++i) {
        const unsigned char c = static_cast<unsigned char>(frame[i]);
        if (c < 32 || c > 126 || c == '$' || c == '*')
            return kNotForeign;
        sum ^= c;
    }
    return sum == static_cast<unsigned>(high * 16 + low) ? kGnssReceiver : kNotForeign;
}

CString CGPSSerial::DescribePort() const
{
    int port = 0;
    std::string device;
    CString text;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        port = m_heldPort ? m_heldPort : m_portNumber;
        device = m_heldDevice;
        if (m_socket >= 0 && port == 0) {
            text.Format(L"%s:%d", m_peerHost.GetString(), m_peerPort);
            return text;
        }
    }
    text.Format(L"COM%d", port);
    // The device by the last part of its name, as the port list and the
    // message of a device not plugged in show it.
    if (!device.empty())
        text += L" (" + CString::FromUtf8(std::filesystem::path(device).filename().string()) + L")";
    return text;
}

void CGPSSerial::StartAsking()
{
    m_askAt = 0;
    m_answerHeard.store(false);
    // The device back may be another: it is heard anew before anything but
    // the question goes to it.
    m_heard.store(false);
    m_foreign.store(kNotForeign);
    if (GetWakeQuery().empty())
        return;
    m_askAt = Env().Now();
    AskIfDue();
}

void CGPSSerial::AskIfDue()
{
    if (m_askAt != 0 && m_answerHeard.load())
        m_askAt = 0;
    if (m_askAt == 0 || Env().Now() < m_askAt)
        return;
    const std::string query = GetWakeQuery();
    // A device that answered as another stops being asked.
    if (query.empty() || m_foreign.load() != kNotForeign) {
        m_askAt = 0;
        return;
    }
    Write(query.data(), static_cast<int>(query.size()));
    m_askAt = Env().Now() + kAskAgainMs;
}

ULONGLONG CGPSSerial::ReadDeadline() const
{
    const ULONGLONG inactivity = InactivityDeadline();
    return m_askAt != 0 && !m_answerHeard.load() && m_askAt < inactivity ? m_askAt : inactivity;
}

int CGPSSerial::ConfigurePort(int port, int baud, int dataBits, int stopBits, int parity, int keepSettings, bool open)
{
    HANDLE handle = nullptr;
    if (open) {
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            if (m_replayFile || m_port)
                return kCannotOpen;
        }
        CString name;
        name.Format(L"COM%d:", port);
        handle = ::CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE || !handle)
            return kCannotOpen;
    } else {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        handle = m_port;
        if (!handle)
            return kCannotConfigure;
    }
    auto fail = [&] {
        if (open)
            ::CloseHandle(handle);
        return kCannotConfigure;
    };

    CLinkEnvironment& env = Env();
    const DWORD settle = kSettleMs + (env.HandheldType() == 1 && baud <= 1200 ? kSlowSettleMs : 0);
    env.Pause(settle);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(handle, &dcb))
        return fail();
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.ByteSize = static_cast<BYTE>(dataBits);
    dcb.Parity = static_cast<BYTE>(parity);
    dcb.StopBits = stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    if (!keepSettings) {
        dcb.fBinary = 1;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        dcb.fOutxCtsFlow = 0;
        dcb.fOutxDsrFlow = 0;
        dcb.fDsrSensitivity = 0;
        dcb.fTXContinueOnXoff = 1;
        dcb.fOutX = 0;
        dcb.fInX = 0;
        dcb.fNull = 0;
        dcb.fAbortOnError = 0;
    }
    if (!::SetCommState(handle, &dcb))
        return fail();
    if (!keepSettings) {
        if (!::PurgeComm(handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR) ||
            !::SetCommMask(handle, EV_RXCHAR))
            return fail();
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = m_readIntervalTimeout;
        if (!::SetCommTimeouts(handle, &timeouts))
            return fail();
    }
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (open) {
            m_port = handle;
            m_portFd = kv::os::com_descriptor(handle);
        }
        m_portNumber = port;
        m_baud = baud;
        m_dataBits = dataBits;
        m_stopBits = stopBits;
        m_parity = parity;
        m_keepSettings = keepSettings;
    }
    env.Pause(settle);
    return kOpened;
}

int CGPSSerial::Open(int port, int baud, int dataBits, int stopBits, int parity, int keepSettings, int messageParam,
                     int radioConnection)
{
    bool socketOpen = false;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // One reader per link: a second Open needs a Close first.
        if (m_thread.joinable() || m_replayFile)
            return kCannotOpen;
        socketOpen = m_socket >= 0 && !m_socketBroken;
    }
    if (!socketOpen && radioConnection != kRadioCapConnection) {
        std::string kept;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            kept = m_keptDevice;
        }
        if (!kept.empty()) {
            port = kv::os::com_port_of(kept);
            if (port == 0)
                return kDeviceAbsent;
        }
        if (!HoldDevice(port, kept))
            return kCannotOpen;
        const int result = ConfigurePort(port, baud, dataBits, stopBits, parity, keepSettings, true);
        if (result != kOpened) {
            ReleaseDevice();
            return result;
        }
    }
    if (!m_traceMutexHandle)
        m_traceMutexHandle = ::CreateMutex(nullptr, FALSE, L"MutexForTrace");

    CLinkEnvironment& env = Env();
    if (env.TraceSetting() == 1) {
        const UINT type = env.InstrumentType();
        if (type == 4 || type == 16) {
            env.UpdateWaitText(CString(CLoadStr(kTextTraceOn)));
            StartTrace();
            env.Pause(2000);
        } else {
            StartTrace();
            ::MessageBox(nullptr, CString(CLoadStr(kTextTraceOn)), L"Kestrova", MB_OK);
        }
    }

    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_messageParam = messageParam;
    if (!m_dataReady.load() && !m_ownerWindow.load())
        return kOpened;
    const bool readSocket = m_socket >= 0 && !m_socketBroken;
    if (!readSocket && !m_port)
        return kOpened;  // the radio cap: nothing of ours to read
    ResetQueue();
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_ackFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopFd < 0 || m_ackFd < 0) {
        CloseFd(m_stopFd);
        CloseFd(m_ackFd);
        return kOpened;
    }
    m_stopping = false;
    // Set here, not in the thread, so silence is counted from the open
    // whenever the thread gets to run.
    m_lastData = env.Now();
    m_lastReport = 0;
    m_askAt = 0;
    m_socketReader = readSocket;
    if (readSocket) {
        m_thread = std::thread([this] { SocketReader(); });
    } else {
        m_thread = std::thread([this] { ComReader(); });
    }
    return kOpened;
}

int CGPSSerial::ConnectTcp(int port, const CString& host, int messageParam)
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_port || m_socket >= 0 || m_replayFile || m_thread.joinable())
            return 0;
    }
    const int s = StartedSocket(host, port);
    if (s < 0)
        return 0;
    AdoptSocket(s, false);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_peerHost = host;
        m_peerPort = port;
    }
    if (Open(0, 0, 0, 0, 0, 0, messageParam, 0) == kOpened)
        return 1;
    CloseSocket();
    return 0;
}

int CGPSSerial::StartedSocket(const CString& host, int port)
{
    CLinkEnvironment& env = Env();
    if (!env.SocketsStartup())
        return -1;
    const int s = ConnectSocket(host, port);
    if (s < 0)
        env.SocketsCleanup();
    return s;
}

void CGPSSerial::AdoptSocket(int socket, bool bluetooth)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_socket = socket;
    m_socketBroken = false;
    m_socketsStarted = true;
    m_bluetooth = bluetooth;
}

void CGPSSerial::StopThread()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        thread = std::move(m_thread);
        m_socketReader = false;
        m_stopping = true;
        if (m_stopFd >= 0)
            Notify(m_stopFd);
        // Wakes a send waiting for room.
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
    }
    // The reader waits only in poll on the stop event, so this is prompt.
    if (thread.joinable())
        thread.join();
}

void CGPSSerial::CloseSocket()
{
    // No write may be under way on the descriptor that is closed.
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    bool cleanup = false;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        CloseFd(m_socket);
        m_socketBroken = false;
        m_bluetooth = false;
        cleanup = m_socketsStarted;
        m_socketsStarted = false;
    }
    if (cleanup)
        Env().SocketsCleanup();
}

int CGPSSerial::Close()
{
    SetTerminators("\r");
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!m_port && m_socket < 0 && !m_replayFile && !m_thread.joinable() && m_stopFd < 0 && m_heldDevice.empty())
            return 1;
    }
    StopThread();
    HANDLE port = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        port = m_port;
        m_port = nullptr;
        m_portFd = -1;
    }
    // Wakes a write waiting on the device.
    if (port)
        ::CloseHandle(port);
    // Closed by the owner, the port is free to name whatever device the
    // surveyor's choice or the order gives it next.
    ReleaseDevice();
    CloseSocket();
    {
        std::lock_guard<std::mutex> writeLock(m_writeMutex);
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_replayFile)
            std::fclose(m_replayFile);
        m_replayFile = nullptr;
        CloseFd(m_stopFd);
        CloseFd(m_ackFd);
    }
    ResetQueue();
    m_guarded.store(false);
    m_heard.store(false);
    m_foreign.store(kNotForeign);
    std::lock_guard<std::mutex> traceLock(m_traceMutex);
    if (m_trace)
        std::fclose(m_trace);
    m_trace = nullptr;
    return 1;
}

int CGPSSerial::Write(const char* bytes, int length)
{
    if (!bytes)
        return 0;
    const size_t count = WriteLength(bytes, length);
    // Nothing but the question of who it is goes to a device not heard as
    // the instrument, and nothing at all to one that answered as another.
    if (m_guarded.load() && !m_heard.load()) {
        bool identifying = m_foreign.load() == kNotForeign;
        if (identifying) {
            const std::string piece(bytes, count);
            std::lock_guard<std::mutex> lock(m_stateMutex);
            identifying = piece == m_wakeQuery ||
                          std::find(m_identifying.begin(), m_identifying.end(), piece) != m_identifying.end();
        }
        if (!identifying) {
            WriteTrace("not sent: the device has not answered as the instrument", -1, 3);
            return 0;
        }
    }
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    HANDLE port = nullptr;
    int socket = -1;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        port = m_port;
        if (m_socket >= 0 && !m_socketBroken)
            socket = m_socket;
    }
    int result = 0;
    if (socket >= 0) {
        const ssize_t sent = ::send(socket, bytes, count, MSG_NOSIGNAL);
        if (sent < 0 || static_cast<size_t>(sent) != count) {
            // The reader still polls the descriptor: it is shut, not closed,
            // and closed by Close once the reader has ended.
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_socketBroken = true;
            ::shutdown(socket, SHUT_RDWR);
        } else {
            WriteTrace(bytes, static_cast<int>(count), 1);
            result = 1;
        }
    } else if (port) {
        if (count == 0)
            return 0;
        DWORD written = 0;
        const BOOL ok = ::WriteFile(port, bytes, static_cast<DWORD>(count), &written, nullptr);
        if (!ok && ::GetLastError() == ERROR_OPERATION_ABORTED) {
            DWORD errors = 0;
            ::ClearCommError(port, &errors, nullptr);
        }
        WriteTrace(bytes, static_cast<int>(count), 1);
        result = ok && written == count ? 1 : 0;
    } else {
        return 0;
    }
    const double delay = m_postWriteDelay.load();
    if (delay > 0.0 && m_postWriteDelayOn.load() == 1)
        Env().Pause(static_cast<DWORD>(delay * 1000.0));
    return result;
}

int CGPSSerial::ReadFrame(char* buffer, int* length)
{
    if (!buffer)
        return 0;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // A reader that waits for its lost device still hands over what it
    // told before.
    if (!m_port && m_socket < 0 && !m_replayFile && !m_thread.joinable())
        return 0;
    int taken = 0;
    bool more = false;
    {
        std::lock_guard<std::mutex> queueLock(m_queue->mutex);
        if (m_queue->count > 0) {
            taken = m_queue->lengths[m_queue->head];
            std::memcpy(buffer, m_queue->frames[m_queue->head], static_cast<size_t>(taken));
            m_queue->head = (m_queue->head + 1) % kMaxQueuedFrames;
            --m_queue->count;
            more = m_queue->count > 0;
        }
    }
    buffer[taken] = 0;
    if (length)
        *length = taken;
    // One signal per frame: the next one is announced once this is taken.
    if (more)
        Signal();
    if (m_ackFd >= 0)
        Notify(m_ackFd);
    return 1;
}

void CGPSSerial::Signal()
{
    if (HWND window = m_ownerWindow.load())
        ::PostMessage(window, FrameMessage(), static_cast<WPARAM>(m_messageParam), 0);
    else if (HANDLE event = m_dataReady.load())
        ::SetEvent(event);
}

bool CGPSSerial::DeliverFrame(const char* frame, int length)
{
    WriteTrace(frame, length, 2);
    if (m_guarded.load() && !m_heard.load() && m_foreign.load() == kNotForeign)
        if (const int kind = ClassifyForeign(frame, length); kind != kNotForeign)
            m_foreign.store(kind);
    FrameQueue& q = *m_queue;
    bool first = false;
    {
        std::lock_guard<std::mutex> queueLock(q.mutex);
        if (q.count == 0)
            q.ownerStalled = false;
        if (q.count >= kMaxQueuedFrames) {
            ++m_droppedFrames;
            return !Stopping();
        }
        const int slot = (q.head + q.count) % kMaxQueuedFrames;
        std::memcpy(q.frames[slot], frame, static_cast<size_t>(length));
        q.frames[slot][length] = 0;
        q.lengths[slot] = length;
        first = ++q.count == 1;
        if (q.ownerStalled)
            return !Stopping();
    }
    if (first)
        Signal();
    if (!m_dataReady.load() && !m_ownerWindow.load())
        return !Stopping();

    CLinkEnvironment& env = Env();
    const ULONGLONG deadline = env.Now() + static_cast<ULONGLONG>(kAcknowledgeSeconds) * 1000u;
    while (true) {
        {
            std::lock_guard<std::mutex> queueLock(q.mutex);
            if (q.count == 0)
                return !Stopping();
        }
        pollfd fds[2] = {{m_ackFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        const int r = env.PollUntil(fds, 2, deadline);
        if (r < 0 || (fds[1].revents & POLLIN))
            return false;
        if (r == 0)
            break;
        if (fds[0].revents & POLLIN)
            Drain(m_ackFd);
    }
    // The owner has not taken the frame: tell the user, then read on. The
    // frame stays queued; further frames queue without waiting until the
    // owner catches up, and beyond the queue they are dropped and counted.
    {
        std::lock_guard<std::mutex> queueLock(q.mutex);
        q.ownerStalled = true;
    }
    const ULONGLONG start = env.Now();
    for (int i = 0; i < kBeeps; ++i) {
        if (i > 0) {
            pollfd stop{m_stopFd, POLLIN, 0};
            if (env.PollUntil(&stop, 1, start + kBeepSpacingMs * static_cast<ULONGLONG>(i)) != 0)
                return false;
        }
        ::MessageBeep(0xFFFFFFFFu);
    }
    return !Stopping();
}

bool CGPSSerial::QueueFrame(char* building, int& length)
{
    bool going = true;
    if (length >= kFrameSize)
        going = DeliverFrame(kOverrun, static_cast<int>(sizeof kOverrun - 1));
    else if (length > 0)
        going = DeliverFrame(building, length);
    if (m_askAt != 0 && m_answerHeard.load())
        m_askAt = 0;
    m_lastData = Env().Now();
    m_lastReport = 0;
    length = 0;
    building[0] = 0;
    m_binaryBlock = false;
    return going;
}

void CGPSSerial::ReadAfresh(char* building, int& length, int& previousMode)
{
    length = 0;
    building[0] = 0;
    m_binaryBlock = false;
    previousMode = m_frameMode.load();
    m_lastData = Env().Now();
    m_lastReport = 0;
}

int CGPSSerial::CheckInactivity()
{
    const ULONGLONG now = Env().Now();
    if (m_inactivityCheck.load() != 1) {
        // Switched on again, the count starts afresh.
        m_lastData = now;
        m_lastReport = 0;
        return 0;
    }
    const ULONGLONG silence = now > m_lastData ? now - m_lastData : 0;
    const ULONGLONG period = static_cast<ULONGLONG>(m_inactivityPeriod.load()) * 1000u;
    if (silence < m_lastReport || silence - m_lastReport < period)
        return 0;
    m_lastReport = silence;
    char text[40];
    const int n = std::snprintf(text, sizeof text, "COM_INACTIVE %d", static_cast<int>(silence / 1000u));
    return DeliverFrame(text, n) ? 1 : -1;
}

ULONGLONG CGPSSerial::InactivityDeadline() const
{
    const ULONGLONG period = static_cast<ULONGLONG>(m_inactivityPeriod.load()) * 1000u;
    // With the check off the reader still looks again each period, so an
    // owner that switches it on is heard.
    if (m_inactivityCheck.load() != 1)
        return Env().Now() + period;
    return m_lastData + m_lastReport + period;
}

bool CGPSSerial::ProcessBytes(const char* bytes, int n, char* building, int& length, int& previousMode)
{
    const int mode = m_frameMode.load();
    if (mode != previousMode) {
        length = 0;
        m_binaryBlock = false;
        previousMode = mode;
    }
    if (mode == 1) {
        std::memcpy(building, bytes, static_cast<size_t>(n));
        length = n;
        if (!QueueFrame(building, length))
            return false;
        const int inactive = CheckInactivity();
        return inactive >= 0;
    }
    for (int i = 0; i < n; ++i) {
        // The bound holds on every byte: a frame that fills the buffer
        // without completing is reported and dropped.
        if (DetectFrame(bytes[i], building, &length) || length >= kFrameSize) {
            if (!QueueFrame(building, length))
                return false;
        }
        const int inactive = CheckInactivity();
        if (inactive < 0)
            return false;
        if (inactive > 0) {
            length = 0;
            m_binaryBlock = false;
        }
    }
    return true;
}

void CGPSSerial::ComReader()
{
    char building[kBuildSize] = {};
    char buffer[kReadChunk];
    int length = 0;
    int previousMode = m_frameMode.load();
    HANDLE port = nullptr;
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        port = m_port;
        fd = m_portFd;
    }
    CLinkEnvironment& env = Env();
    while (!Stopping()) {
        bool dead = fd < 0;
        while (!dead && !Stopping()) {
            const int delay = m_interReadDelay.load();
            if (delay > 0 && m_frameMode.load() == 1) {
                pollfd stop{m_stopFd, POLLIN, 0};
                if (::poll(&stop, 1, delay) > 0)
                    return;
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
            const int r = env.PollUntil(fds, 2, ReadDeadline());
            if (fds[1].revents & POLLIN)
                return;
            if (r < 0) {
                dead = true;
                break;
            }
            if (r == 0) {
                AskIfDue();
                if (CheckInactivity() > 0) {
                    length = 0;
                    m_binaryBlock = false;
                }
                continue;
            }
            DWORD got = 0;
            if (!kv::os::read_available(port, buffer, sizeof buffer, &got)) {
                dead = true;
                break;
            }
            if (got == 0) {
                if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
                    dead = true;
                continue;
            }
            if (!ProcessBytes(buffer, static_cast<int>(got), building, length, previousMode))
                return;
        }
        if (Stopping() || !DeliverFrame(kDead, static_cast<int>(sizeof kDead - 1)))
            return;
        // Told once; the link then waits for its device to come back (a
        // cable plugged in again, a receiver switched on) and goes on
        // reading it with the same settings.
        if (!AwaitDevice(&port, &fd))
            return;
        ReadAfresh(building, length, previousMode);
        StartAsking();
    }
}

bool CGPSSerial::AwaitDevice(HANDLE* port, int* fd)
{
    int number = 0, baud = 0, dataBits = 0, stopBits = 0, parity = 0, keep = 0;
    HANDLE dead = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        dead = m_port;
        m_port = nullptr;
        m_portFd = -1;
        number = m_portNumber;
        baud = m_baud;
        dataBits = m_dataBits;
        stopBits = m_stopBits;
        parity = m_parity;
        keep = m_keepSettings;
    }
    // The port number is free again for the device's return, and writes
    // fail at once instead of waiting on a device that is gone.
    if (dead)
        ::CloseHandle(dead);
    *port = nullptr;
    *fd = -1;
    CLinkEnvironment& env = Env();
    while (!Stopping()) {
        pollfd stop{m_stopFd, POLLIN, 0};
        if (env.PollUntil(&stop, 1, env.Now() + kReopenMs) != 0)
            return false;
        if (Stopping())
            return false;
        if (ConfigurePort(number, baud, dataBits, stopBits, parity, keep, true) != kOpened)
            continue;
        std::lock_guard<std::mutex> lock(m_stateMutex);
        *port = m_port;
        *fd = m_portFd;
        return true;
    }
    return false;
}

void CGPSSerial::SocketReader()
{
    char building[kBuildSize] = {};
    int length = 0;
    int previousMode = m_frameMode.load();
    int socket = -1;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        socket = m_socket;
    }
    while (!Stopping()) {
        if (!ReadSocket(socket, building, length, previousMode))
            return;
        // The peer closed, the connection broke or a send to it failed: the
        // same lost link as a dead serial port, told once; the link then
        // looks for its peer again (the instrument's service started again,
        // the Bluetooth device back in range) and goes on reading it. The
        // socket goes first, so nothing is written to a peer that is gone
        // once the owner knows.
        DropSocket();
        socket = -1;
        if (Stopping() || !DeliverFrame(kDead, static_cast<int>(sizeof kDead - 1)))
            return;
        if (!AwaitPeer(&socket))
            return;
        ReadAfresh(building, length, previousMode);
        StartAsking();
    }
}

bool CGPSSerial::ReadSocket(int socket, char* building, int& length, int& previousMode)
{
    char buffer[kSocketChunk];
    CLinkEnvironment& env = Env();
    while (!Stopping()) {
        pollfd fds[2] = {{socket, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        const int r = env.PollUntil(fds, 2, ReadDeadline());
        if (fds[1].revents & POLLIN)
            return false;
        if (r == 0) {
            AskIfDue();
            if (CheckInactivity() > 0) {
                length = 0;
                m_binaryBlock = false;
            }
            continue;
        }
        const int delay = m_interReadDelay.load();
        if (delay > 0) {
            pollfd stop{m_stopFd, POLLIN, 0};
            if (::poll(&stop, 1, delay) > 0)
                return false;
        }
        const ssize_t n = r < 0 ? -1 : ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (r > 0 && n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return !Stopping();
        if (!ProcessBytes(buffer, static_cast<int>(n), building, length, previousMode))
            return false;
    }
    return false;
}

void CGPSSerial::DropSocket()
{
    // Writes fail at once while the peer is away; the socket layer stays
    // started for the connection to come.
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    CloseFd(m_socket);
    m_socketBroken = false;
}

bool CGPSSerial::AwaitPeer(int* socket)
{
    bool bluetooth = false;
    CString host;
    int port = 0;
    std::uint64_t device = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        bluetooth = m_bluetooth;
        host = m_peerHost;
        port = m_peerPort;
        device = m_peerDevice;
    }
    *socket = -1;
    CLinkEnvironment& env = Env();
    while (!Stopping()) {
        pollfd stop{m_stopFd, POLLIN, 0};
        if (env.PollUntil(&stop, 1, env.Now() + kReopenMs) != 0 || Stopping())
            return false;
        int s = -1;
        if (bluetooth) {
            // Paired when it was first connected: no PIN again.
            std::string error;
            if (device != 0)
                s = kv::bluetooth::current_connector().Connect(device, std::string(), kPeerConnectMs, &error);
        } else {
            s = ConnectSocketUnlessStopped(host, port, m_stopFd, kPeerConnectMs);
        }
        if (s < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (Stopping()) {
            ::close(s);
            return false;
        }
        m_socket = s;
        m_socketBroken = false;
        *socket = s;
        return true;
    }
    return false;
}

void CGPSSerial::SetBreak(int on)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_port)
        ::EscapeCommFunction(m_port, on == 1 ? SETBREAK : CLRBREAK);
}

int CGPSSerial::Reconfigure(int baud, int dataBits, int stopBits, int parity)
{
    int port = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!m_port)
            return 0;
        port = m_portNumber;
    }
    return ConfigurePort(port, baud, dataBits, stopBits, parity, 0, false) == kOpened ? 1 : 0;
}

void CGPSSerial::GetPortNumbers(std::vector<int>& list)
{
    list.clear();
    for (int port = 1; port <= 10; ++port)
        list.push_back(port);
}

int CGPSSerial::ConnectAuxSocket(const CString& host, int port)
{
    CloseAuxSocket();
    const int s = StartedSocket(host, port);
    if (s < 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_auxMutex);
    m_auxSocket = s;
    return 1;
}

int CGPSSerial::SendAuxSocket(const char* bytes, int length)
{
    if (!bytes)
        return 0;
    const size_t count = WriteLength(bytes, length);
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(m_auxMutex);
        if (m_auxSocket < 0)
            return 0;
        const ssize_t sent = ::send(m_auxSocket, bytes, count, MSG_NOSIGNAL);
        failed = sent < 0 || static_cast<size_t>(sent) != count;
    }
    if (failed) {
        CloseAuxSocket();
        return 0;
    }
    return 1;
}

void CGPSSerial::CloseAuxSocket()
{
    bool was = false;
    {
        std::lock_guard<std::mutex> lock(m_auxMutex);
        was = m_auxSocket >= 0;
        CloseFd(m_auxSocket);
    }
    if (was)
        Env().SocketsCleanup();
}

void CGPSSerial::SetAuxProbeAddress(const CString& host, int port)
{
    std::lock_guard<std::mutex> lock(m_auxMutex);
    m_auxProbeHost = host;
    m_auxProbePort = port;
}

int CGPSSerial::ProbeAuxSocket()
{
    CString host;
    int port = 0;
    {
        std::lock_guard<std::mutex> lock(m_auxMutex);
        host = m_auxProbeHost;
        port = m_auxProbePort;
    }
    CLinkEnvironment& env = Env();
    int result = 0;
    if (env.SocketsStartup()) {
        for (int attempt = 0; attempt < kProbeAttempts && !result; ++attempt) {
            const int s = ConnectSocket(host, port);
            if (s >= 0) {
                ::close(s);
                result = 1;
            }
        }
        env.SocketsCleanup();
    }
    m_auxProbeResult = result;
    return result;
}

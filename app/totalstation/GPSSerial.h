// The byte link of every instrument driver: a serial port, a TCP socket, a
// Bluetooth serial port service or the replay of a recorded NMEA file. A
// reader thread cuts the incoming bytes into frames by the frame mode and
// hands them to the owner in order, one signal per frame; the owner writes
// commands through the same object from any thread. Traffic can be traced to
// a text file. Also the Bluetooth search and pick of a device.
//
// Besides the instrument's own frames the owner gets three in-band ones:
// "COM_DEAD" (the port failed or its device went away, the socket's peer
// closed or broke the connection, or a replay came to its end; a serial or
// socket link then opens its port, or connects to the same peer, again by
// itself once it is back, asks it the owner's wake query, and the frames
// go on), "COM_INACTIVE %d" (no
// frame for that many seconds) and "COM_OVERRUN_MESSAGE" (a frame of 2000
// bytes or more was dropped).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CString.h"
#include "core/wintypes.h"

class CBTDevice;
class CLinkEnvironment;
class CWnd;

class CGPSSerial {
public:
    // Frame buffer bytes; ReadFrame's buffer needs one more for the zero.
    static constexpr int kFrameSize = 2000;
    // Frames the owner has not taken yet that the link holds; more are
    // dropped and counted.
    static constexpr int kMaxQueuedFrames = 32;
    // Most devices one search lists.
    static constexpr int kMaxDevices = 50;
    // Seconds a reader waits for the owner to take a frame before it beeps.
    static constexpr int kAcknowledgeSeconds = 30;

    // Open's results.
    static constexpr int kOpened = 1;
    static constexpr int kCannotOpen = 4;
    static constexpr int kCannotConfigure = 8;
    // The kept device (SetKeptDevice) is not there: nothing was opened.
    static constexpr int kDeviceAbsent = 16;

    // One device a search found.
    struct DiscoveredDevice {
        CString name;               // "<Empty>" when the device gave none
        std::uint64_t address = 0;  // 48-bit Bluetooth address
    };

    CGPSSerial();
    // Closes what is still open (joining every thread).
    virtual ~CGPSSerial();
    CGPSSerial(const CGPSSerial&) = delete;
    CGPSSerial& operator=(const CGPSSerial&) = delete;

    // Connects a TCP socket to host (dotted IPv4) and port, then opens the
    // link on it; 1 connected.
    virtual int ConnectTcp(int port, const CString& host, int messageParam);
    // Replays a recorded NMEA file at the pace of its ZDA sentences; 1 when
    // the replay runs, 0 when a port, socket or replay is open already or the
    // file does not open.
    virtual int StartReplay(const CString& path, int messageParam);
    // Opens "COMn:" at the line settings (stopBits 1 or 2; parity 0 none,
    // 1 odd, 2 even); keepSettings 1 leaves the port's other settings alone.
    // With a socket open (ConnectTcp, OpenBluetooth) the port is skipped and
    // the socket read. radioConnection: the profile radio's effective
    // connection kind (8, the handheld's radio cap, opens no port).
    // messageParam goes with every "CGPSSerial_Message". Without a data-ready
    // event or owner window no reader starts. 1 opened, 4 the port cannot be
    // opened, 8 it cannot be configured.
    virtual int Open(int port, int baud, int dataBits, int stopBits, int parity, int keepSettings, int messageParam,
                     int radioConnection = 0);
    // Stops and joins the reader or replay, then closes the port, socket,
    // replay file and trace; the terminators go back to CR. Always 1: every
    // thread has ended when it returns.
    virtual int Close();
    // One write of length bytes (0: the text up to its zero byte), never
    // interleaved with another thread's; nonzero when written.
    virtual int Write(const char* bytes, int length);
    // The oldest frame not yet taken, into buffer (kFrameSize + 1 bytes) with
    // a zero byte after it; length (may be null) gets its length, 0 when
    // there was none. Call once per signal. 0 when nothing is open (the
    // buffer is left alone).
    virtual int ReadFrame(char* buffer, int* length = nullptr);
    // Pairs with the device (when pin is not empty) and connects to its
    // serial port service; the link then reads it like a socket: the owner
    // calls Open with the port and baud returned. address: hexadecimal, with
    // or without "0x", or "AA:BB:CC:DD:EE:FF". 1 connected.
    virtual int OpenBluetooth(int* port, int* baud, const CString& address, const CString& pin, const CString& param,
                              CWnd* progress);
    // Closes the Bluetooth connection and the socket, if open.
    virtual void CloseBluetooth();

    // Frame detection: one of 1, 2, 4, ... 16384 (any other value stores
    // nothing) and the pause before each read in milliseconds. 1 when a port
    // or socket is open.
    int SetFrameMode(int mode, int interReadDelayMs);
    int GetFrameMode() const { return m_frameMode.load(); }
    int GetInterReadDelay() const { return m_interReadDelay.load(); }
    // Feeds one byte to the current mode's detector: true when frame (room
    // for kFrameSize + 1 bytes, length below kFrameSize) is now complete.
    bool DetectFrame(char byte, char* frame, int* length);
    // Every frame mode the detector knows, in table order.
    static std::vector<int> FrameModes();
    // End-of-frame bytes of the text modes: up to 4, ended by a zero byte.
    void SetTerminators(const char* terminators);
    // out: room for 5 bytes.
    void GetTerminators(char* out) const;
    // 1 sets the line's break state, anything else clears it.
    void SetBreak(int on);
    // New line settings for the open port, without reopening it; 1 applied.
    int Reconfigure(int baud, int dataBits, int stopBits, int parity);
    int IsOpen() const;
    // 1 while the reader of a lost port or connection waits for its device
    // or peer to come back (nothing can be read or written until then).
    int IsAwaitingDevice() const;
    // What a lost link asks its device once the port or peer is back, so an
    // instrument that never speaks first answers and is taken up again:
    // written at once and every kAskAgainMs until the owner has heard its
    // answer (AnswerHeard). Empty (the default): the link waits for the
    // device to speak (a receiver that streams its sentences).
    void SetWakeQuery(const std::string& bytes);
    std::string GetWakeQuery() const;
    // The owner took a frame as its device's answer: the asking ends, and
    // the device is heard as the owner's instrument (TakeAsInstrument).
    void AnswerHeard()
    {
        m_answerHeard.store(true);
        TakeAsInstrument();
    }

    // What a device that is not the owner's instrument answered as.
    enum ForeignKind { kNotForeign = 0, kGnssReceiver = 1 };
    // Until the owner has heard its instrument answer on this device
    // (TakeAsInstrument), Write sends only the requests in identifying (the
    // ones its model needs to say who it is, and the wake query) and refuses
    // every other; a device that answers as another kind of device (a
    // receiver's NMEA sentences) is refused every write from then on. Again
    // from the start after a lost device comes back; off after Close.
    void ExpectInstrument(const std::vector<std::string>& identifying);
    void TakeAsInstrument();
    // 1 while the guard of ExpectInstrument is on and the instrument has not
    // answered yet.
    int IsUnheard() const;
    // What the device answered as instead of the instrument (kNotForeign:
    // nothing said it is another device).
    int GetForeignKind() const { return m_foreign.load(); }
    // Which frames tell another kind of device: NMEA 0183 sentences with
    // their checksum right are a GNSS receiver's.
    static int ClassifyForeign(const char* frame, int length);
    // The port and the device behind it as the surveyor sees them:
    // "COM1 (ttyUSB0)", "COM1 (usb-FTDI_FT232R_USB_UART_A1-if00-port0)"; the
    // port alone while it names no device.
    CString DescribePort() const;
    static constexpr ULONGLONG kAskAgainMs = 1000;
    // The device a serial link is bound to (the stable name it opened),
    // empty for a socket or a closed link.
    std::string GetDevicePath() const;
    // The device a serial Open is to reach, by its stable name (a profile
    // keeps it): Open then opens the port that names this device now,
    // whatever number it is given, and opens nothing (kDeviceAbsent) when no
    // port names it, so a device that took the number is never opened.
    // Empty: the device of the number given. Stays until set again.
    void SetKeptDevice(const std::string& path);
    // The port number of the serial port opened last; 0 before any.
    int GetPortNumber() const;
    // Whether the device or peer of a waiting link is there now: its serial
    // device node exists, or its TCP peer takes a connection (made and closed
    // again at once). A Bluetooth device is only known by connecting to it:
    // 1.
    int CanReachDevice() const;

    // Owner's settings, before Open.
    // The owner's event set once per frame; null: none.
    void SetDataReadyEvent(HANDLE event) { m_dataReady.store(event); }
    // Frames are announced by posting "CGPSSerial_Message" to this window
    // instead of the event; null: none.
    void SetOwnerWindow(CWnd* window);
    // 1 reports silence as "COM_INACTIVE" frames.
    void SetInactivityCheck(int on) { m_inactivityCheck.store(on); }
    int GetInactivityCheck() const { return m_inactivityCheck.load(); }
    // Seconds of silence per report (at least 1).
    void SetInactivityPeriod(int seconds) { m_inactivityPeriod.store(seconds < 1 ? 1 : seconds); }
    int GetInactivityPeriod() const { return m_inactivityPeriod.load(); }
    // The port's read interval time-out, milliseconds.
    void SetReadIntervalTimeout(DWORD ms) { m_readIntervalTimeout = ms; }
    // A pause after each Write (seconds) while on is 1.
    void SetPostWriteDelay(double seconds, int on);
    // The clock and settings the link uses (not owned; null: the program's).
    // Only while nothing is open.
    void SetEnvironment(CLinkEnvironment* environment);
    // Frames dropped because the owner left kMaxQueuedFrames untaken.
    int GetDroppedFrames() const { return m_droppedFrames.load(); }

    // A second, send-only TCP connection beside the link.
    int ConnectAuxSocket(const CString& host, int port);
    // 1 sent; a failed send closes the connection.
    int SendAuxSocket(const char* bytes, int length);
    void CloseAuxSocket();
    // Tries three times to reach the receiver's network interface; 1 at the
    // first success (that connection is closed again).
    int ProbeAuxSocket();
    int GetAuxProbeResult() const { return m_auxProbeResult; }
    // The receiver's own address ProbeAuxSocket tries (dotted IPv4) and its
    // port.
    static constexpr const wchar_t* kAuxProbeHost = L"192.168.1.1";
    static constexpr int kAuxProbePort = 48888;
    void SetAuxProbeAddress(const CString& host, int port);
    CString GetAuxProbeHost() const { return m_auxProbeHost; }
    int GetAuxProbePort() const { return m_auxProbePort; }

    // Trace of the link's traffic (GPSSerialTrace.cpp), safe from any thread.
    // Full path of the trace file.
    void SetTraceFile(const CString& path);
    // Opens the trace when the trace setting is on and writes its header;
    // 1 when the trace is open. A setting of 0 closes it.
    int StartTrace();
    int IsTraceOpen() const;
    // One line when the trace is open: "TX", "RX" or "US" (kind 1, 2,
    // other), the seconds since the trace started and since the line before,
    // then the bytes, unprintable ones as "[0xHH]". length -1: bytes is a
    // text ended by a zero byte.
    void WriteTrace(const char* bytes, int length, int kind);

    // Fills list with the devices in range after searching for seconds; 1
    // when the search ended normally (the list may be empty), else 0.
    // progress (may be null) is kept responsive and can cancel.
    int DiscoverBluetooth(std::vector<DiscoveredDevice>& list, int seconds, CWnd* progress = nullptr);
    void ClearDeviceList(std::vector<DiscoveredDevice>& list) { list.clear(); }
    // Searches, lets the user pick a device (or search again) and name it;
    // 1 with a new device the caller owns, else 0 and null.
    int SelectBluetoothDevice(CBTDevice** device, int seconds, CWnd* progress);
    // The serial port numbers offered for choice: 1 to 10.
    static void GetPortNumbers(std::vector<int>& list);

private:
    struct FrameQueue;

    CLinkEnvironment& Env() const;
    int ConfigurePort(int port, int baud, int dataBits, int stopBits, int parity, int keepSettings, bool open);
    // Binds the link to the device behind port from now until Close: the
    // port means that device, there or not, while the link is open or
    // waits for it. false when no device is behind the port.
    bool HoldDevice(int port, const std::string& kept);
    void ReleaseDevice();
    // The wake query goes out now (a link just taken up again) or when it
    // is due, until the owner heard the answer.
    void StartAsking();
    void AskIfDue();
    // The reader's deadline: the inactivity check's or the next question's.
    ULONGLONG ReadDeadline() const;
    void ResetQueue();
    // Stops the reader or replay and joins it.
    void StopThread();
    void ComReader();
    // After a lost port: closes its handle and opens the port again once its
    // device is back, with the same settings (port and descriptor out);
    // false when the link is stopping.
    bool AwaitDevice(HANDLE* port, int* fd);
    void SocketReader();
    // Reads the socket until the link stops (false) or the connection is
    // lost (true).
    bool ReadSocket(int socket, char* building, int& length, int& previousMode);
    // After a lost connection: the socket closes at once, and the link
    // connects again to the same peer (TCP host and port, or Bluetooth
    // device) once it answers (the new socket out); false when the link is
    // stopping.
    void DropSocket();
    bool AwaitPeer(int* socket);
    void ReplayThread(std::FILE* file);
    // The reader's frame cutting of n received bytes; false when stopped.
    bool ProcessBytes(const char* bytes, int n, char* building, int& length, int& previousMode);
    // false when the link is stopping.
    bool QueueFrame(char* building, int& length);
    // A link taken up again reads from a clean frame, as a new one would.
    void ReadAfresh(char* building, int& length, int& previousMode);
    // 1 delivered a "COM_INACTIVE" frame, 0 nothing, -1 stopping.
    int CheckInactivity();
    // Traces, queues and announces one frame, then waits for the owner to
    // take it; false when the link is stopping.
    bool DeliverFrame(const char* frame, int length);
    void Signal();
    ULONGLONG InactivityDeadline() const;
    bool Stopping() const;
    // A connected TCP socket with the socket layer started for it, or -1.
    int StartedSocket(const CString& host, int port);
    // The link reads and writes socket from now on (its layer started).
    void AdoptSocket(int socket, bool bluetooth);
    void CloseSocket();
    std::string TraceHeader();

    CLinkEnvironment* m_environment = nullptr;

    // Open state, guarded by m_stateMutex (the readers only read it).
    mutable std::mutex m_stateMutex;
    HANDLE m_port = nullptr;
    int m_portFd = -1;  // the port's descriptor the COM reader polls
    int m_socket = -1;
    bool m_socketBroken = false;  // a send failed: the socket counts as closed
    bool m_socketsStarted = false;
    bool m_bluetooth = false;        // the socket is a Bluetooth connection
    std::atomic<bool> m_bluetoothUsed{false};
    std::FILE* m_replayFile = nullptr;
    int m_stopFd = -1;  // eventfd: the reader or replay ends
    int m_ackFd = -1;   // eventfd: the owner took a frame
    std::thread m_thread;  // the COM or socket reader, or the replay
    std::atomic<bool> m_stopping{false};
    bool m_socketReader = false;  // the reader reads a socket, or waits for its peer
    // The peer a lost connection is made to again.
    CString m_peerHost;
    int m_peerPort = 0;
    std::uint64_t m_peerDevice = 0;  // Bluetooth address
    int m_messageParam = 0;
    // The port this link holds and its device (kv::os::hold_com_device).
    int m_heldPort = 0;
    std::string m_heldDevice;
    std::string m_keptDevice;  // SetKeptDevice's
    std::string m_wakeQuery;
    ULONGLONG m_askAt = 0;  // reader thread's: when the wake query is next due, 0 not asking
    std::atomic<bool> m_answerHeard{false};
    std::atomic<bool> m_guarded{false};  // ExpectInstrument's guard is on
    std::atomic<bool> m_heard{false};    // the owner heard its instrument
    std::atomic<int> m_foreign{kNotForeign};
    std::vector<std::string> m_identifying;  // under m_stateMutex
    int m_portNumber = 0, m_baud = 0, m_dataBits = 0, m_stopBits = 0, m_parity = 0, m_keepSettings = 0;

    // Frame handling.
    std::atomic<int> m_frameMode{2};
    std::atomic<int> m_interReadDelay{0};  // milliseconds
    std::atomic<std::uint32_t> m_terminators{'\r'};  // up to 4 bytes, low byte first
    bool m_binaryBlock = false;  // mode 32: a "$@" block is being collected
    std::atomic<HANDLE> m_dataReady{nullptr};
    std::atomic<HWND> m_ownerWindow{nullptr};
    std::atomic<int> m_inactivityCheck{1};
    std::atomic<int> m_inactivityPeriod{4};  // seconds
    DWORD m_readIntervalTimeout = 0xFFFFFFFFu;
    ULONGLONG m_lastData = 0, m_lastReport = 0;  // reader thread's, milliseconds
    FrameQueue* m_queue;
    std::atomic<int> m_droppedFrames{0};

    // Writing.
    std::mutex m_writeMutex;
    std::atomic<double> m_postWriteDelay{0.0};
    std::atomic<int> m_postWriteDelayOn{0};

    // Auxiliary socket.
    std::mutex m_auxMutex;
    int m_auxSocket = -1;
    int m_auxProbeResult = 0;
    CString m_auxProbeHost = kAuxProbeHost;
    int m_auxProbePort = kAuxProbePort;

    // Trace.
    mutable std::mutex m_traceMutex;
    CString m_traceFile;
    std::FILE* m_trace = nullptr;
    HANDLE m_traceMutexHandle = nullptr;  // "MutexForTrace", shared by every link
    bool m_traceBinary = false;           // frame mode 16: lines end without CR
    ULONGLONG m_traceStart = 0, m_traceLast = 0;  // milliseconds
};

// The internet correction transport of a receiver driver: an NTRIP client
// (HTTP/1.0 request, Basic or Digest authorisation, chunked transfer, GGA
// upload, fail-over over a ring of casters), an NTRIP server (NTRIP 1
// "SOURCE" login, corrections read from the reference receiver's port) and a
// plain TCP network client ("$GPUID" login), each on a worker thread of its
// own that forwards the received corrections to the receiver. Also the
// source table, the request builders and the GGA upload sentence that the
// drivers send through a receiver's own modem.
//
// Threads: the worker owns the socket while it runs; other threads configure
// the transport only before StartCorrections and end it with Stop, which
// always joins the worker. Every wait of the worker also ends on Stop.
#pragma once

#include <atomic>
#include <cstddef>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CString.h"
#include "core/wintypes.h"

class CGPSSerial;
class G2Base;
class G2Data;
class G2DataNTRIPMountpoint;
class G2DataNTRIPSourcetable;

// One caster entry of the fail-over ring.
class G2InternetNTRIPClient {
public:
    virtual ~G2InternetNTRIPClient() = default;
    std::string address;  // host name or dotted IPv4 address
    unsigned short port = 0;
    std::string user;
    std::string password;
    std::string mountpoint;  // without the leading "/"
    int sendGGA = 1;
    double dataInterval = 1.0;  // seconds between the caster's blocks; widens every time-out
    int authorization = 1;      // 0 none, 1 Basic, 2 Digest
    int attempts = 3;           // connection attempts per try of the entry
    int enabled = 1;
};

class G2InternetNTRIPServer {
public:
    virtual ~G2InternetNTRIPServer() = default;
    std::string address;
    unsigned short port = 0;
    std::string mountpoint;
    std::string password;
    int retries = 3;  // failed re-logins tolerated before the server gives up
    int unnamed = 1;
};

class G2InternetNetworkClient {
public:
    virtual ~G2InternetNetworkClient() = default;
    std::string address;
    unsigned short port = 0;
    std::string user;
    std::string password;
    int sendGGA = 1;
};

// Incremental decoder of HTTP/1.1 chunked transfer coding: size lines and
// chunks may be split or merged across receives in any way.
class G2ChunkDecoder {
public:
    // Longest size line accepted (digits, extensions, CR LF), bytes.
    static constexpr size_t kMaxSizeLine = 256;
    enum Result { More = 0, End = 1, Error = -1 };

    void Reset();
    // Appends the chunk data of bytes to out. End after the last (zero)
    // chunk; Error for a size line that does not read, is too long or a
    // chunk not followed by CR LF. Nothing is fed after End or Error.
    Result Feed(const char* bytes, size_t count, std::string& out);

private:
    enum State { Size, Data, DataEnd, Trailer, Done, Failed };
    State m_state = Size;
    std::string m_line;
    unsigned long long m_remaining = 0;
    int m_endBytes = 0;  // CR LF bytes seen after a chunk
};

// What the transport asks of the program around it. Tests put their own in
// place; the default is the running program's.
class G2InternetHost {
public:
    virtual ~G2InternetHost() = default;
    // The GNSS manager's published snapshot; 0 when there is none.
    virtual int GetData(G2Data& out);
    // The wait dialog's error text (the first one set is shown); id the
    // language-file number of its text.
    virtual void SetWaitError(UINT id, const CString& text);
    // The wait dialog's error text forgotten: what it said (a caster that
    // refused the first try) is no longer so.
    virtual void ClearWaitError();
    // A message box queued on the instrument bar; the numbers of its title
    // and text in the language file (0 for a text of its own).
    virtual void PostMessageBox(UINT titleId, UINT textId, const CString& title, const CString& text);
    // Milliseconds of a monotonic clock.
    virtual DWORD TickCount();
    // The UTC time written into GGA sentences.
    virtual std::time_t Now();

    static G2InternetHost& System();
};

class G2Internet {
public:
    // Room every sentence and request builder writes into, bytes.
    static constexpr size_t kBufferSize = 1000;
    // Bytes of one receive.
    static constexpr int kReceiveSize = 1000;
    // Capacity of a Digest challenge value, bytes with the zero.
    static constexpr size_t kChallengeSize = 500;
    // Longest reply header accepted from a caster, bytes.
    static constexpr size_t kMaxHeader = 8192;
    // Milliseconds between GGA uploads.
    static constexpr DWORD kGgaIntervalMs = 10000;
    // Between two rounds of asking the casters again after all were lost
    // (at least; the retry pause when longer).
    static constexpr DWORD kCasterBackPauseMs = 1000;
    // A caster that answers but has sent no corrections for this long is
    // told to the surveyor, once, while it is asked again.
    static constexpr DWORD kSilentCasterMs = 60000;

    enum Mode { ModeNetworkClient = 4, ModeNTRIPClient = 8, ModeServer = 16 };
    enum Forwarding { ForwardNone = 0, ForwardSerial = 1, ForwardWrite = 2, ForwardDriver = 4, ForwardDriverAlt = 8 };

    G2Internet();
    ~G2Internet();
    G2Internet(const G2Internet&) = delete;
    G2Internet& operator=(const G2Internet&) = delete;

    void SetOwner(G2Base* owner) { m_owner = owner; }
    G2Base* GetOwner() const { return m_owner; }
    // The program around the transport (not owned; null: the running one).
    void SetHost(G2InternetHost* host) { m_host = host; }
    G2InternetHost& Host() const { return m_host ? *m_host : G2InternetHost::System(); }

    // --- Configuration (before starting) ---
    // The label a driver with two transports gives each for the status
    // texts (" [RTK]"); the transport itself never reads it.
    void SetText(const CString& text) { m_text = text; }
    CString GetText() const { return m_text; }
    void SetForwarding(int kind) { m_forwarding = kind; }
    int GetForwarding() const { return m_forwarding; }
    void SetSerialPort(int port, int baud, int dataBits, int stopBits, int parity);
    // Another serial port in place of the transport's own (tests).
    void SetSerialDevice(std::unique_ptr<CGPSSerial> port);
    CGPSSerial& GetSerial() { return *m_serial; }
    // The event the transport's serial port sets for each frame; null while
    // the port is closed.
    HANDLE GetPortDataEvent() const { return m_portData; }
    // A null text leaves that field unchanged.
    void SetServer(const char* address, unsigned short port, const char* mountpoint, const char* password);
    void SetNetworkClient(const char* address, unsigned short port, const char* user, const char* password,
                          int sendGGA);
    void AddNTRIPClient(const char* address, unsigned short port, const char* mountpoint, const char* user,
                        const char* password, int sendGGA, double dataInterval, int authorization, int attempts,
                        int enabled);
    void RemoveAllNTRIPClients();
    G2InternetNTRIPClient* GetNTRIPClient(int index);
    int GetNTRIPClientCount() const { return static_cast<int>(m_casters.size()); }
    void SetCurrentCaster(int index) { m_currentCaster = index; }
    int GetCurrentCaster() const { return m_currentCaster; }
    int GetLastCaster() const { return m_lastCaster.load(); }
    void SetBackground(int background) { m_background = background; }
    G2InternetNTRIPServer& GetServerSettings() { return m_server; }
    G2InternetNetworkClient& GetNetworkClientSettings() { return m_network; }
    // The fixed parts of the time-outs: of a reply to a request (20 s) and
    // of the data that follows (15 s); tests shorten them to see a silent
    // peer fail.
    void SetTimeoutGrace(DWORD replyMs, DWORD dataMs)
    {
        m_grace = replyMs;
        m_dataGrace = dataMs;
    }
    // The pause between connection attempts (3 s).
    void SetRetryPause(DWORD milliseconds) { m_retryPause = milliseconds; }
    // The wait for the reference receiver's corrections before the server
    // warns (20 s).
    void SetServerWarning(DWORD milliseconds) { m_serverWarning = milliseconds; }

    // 1 pauses the forwarding of corrections to the receiver, 0 resumes it;
    // pausing a running worker returns 500 ms later.
    void SetPaused(int paused);
    int IsPaused() const { return m_paused.load(); }
    // 1 while a caster or server socket is open.
    int IsConnected() const { return m_socket.load() >= 0 ? 1 : 0; }
    // 1 while a client's worker runs (from a start until Stop): a caster or
    // network server sends to it.
    int IsClientRunning() const { return m_worker.joinable() && m_mode.load() != ModeServer ? 1 : 0; }
    // Seconds since the caster or server last sent corrections, by the
    // host's clock; -1 while no client runs or none came yet.
    double GetDataAge() const;
    // The times a caster was connected again after its corrections
    // stopped, since the corrections were started.
    int GetReconnectCount() const { return m_reconnects.load(); }

    // --- Running ---
    // Tests the route, starts the worker in mode and waits for its first
    // report: 1 when it runs.
    int StartCorrections(int mode);
    // Opens the forwarding port (openPort 1) and connects the socket; 1
    // connected, else everything stopped and 0.
    int Connect(const char* address, unsigned short port, int openPort);
    // Stops and joins the worker, closes the socket and the serial port; 1
    // when both closed cleanly.
    int Stop();
    // The first enabled entry at start, start + 1, ... wrapping once; null
    // (index -1) when none or start is outside the list.
    G2InternetNTRIPClient* FindEnabledNTRIPClient(int start, int& index);
    // The first enabled entry after lastTried, wrapping, that is not yet
    // tried in the cycle that began at current; null when the cycle is over.
    G2InternetNTRIPClient* FindNextNTRIPClient(int current, int lastTried, int& index);
    // The worker bodies (on the worker thread).
    int RunNTRIPClient();
    int RunNetworkClient();
    int RunServer();
    // One request to one entry on the connected socket: 1 when the caster
    // accepted (or, for the first Digest request, sent its challenge).
    int SendClientRequest(G2InternetNTRIPClient& entry, int authorization);
    // Every attempt of one entry; 1 connected and accepted. reuse 1: the
    // first attempt takes the socket already open to the entry.
    int ConnectToCaster(G2InternetNTRIPClient& entry, int reuse = 0);
    // After every enabled entry was lost: asks them again, a round per
    // pause, until one accepts (its index in index) or the stop; null then.
    G2InternetNTRIPClient* AwaitCasterBack(int& index);
    // The NTRIP 1 login of the server on the connected socket.
    int ServerLogin();

    // --- Services ---
    // Reads a caster's source table into table: 1 when read to its end (a
    // record that names no mount is left out); else 0 and the table empty.
    int GetSourcetable(const char* address, unsigned short port, G2DataNTRIPSourcetable& table);
    static int ParseSourcetableRecord(const char* line, G2DataNTRIPMountpoint& out);
    // Field n of text split at delimiter (field 0 is what comes before the
    // first delimiter): 1 when it exists and is not empty, else 0 and out
    // unchanged. The number forms convert as the C library does.
    static int GetField(const char* text, char delimiter, int n, std::string& out);
    static int GetIntField(const char* text, char delimiter, int n, int& out);
    static int GetRealField(const char* text, char delimiter, int n, double& out);
    // The builders write at most kBufferSize bytes into out and nothing when
    // an argument is missing or the request would not fit; 1 when written.
    // User names and passwords come as the profile keeps them (the
    // program's 8-bit texts) and go out in UTF-8, as the surveyor typed
    // them.
    static int BuildSourcetableRequest(char* out);
    int BuildClientRequest(int authorization, const char* mountpoint, const char* user, const char* password,
                           char* out) const;
    static int BuildServerRequest(int kind, const char* mountpoint, const char* password, char* out);
    static int BuildNetworkLogin(const char* user, const char* password, char* out);
    static int BuildFixedSourceRequest(const char* mountpoint, char* out);
    static int BuildFixedBasicRequest(const char* mountpoint, char* out);
    // Appends "*hh" and CR LF to the zero-ended sentence in buffer (size
    // bytes); nothing when it would not fit.
    static void AddNmeaChecksum(char* buffer, size_t size);
    // The GGA sentence uploaded to casters (kBufferSize bytes): latitude and
    // longitude in degrees, height the ellipsoidal height in metres, the
    // solution-type code, the satellites used and the HDOP of the receiver's
    // epoch (0: it sent none, and the field is left empty), the correction
    // age in seconds (-1 none), the reference station's identifier; the time
    // is UTC, as NMEA wants it.
    static void BuildGGA(double latitude, double longitude, double height, int solutionType, int satellites,
                         double hdop, double age, const CString& station, char* out);
    static void BuildGGA(double latitude, double longitude, double height, int solutionType, int satellites,
                         double hdop, double age, const CString& station, char* out, std::time_t utc);
    static int IsDottedAddress(const char* host);
    // The dotted IPv4 address of host: a dotted host unchanged, else the
    // first address its look-up gives; 0 when there is none.
    static int ResolveAddress(const char* host, std::string& address);
    static int GetAddressByte(const char* host, int index);

    // --- Authorisation (RFC 2617) ---
    // Value of parameter name in a challenge's comma-separated list (blanks
    // and quotes removed); 1 when found, out (size bytes) unchanged else.
    static int GetDigestParameter(const char* challenge, const char* name, char* out, size_t size);
    // Reads realm, qop, nonce, algorithm and opaque from a challenge (the
    // text after "WWW-Authenticate: Digest "); 1 when realm, qop, nonce and
    // algorithm are all known. Over-long values are refused (0, unchanged).
    int ReadChallenge(const char* challenge);
    static void DigestCalcHA1(const char* algorithm, const char* user, const char* realm, const char* password,
                              const char* nonce, const char* clientNonce, char out[33]);
    static void DigestCalcResponse(const char* ha1, const char* nonce, const char* nonceCount,
                                   const char* clientNonce, const char* qop, const char* method,
                                   const char* digestUri, const unsigned char* entityHash, char out[33]);
    static void DigestToHex(const unsigned char digest[16], char out[33]);
    // The client nonce every Digest request carries.
    static constexpr const char* kClientNonce = "0a4f113b";
    const char* GetRealm() const { return m_realm; }
    const char* GetNonce() const { return m_nonce; }
    const char* GetQop() const { return m_qop; }
    const char* GetOpaque() const { return m_opaque; }
    const char* GetAlgorithm() const { return m_algorithm; }

private:
    CString m_text;
    class Signal;
    // The worker thread: the loop of the mode; the failed event when it
    // ends in failure or the mode has no loop.
    void WorkerMain();
    int StartWorker();
    // A new TCP socket connected to host and port (network order inside);
    // 1 connected. The socket stays open on failure until the next close.
    int ConnectSocket(const char* host, unsigned short port);
    void CloseSocket();
    // Waits until the socket is readable (write 0) or writable (1) or stop;
    // 1 ready, 0 time-out or error, -1 stopped.
    int WaitSocket(int write, DWORD milliseconds);
    int SendAll(const char* bytes, size_t count, DWORD timeoutMs);
    // Waits milliseconds unless stopped first; false when stopped.
    bool Pause(DWORD milliseconds);
    void Forward(const char* bytes, size_t count);
    // The bytes of a received block after the reply header go through here.
    // delivered (may be null) gets the correction bytes among them (not a
    // header's blank line).
    bool Deliver(const char* bytes, size_t count, size_t* delivered = nullptr);
    // Correction bytes came from the caster now.
    void NoteData();
    int UploadGGA(DWORD timeoutMs);
    void Message(UINT title, UINT id, const CString& text);
    void WaitError(UINT id);
    bool Stopping() const;
    int ReadServerReply(std::string& reply);

    G2Base* m_owner = nullptr;
    G2InternetHost* m_host = nullptr;
    std::atomic<int> m_mode{8};
    int m_forwarding = 0;
    int m_serialPort = 1, m_serialBaud = 38400, m_serialDataBits = 8, m_serialStopBits = 1, m_serialParity = 0;
    std::unique_ptr<CGPSSerial> m_serial;
    HANDLE m_portData = nullptr;
    HANDLE m_stopHandle = nullptr;  // the stop event as the serial port's waits see it
    std::unique_ptr<Signal> m_stop;
    std::unique_ptr<Signal> m_data;
    std::unique_ptr<Signal> m_failed;
    std::thread m_worker;
    std::atomic<int> m_socket{-1};
    // When corrections last came (the host's clock), and whether any came
    // since the worker started.
    std::atomic<DWORD> m_lastDataTick{0};
    std::atomic<int> m_dataSeen{0};
    std::atomic<int> m_reconnects{0};
    std::atomic<int> m_paused{0};
    int m_chunked = 0;
    int m_icyBlank = 0;  // 2: a CR LF after "ICY 200 OK" is still to be skipped, 1: its LF
    G2ChunkDecoder m_chunks;
    std::string m_early;  // data that came with the reply header
    int m_background = 0;
    DWORD m_grace = 20000;
    DWORD m_dataGrace = 15000;
    DWORD m_retryPause = 3000;
    DWORD m_serverWarning = 20000;
    char m_realm[kChallengeSize] = {};
    char m_qop[kChallengeSize] = {};
    char m_nonce[kChallengeSize] = {};
    char m_opaque[kChallengeSize] = {};
    char m_algorithm[kChallengeSize] = {};
    int m_currentCaster = 0;
    std::atomic<int> m_lastCaster{0};
    std::vector<std::unique_ptr<G2InternetNTRIPClient>> m_casters;
    G2InternetNTRIPServer m_server;
    G2InternetNetworkClient m_network;
    std::string m_forwarded;  // chunk data of one block
};

// The driver of the CHC receivers, reached through their main board's "$$"
// frames (command id, port byte, length, data, XOR). Behind the board sit a
// GNSS board of one of two kinds (GSOF records in data-collector packets, or
// OEM-style commands and binary logs), whose output the board forwards in
// "RG" frames, and a data module (UHF radio or GSM modem) addressed by
// module frames inside "VS" frames. A keep-alive thread re-requests the
// forwarded output before the board's count of messages runs out.
//
// Every byte from the receiver is checked before it is used: a board frame
// whose XOR fails, a packet whose sum fails and a binary log whose CRC fails
// are dropped; every buffer is bounded and a stream that would overflow it
// is dropped whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "app/gnss/G2Base.h"
#include "app/gnss/drivers/DataCollectorPacket.h"
#include "app/gnss/drivers/OemBinaryLog.h"

class G2CHC : public G2Base {
public:
    static constexpr int kAssemblySize = 2000;
    static constexpr int kInfoSize = 128;
    // Data bytes of one "RZ" chunk of a packet and of one "VD" frame.
    static constexpr int kChunk = 55;
    enum Event : unsigned { Bump = 1, BumpOn = 2, BumpOff = 4, BumpClose = 8 };

    explicit G2CHC(CGPSConfig* profiles);
    // Ends the keep-alive thread ("BumpClose") and always joins it.
    ~G2CHC() override;

    // A board frame of id (two letters) from source to destination port
    // into out (room for n + 9); its length.
    static int BuildFrame(const char* id, int source, int destination, const unsigned char* data, int n,
                          unsigned char* out);
    // source -1: 3 when the profile's port is -1 (Bluetooth), else 1. "VD"
    // frames are written without a reply (0 written, 1 not); the others go
    // through SendCommand (0 done). waitSeconds -1: the default.
    int SendFrame(const char* id, int source, int destination, const unsigned char* data, int n,
                  int waitSeconds = -1, int tries = 1, int pauseMs = 1000);
    // A module frame (code, complement, length, 0, data, XOR) into out
    // (room for m + 6); its length.
    static int BuildModuleFrame(int code, const unsigned char* data, int m, unsigned char* out);
    // Sends a module frame in a "VS" frame to port 11.
    int SendModule(int code, const unsigned char* data = nullptr, int m = 0, int waitSeconds = -1, int tries = 1,
                   int pauseMs = 1000);
    // An application-file packet (type 100, header, records) into out; its
    // length, 0 above 255 data bytes.
    static int BuildAppFilePacket(const unsigned char* records, int count, unsigned char* out, int size);
    // The GSOF board's packet in "RZ" chunks; 0 when every chunk went.
    int SendBoardPacket(const unsigned char* records, int count);
    // A text (CR LF added) for the OEM board in one "RZ" frame; 0 done.
    int SendBoardText(const char* text);
    // An event record (type, week, four doubles, text) into out (room for
    // t + 43); its length.
    static int BuildEventRecord(int type, std::uint32_t week, const double values[4], const unsigned char* text, int t,
                                unsigned char* out);
    // The GSOF board's output requests or the OEM board's logs.
    void ConfigureBoardOutputs();
    int StopBoardCorrectionOutputs();
    // Correction bytes in "VD" frames of at most 55 bytes with port byte
    // portByte, written without waiting (the ComNav driver shares it).
    static void ForwardInVdFrames(G2Base& driver, const char* bytes, int length, int portByte);

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override;
    int SetAntenna() override;
    int SetElevationMask(int degrees) override;
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override { return 1; }
    int RequestSatellites() override { return 1; }
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return 1; }
    int SetOutputRate(int rateCode) override { return SetOutputRateCode(rateCode); }
    int GetOutputRate() override { return m_rateCode; }
    // rateCode: 2 for 2 Hz, 4 for 5 Hz, else 1 Hz.
    int SetOutputRateCode(int rateCode);
    int GetCurrentLogFile(CString& name) override;
    int SendOccupationEvent(int kind, const char* name, const char* unused) override;
    int IsRinexLogging() override { return 1; }
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int SupportsCorrections() override { return 1; }
    int StartCorrections(int task, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override;
    // Latitude and longitude in degrees, height in metres (ground mark).
    int StartBaseAt(double latitude, double longitude, double height, int stationId);
    int QueryBasePosition() override { return 1; }
    int GetLinkInfoItems() override;
    int ForwardCorrections(const char* bytes, int length) override;
    int ParseMessage(const char* frame, int length, int& status) override;

    // The source table and caster connection through the controller's
    // internet link, shared with the ComNav driver.
    static int RequestSourcetableFor(G2Base& driver);
    static int ConnectCasterFor(G2Base& driver, const char* mountpoint, int uploadPosition);

    int GetBoardKind() const { return m_boardKind.load(); }
    int GetRadioKind() const { return m_radioKind.load(); }
    int GetRemaining() const { return m_remaining.load(); }
    int GetRateCode() const { return m_rateCode; }
    // The keep-alive thread's state, for tests: 1 while it re-requests.
    int IsKeepAliveArmed() const { return m_armed.load(); }
    // StartOutputs calls made by the keep-alive thread so far.
    int KeepAliveStarts() const { return m_keepAliveStarts.load(); }
    void Signal(Event e);
    // Reports dropped for lack of room or a lost page.
    int DroppedStreams() const { return m_dropped.load(); }

private:
    void KeepAliveThread();
    int FrameSource(int source) const;
    void EndAssembly();
    void AppendStream(int marker, const unsigned char* data, int n);
    void DecodePacket();
    void DecodeSentence();
    int ParseModuleReply(const unsigned char* f, int n, int& status);
    void ParseInfo();

    std::atomic<int> m_boardKind{0};
    std::atomic<int> m_radioKind{0};
    int m_forwardCount = 100;
    std::atomic<int> m_remaining{0};
    int m_rateCode = 1;
    unsigned char m_assembly[kAssemblySize] = {};
    int m_fill = 0;
    int m_stream = 0;  // 1 "RG", 2 "RH"
    unsigned char m_info[kInfoSize] = {};
    int m_infoParts = 0;
    dcp::GsofReport m_pages;
    oemlog::UsedIds m_used;
    double m_occupationStart = 0.0;
    int m_expectedModemStatus = 255;
    ULONGLONG m_modemConnectTime = 0;
    std::atomic<int> m_dropped{0};

    // The keep-alive thread's events: bits of Event, and the arm request
    // the last "BumpOn" or "BumpOff" made, so that neither is lost when
    // both come between two wake-ups.
    std::mutex m_eventMutex;
    unsigned m_events = 0;
    int m_armRequest = 0;
    int m_wake = -1;  // eventfd that wakes the thread's poll
    std::atomic<int> m_armed{0};
    std::atomic<int> m_keepAliveStarts{0};
    std::thread m_keepAlive;
};

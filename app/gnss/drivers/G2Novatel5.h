// The driver of the OEM4-generation receivers (and of other makes that take
// the same abbreviated ASCII command set): one command a line, "<OK" and
// "<ERROR" responses, ASCII "#...A" logs, NMEA sentences and binary logs
// behind the sync bytes AA 44 12. Model 0x20001 carries every text command
// inside its own '^' packets; 0x30010 and 0x2000001 add '$' modem frames and
// a BREVIK-driven GSM modem; 0x1000002 reaches its modem through a
// pass-through port with hex-encoded control records.
//
// A log whose CRC-32 fails (binary, or the "*xxxxxxxx" of an ASCII log) and
// an NMEA sentence whose "*hh" fails are dropped with one trace line: they
// store nothing and complete nothing.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/gnss/G2Base.h"

class ModemControlRecord;

class G2Novatel5 : public G2Base {
public:
    // PRNs kept of the GSA sentences since the list was last emptied; four
    // GNGSA sentences of twelve fill it, later PRNs are dropped.
    static constexpr int kMaxUsed = 64;

    explicit G2Novatel5(CGPSConfig* profiles);
    ~G2Novatel5() override;

    // One command line (CR LF added): 0 done, 1 refused, 2 no reply.
    // timeoutSeconds -1: the driver default. Model 0x20001 sends it as
    // packet 11 (0 acknowledged, else 1) and ignores the other arguments.
    virtual int SendLine(const char* text, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000);
    // A modem control record as "sendhex <port> <count> <hex>"; a record
    // whose hex text would not fit the command is refused (status 1) and
    // nothing is sent.
    int SendHex(const ModemControlRecord& record, int timeoutSeconds = -1);
    // "yyyymmdd" and up to six digits of "hhmmss" as a framework date.
    static double MakeFileDate(const CString& date, const CString& time);

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override { return PowerOffReceiver(switchOff); }
    int PowerOffReceiver(int switchOff);
    int SetBaudRate(int rate) override;
    int SetAntenna() override;
    int SetElevationMask(int degrees) override;
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override;
    int QueryLBandStatus() override;
    int RequestSatellites() override;
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return SetDynamicsMode(1, 1); }
    int SetDynamicsMode(int mode, int apply);
    int SetStaticInit(int flag) override { return SetStaticInitFlag(flag); }
    int SetStaticInitFlag(int flag);
    int SetConstellations() override { return SetConstellationMask(m_selectedConstellations); }
    int SetConstellationMask(int mask);
    int ResetReceiver() override;
    int ResetWorkMode() override;
    int QueryMemory() override;
    int ListLogFiles() override;
    int GetCurrentLogFile(CString& name) override;
    int StartLogging(const char* fileName, int rateCode, int format) override;
    int StopLogging() override;
    int SendOccupationEvent(int kind, const char* first, const char* second) override;
    int DeleteLogFiles() override { return DeleteLogFile("*"); }
    int DeleteLogFile(const char* name);
    // Raises position's height by the antenna height to the L1 phase centre
    // (the caller's record keeps the raised height) and sends the seed.
    int SetSeed(G2DataPosGeod& position);
    int ResetRtkEngine() override;
    int SetLBandConfig() override;
    int QueryLBandConfig() override;
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int SupportsCorrections() override { return 1; }
    int StartCorrections(int linkKind, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override;
    // Latitude, longitude (degrees), height of the mark (metres), station id.
    int StartBaseAt(double latitude, double longitude, double height, int stationId);
    int QueryBasePosition() override { return QueryBasePositionInto(nullptr, nullptr, nullptr); }
    int QueryBasePositionInto(double* latitude, double* longitude, double* height);
    int GetLinkInfoItems() override;
    int ParseMessage(const char* frame, int length, int& status) override;

    // Inspection.
    int OutputNesting() const { return m_nesting; }
    int OutputsRunning() const { return m_outputsRunning.load(); }
    std::string CorrectionPort() const;
    void SetCorrectionPort(const std::string& port);
    std::vector<int> UsedSatellites() const;
    CString CurrentLogFileName() const;
    int RejectedFrames() const { return m_rejected.load(); }

protected:
    // The radio packet's code of a port speed (bits a second).
    static unsigned char BaudCode(int baud);
    // The radio configuration of the radio tasks (kinds 3 and 4).
    int RadioTask(int kind, const char* prefix, int model);
    // The command the parser matches replies against, as text.
    virtual CString PendingText() const { return CString(PendingCommand().c_str()); }

    int Send(const std::string& text, int timeoutSeconds = -1) { return SendLine(text.c_str(), timeoutSeconds); }
    int Packet(int code, std::initializer_list<unsigned char> data = {});
    int Packet(int code, const std::vector<unsigned char>& data, unsigned char* reply = nullptr,
               int* replyLength = nullptr);
    UINT Instrument();
    double AntennaHeightL1() const;
    bool IsModel(unsigned code) const { return static_cast<unsigned>(m_modelCode) == code; }
    bool IsBrevikModel() const { return IsModel(0x30010u) || IsModel(0x2000001u); }
    void ChooseCorrectionPort();
    int StartCorrectionsBody(int linkKind, bool& failed);
    int GsmSetUpPackets();
    int DisconnectModem(int maxSends);
    void ConnectedToInternet();

    // Parser parts (G2Novatel5Parse.cpp).
    int ParseBinary(const unsigned char* frame, int length);
    int ParseText(CString text, const CString& pending, int& status);
    void ParseBestPos(const CString& s, const CString& header);
    void ParseLBandStat(const CString& s);
    void ParseLBandInfo(const CString& s);
    int ParsePass(const CString& s, int& status);
    int ParseBrevik(const CString& s, const CString& pending, int& status);
    void AddUsed(const CString& s);
    void FinishSatellites();
    void AddSatelliteGroups(const CString& s);
    void Reject(const char* why, const char* frame, int length);

    int m_nesting = 0;
    std::atomic<int> m_outputsRunning{0};
    mutable std::mutex m_textMutex;
    std::string m_correctionPort;
    std::string m_passText;  // the carried text of the previous "#PASS" frame
    int m_sourcetableState = 0;
    CString m_tableLine;
    bool m_tableLineStarted = false;
    CString m_logFileName;
    std::vector<int> m_used;
    bool m_gngsaSeen = false;
    G2DataPosGeod m_fixed;
    std::atomic<int> m_rejected{0};
    // The smaller log set of the packet-framed receivers: the position,
    // DOP, baseline, satellite, version, fix and file logs, and the binary
    // reference-station log.
    bool m_packetLogSet = false;
};

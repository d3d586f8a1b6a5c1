// The driver of the Ashtech receivers: $PASHS settings and $PASHQ queries
// answered by $PASHR replies ("ACK", "NAK" or data) and NMEA sentences;
// positions polled once a second; the receiver's UHF radio, its GSM modem
// (direct IP or NTRIP, with the caster's source table) and raw-data logging
// in the receiver's memory.
//
// A line whose "*hh" checksum fails is dropped with one trace line.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/gnss/G2Base.h"

class G2Thales : public G2Base {
public:
    static constexpr int kMaxFiles = 99;

    explicit G2Thales(CGPSConfig* profiles);
    ~G2Thales() override;

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override { return PowerOffReceiver(switchOff); }
    int PowerOffReceiver(int powerOff);
    int SetAntenna() override;
    int SetElevationMask(int degrees) override;
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override;
    int RequestSatellites() override;
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return SetDynamicsMode(1, 1); }
    int SetDynamicsMode(int mode, int apply);
    int SetConstellations() override { return SetConstellationMask(m_selectedConstellations); }
    int SetConstellationMask(int mask);
    int ResetReceiver() override;
    int ResetWorkMode() override { return 1; }
    int QueryMemory() override;
    int ListLogFiles() override;
    int GetCurrentLogFile(CString& name) override;
    // siteName: the receiver keeps four characters; rateCode of
    // G2Base::RateToMilliseconds.
    int StartLogging(const char* siteName, int rateCode, int format) override;
    int StopLogging() override;
    int SendOccupationEvent(int kind, const char* first, const char* second) override;
    int IsRinexLogging() override { return 1; }
    int DeleteLogFiles() override { return DeleteLogFile("*", 0); }
    // name "*": every file; else the file of index.
    int DeleteLogFile(const char* name, int index);
    int ResetRtkEngine() override;
    int CanResetRtkEngine() override { return 1; }
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int SupportsCorrections() override { return 1; }
    int StartCorrections(int linkKind, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override;
    // Latitude, longitude (degrees), height of the ground mark (metres).
    int StartBaseAt(double latitude, double longitude, double height, int stationId);
    int QueryBasePosition() override { return QueryBasePositionInto(nullptr, nullptr, nullptr); }
    int QueryBasePositionInto(double* latitude, double* longitude, double* height);
    int GetLinkInfoItems() override;
    int ParseMessage(const char* frame, int length, int& status) override;

    // The receiver's baud code of a rate (bits per second).
    static int BaudCode(int baud);
    // "ddmm.mmmmmmmmmm,N,dddmm.mmmmmmmmmm,E,h.hhh" of a position (degrees,
    // metres as given).
    static std::string PositionText(double latitude, double longitude, double height);

    std::string CorrectionPortLetter() const;
    int FileCount() const { return m_fileCount.load(); }
    int RejectedFrames() const { return m_rejected.load(); }

private:
    int Send(const std::string& text, int timeoutSeconds = -1);
    void TakePosition(const CString& s);
    int TakeSatellites(const CString& s);
    void TakeRadio(const CString& s, int& status);
    void TakeFileList(const CString& s);
    void TakeSourcetableRecord(const CString& s);

    mutable std::mutex m_textMutex;
    std::string m_portLetter;
    G2DataPosGeod m_basePosition;
    std::atomic<int> m_fileCount{0};
    std::atomic<int> m_filePage{-1};
    std::atomic<int> m_outputsRunning{0};
    std::atomic<int> m_rejected{0};
};

// The driver of the Tarvel receivers: SET/GET/LOG command lines answered by
// "@GNSS" replies, NMEA sentences, the "@GEREF" and "@GEVCV" sentences and,
// on the models 0x80010001 and 0x80020001, OEM-format binary position and
// reference-station logs. Corrections reach the receiver's Bluetooth link in
// CC 33 frames with a CRC-32.
//
// A line whose "*hh" checksum fails and a binary log whose CRC-32 fails are
// dropped with one trace line.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/gnss/G2Base.h"

class G2Tarvel : public G2Base {
public:
    // Payload bytes of one correction frame (its length field is 16 bits).
    static constexpr int kMaxFramePayload = 65535;
    static constexpr int kMaxUsedIds = 50;
    // Status queries of ConnectModemToCaster before it gives up.
    static constexpr int kMaxStatusPolls = 60;

    explicit G2Tarvel(CGPSConfig* profiles);
    ~G2Tarvel() override;

    // One command line; timeoutSeconds 0: written, no reply awaited. The
    // status of G2Base::SendCommand (0 good).
    int Send(const std::string& command, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000);

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override { return PowerOffReceiver(switchOff); }
    int PowerOffReceiver(int switchOff);
    int SetAntenna() override;
    int SetElevationMask(int degrees) override;
    int SendElevationMask(int degrees);
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override;
    int RequestSatellites() override;
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return 1; }
    int SetConstellations() override { return SetConstellationMask(m_selectedConstellations); }
    int SetConstellationMask(int mask);
    int GetConstellations(int& mask) override;
    // Baud code and rate codes of ZDA, GGA, GSA, GSV, VTG, GLL, GNS, RMC, GST.
    // The port and the GNS rate are not used: the receiver outputs NMEA on
    // its external port only and has no GNS sentence.
    int SetNmeaOutputs(int port, int baudCode, const int rates[kNmeaOutputRates]) override;
    int GetNmeaOutputs(int& port, int& baudCode, int rates[kNmeaOutputRates]) override;
    int ResetReceiver() override { return 1; }
    int ResetWorkMode() override { return 1; }
    int QueryMemory() override { return 1; }
    int GetCurrentLogFile(CString& name) override;
    int FormatMemory() override;
    int StartLogging(const char* fileName, int rateCode, int format) override;
    int StopLogging() override;
    int SendOccupationEvent(int kind, const char* first, const char* second) override;
    int ResetRtkEngine() override;
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int SupportsCorrections() override { return 1; }
    int StartCorrections(int linkKind, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override;
    int StartBaseAt(double latitude, double longitude, double height, int siteId);
    int QueryBasePosition() override { return QueryBasePositionInto(nullptr, nullptr, nullptr); }
    int QueryBasePositionInto(double* latitude, double* longitude, double* height);
    int GetLinkInfoItems() override;
    int ForwardCorrections(const char* bytes, int length) override;
    int ParseMessage(const char* frame, int length, int& status) override;

    // Rate codes of G2Base and the receiver's millisecond rates.
    static int LogRateToMs(int rateCode);
    static int MsToLogRate(int ms);
    // Reflected CRC-32 (0xEDB88320), initial 0, no final inversion.
    static std::uint32_t Crc32(const unsigned char* bytes, int count);
    // The CC 33 frames of a correction stream, each at most kMaxFramePayload.
    static std::vector<std::string> MakeCorrectionFrames(const char* bytes, int length);
    // An NMEA "dddmm.mmmm" angle; negative for "S" and "W"; 0 when empty.
    static double ParseDegrees(const CString& number, const CString& hemisphere);
    // The baseline of the working position: rover minus reference. 0 (and a
    // zero baseline) without corrections or a reference position.
    int ComputeBaseline();

    // The reference-station poll thread; Stop always joins it.
    int StartReferenceTimer();
    int StopReferenceTimer();
    bool ReferenceTimerRunning() const { return m_timer.joinable(); }

    // Read-back state.
    int SystemMode() const { return m_systemMode.load(); }
    int DataLink() const { return m_dataLink.load(); }
    int RecordStatus() const { return m_recordStatus.load(); }
    int NetworkStatus() const { return m_networkStatus.load(); }
    int Variant() const { return m_variant.load(); }
    int CorrectionEpochs() const { return m_correctionEpochs.load(); }
    CString CurrentLogFile() const;
    int RejectedFrames() const { return m_rejected.load(); }

private:
    void ReferenceTimerThread();
    bool IsBinaryModel() const;
    double AntennaHeight() const;  // kind 1 for 0x2000002, else kind 2 (metres)
    int DiffType(int format, bool& failed);
    int QueryStatus(const char* command, int timeoutSeconds = -1);
    void CountEpoch(double age);
    void AddGroups(const CString& s, int system, bool gps);
    void FinishVariant1();
    int ParseBinary(const unsigned char* f, int length);
    int ParseGnssReply(const CString& s, const CString& pending, int& status);
    void StoreGet(const CString& key, const CString& value);
    void Reject(const char* why, const char* frame, int length);

    mutable std::mutex m_textMutex;
    CString m_logFile;
    G2DataPosGeod m_basePosition;
    std::vector<int> m_used;
    DataGSA m_gsa[4];
    DataGSV m_gsv;
    std::atomic<int> m_recordStatus{-1};
    std::atomic<int> m_enabled{0};
    std::atomic<int> m_systemMode{-1};
    std::atomic<int> m_dataLink{-1};
    std::atomic<int> m_modemReady{0};
    std::atomic<int> m_networkStatus{-1};
    std::atomic<int> m_listStatus{-1};
    std::atomic<int> m_variant{0};
    std::atomic<int> m_correctionEpochs{0};
    std::atomic<int> m_rejected{0};
    int m_referenceCounter = 0;
    int m_gngsaCounter = 0;
    bool m_glonassGsaSeen = false;
    int m_satellitesRequest = 0;
    double m_previousAge = -1.0;
    // Written by the reply parser, read by GetNmeaOutputs.
    std::mutex m_nmeaMutex;
    int m_nmeaBaud = 0;
    int m_nmeaRates[8] = {};  // ZDA, GGA, GSA, GSV, VTG, GLL, GST, RMC
    RadioSettings* m_radioBlock = nullptr;

    std::thread m_timer;
    std::mutex m_timerMutex;
    std::condition_variable m_timerChanged;
    bool m_timerStop = false;
    bool m_timerPaused = false;
};

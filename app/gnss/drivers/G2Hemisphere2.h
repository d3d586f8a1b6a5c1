// The driver of the second-generation Hemisphere receivers (models 0x40002
// and 0x40004): the "$J" commands of the first generation, positions from
// binary message 1 ("$BIN" block 1), the multi-function application
// "RTKSBAS", and on model 0x40004 a GSM modem, a UHF radio and an SD card
// behind the receiver's port C, reached with "$JRELAY,PORTC,". Runs as rover
// with corrections over every link, or as reference station, and keeps the
// reference position current with a background query.
//
// A text line whose "*hh" checksum fails is dropped with one trace line; a
// "$BIN" block whose length or sum is wrong is dropped before a field is read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "app/gnss/G2Base.h"

class G2Hemisphere2 : public G2Base {
public:
    static constexpr unsigned kMaxMask = 60;  // degrees
    // Bytes of a "$BIN" block 1: header 8, data 52, sum 2, CR LF.
    static constexpr int kBlock1Data = 52;
    static constexpr int kMaxUsedIds = 24;
    static constexpr int kMaxBeams = 12;
    static constexpr int kThisPortSize = 12;  // 11 characters and the zero byte
    // Base-query thread: the look interval, and the pause after a query
    // (milliseconds).
    static constexpr int kBaseQueryLookMs = 5000;
    static constexpr int kBaseQueryPauseMs = 30000;

    explicit G2Hemisphere2(CGPSConfig* profiles);
    ~G2Hemisphere2() override;

    // One "$J" command line (CR LF added); timeoutSeconds 0: written, no
    // reply awaited. The status of G2Base::SendCommand (0 done); 2 for an
    // empty text.
    int Send(const std::string& text, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000);

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override;
    int SetBaudRate(int rate) override;
    int SetAntenna() override { return 1; }
    int SetElevationMask(int degrees) override;
    // A mask above kMaxMask (degrees) sends nothing and answers 1.
    int SendElevationMask(unsigned mask);
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override;
    int QueryLBandStatus() override;
    int RequestSatellites() override;
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return 1; }
    int SetStaticInit(int value) override { return SetStaticInitValue(value); }
    // value 0: static initialisation on.
    int SetStaticInitValue(int value);
    int SetConstellations() override { return SetConstellationMask(m_selectedConstellations); }
    // mask: bit 4 GLONASS.
    int SetConstellationMask(int mask);
    int ResetWorkMode() override { return 1; }
    int QueryMemory() override;
    int ListLogFiles() override;
    int GetCurrentLogFile(CString& name) override;
    // fileName gets ".bin" appended here; rateCode of G2Base::RateToMilliseconds.
    int StartLogging(const char* fileName, int rateCode, int format) override;
    int StartLoggingNamed(std::string& fileName, int rateCode);
    int StopLogging() override;
    int SetSeedPosition() override;
    // Latitude, longitude (degrees) and height (metres) of seed; the antenna
    // height is added to seed's height, which keeps the sum.
    int SendSeedPosition(G2DataPosGeod& seed);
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
    int ForwardCorrections(const char* bytes, int length) override;
    int ParseMessage(const char* frame, int length, int& status) override;

    // Clears the storage-connected flag, asks the SD card or flash whether it
    // is there and answers what the reply set.
    int QueryStorageConnected();
    // The internal UHF radio of model 0x40004 on or off: 0 when it answered
    // (on) or the switch was taken (off), else non-zero.
    int SetRadioPower(int on);
    // The reference-position query thread; Stop ends its wait at once and
    // always joins it.
    void StartBaseQueryThread();
    int StopBaseQueryThread();
    bool BaseQueryThreadRunning() const { return m_baseQuery.joinable(); }

    // Read-back state.
    int CurrentApplication() const { return m_currentApp.load(); }
    int RtkSbasApplication() const { return m_appRtkSbas.load(); }
    std::string ThisPort() const;
    std::string CurrentLogName() const;
    int GsmStatus(int word) const { return word >= 1 && word <= 3 ? m_gsm[word - 1].load() : -1; }
    int StorageConnected() const { return m_storageConnected.load(); }
    G2DataPosGeod SavedReference() const;
    int RejectedFrames() const { return m_rejected.load(); }
    // "$JRELAY,PORTC,$JSD" (model 0x40004) or "$JFLASH", and its port letter.
    std::string StoragePrefix() const;
    const char* StoragePort() const;
    // "1D 1h 1m 1s" for 90061 s; "0" for 0 or no number.
    static CString DurationText(const CString& field);

protected:
    bool HasPortC() const { return static_cast<unsigned>(m_modelCode) == 0x40004u; }

private:
    int ParseBinary(const unsigned char* f, int length);
    int ParseText(const CString& r, int& status);
    int ParseRadioReply(const CString& r, const CString& f2, const CString& c, int& status);
    void ParseSentence(const CString& r, const CString& c1, const CString& c2, int& complete);
    void MarkUsedAndSort();
    void BaseQueryThread();
    std::string CorrectionPortName() const;
    // The commands of the GSM modem's direct connection; 0 done.
    int ConnectDirect();
    // "$GSM,STATUS" polls until word 1 is 24 (and word 2 is 8 when ntrip);
    // 0 connected.
    int PollGsm(int firstStatus, bool ntrip);
    double AntennaHeight() const;

    std::atomic<int> m_currentApp{-1};
    std::atomic<int> m_appRtkSbas{-1};
    mutable std::mutex m_textMutex;
    char m_thisPort[kThisPortSize] = {};
    std::string m_logName;
    G2DataPosGeod m_savedReference;
    std::atomic<int> m_gsm[3] = {-1, -1, -1};
    // The radio record the "$>JRADIO" replies fill while a radio read runs.
    std::atomic<RadioSettings*> m_radioQuery{nullptr};
    // Monitor thread only.
    int m_firstGsa = 0;
    int m_secondGsa = 0;
    int m_usedCount = 0;
    int m_usedIds[kMaxUsedIds] = {};
    std::atomic<int> m_satelliteRequest{0};
    std::atomic<int> m_storageConnected{0};
    std::atomic<int> m_listing{0};
    std::atomic<int> m_rejected{0};

    std::thread m_baseQuery;
    std::mutex m_baseQueryMutex;
    std::condition_variable m_baseQueryChanged;
    bool m_baseQueryStop = false;
    std::atomic<bool> m_baseQueryPause{false};
};

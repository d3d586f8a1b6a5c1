// The driver of the Heltra receivers (brand 0x20000000): bracketed text
// commands and replies, bracketed binary messages checked with
// CRC-16/XMODEM, corrections handed over in "[PACKB]" frames, the Zephlar
// L-band service (also over IP, with an automatic fail-over to it), base
// mode, the internal radio, and raw-data logging to the receiver's drive.
//
// Every binary message is checked for its length and CRC before a field is
// read; bodies shorter than the offsets a decoder reads are rejected with
// status 1. The driver's own threads (the fail-over thread, the service
// transport's worker) are joined before any member goes.
//
// Where the L-band records keep the Zephlar values (the record's generic
// slots, see G2DataLBandConfig's named accessors):
//   ZLSTATUS1B: lband.values[0] status word, lband.text beam, lband.lockText
//   demodulator state, lband.signal SNR, lband.reals[0..1] the two values
//   kept in lock, lband.value status bits, lband.statusTexts[0] licence text.
//   ZLSATLIST1B: lband.satelliteCount, satelliteTables[0] ids,
//   satelliteTables[3] status bytes, satelliteValues[0] the double value,
//   satelliteValues[1] the signal value.
//   ZLLICENSEB: accuracyText, subscriptionKind, regionText, netsText, flag,
//   subscriptionDates[0..1].
//   RTGQUICKSTART: identifierTexts[0] state number, identifierTexts[1] state
//   text, moreReals[0..1] the two quick-start values.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "app/gnss/G2Base.h"

class CGPSPosition;

class G2Heltra : public G2Base {
public:
    static constexpr int kMaxUsedIds = 100;
    static constexpr int kPackbBlock = 480;      // correction bytes per "[PACKB]" frame
    static constexpr int kPackbBufferSize = 530;
    static constexpr int kLBandSlots = 12;
    static constexpr DWORD kFailoverMs = 299999;  // milliseconds without lock before the fail-over
    static constexpr unsigned short kCasterPort = 2101;
    // The Zephlar casters of the service over IP: configuration values, set
    // with SetServiceCasters (the defaults never resolve).
    static constexpr const char* kDefaultCaster1 = "zl1.heltra.invalid";
    static constexpr const char* kDefaultCaster2 = "zl2.heltra.invalid";

    explicit G2Heltra(CGPSConfig* profiles);
    ~G2Heltra() override;

    // The send routine of the drivers whose commands are text lines: the text
    // with CR LF through driver.SendCommand. unused is kept for the callers'
    // argument lists. The status: 0 done, 1 refused, 2 no reply (also for a
    // text too long for the command buffer).
    static int SendCommand(G2Base& driver, const char* text, int unused, int timeoutSeconds, int tries = 1,
                           int pauseMs = 1000);
    // This driver's commands: timeoutSeconds -1 the default reply wait.
    int Send(const std::string& text, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000);

    // --- Checks and field helpers ---
    // CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no XOR.
    static std::uint16_t Crc16(const unsigned char* bytes, int count);
    // One "[PACKB]" frame of m (at most kPackbBlock) bytes into out
    // (kPackbBufferSize bytes): its length m + 25.
    static int BuildPackb(const unsigned char* bytes, int m, int formatCode, unsigned char* out);
    // Bracket-aware fields: "[NAME]" is field 1 with its bracket kept.
    static int CountReplyFields(const CString& text);
    static int GetReplyField(const CString& text, int n, CString& out);
    static double GetReplyFieldDouble(const CString& text, int n);
    static int GetReplyFieldInt(const CString& text, int n);
    // 1 when the pending command "[OUTPUT]<name>,ONCE" asked for the message
    // called name ("[<name>]").
    static int IsOnceReply(const CString& name, const CString& field1, const CString& field2, const CString& field3);
    // East, north, up (metres) at latitude, longitude (degrees) into earth-
    // centred X, Y, Z.
    static void BaselineToCartesian(double latitude, double longitude, double east, double north, double up,
                                    double& x, double& y, double& z);
    // Epoch in years of a date: year + day of year / 365.
    static double EpochOf(int year, int dayOfYear) { return year + dayOfYear / 365.0; }

    // --- Receiver operations ---
    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override { return PowerOffReceiver(switchOff); }
    // off 1: the receiver is shut down after its settings were saved.
    int PowerOffReceiver(int off);
    int SetBaudRate(int rate) override;
    int SetAntenna() override;
    int SetElevationMask(int degrees) override;
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override;
    int QueryServiceStatus(int flags) override { return QueryServiceStatusFlags(flags); }
    // flags: 1 reference station, 2 subscription, 4 quick start.
    int QueryServiceStatusFlags(int flags) override;
    int RequestSatellites() override;
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return SetDynamicsMode(1, 1); }
    int SetDynamicsMode(int mode, int apply);
    int SetConstellations() override { return SetConstellationMask(m_selectedConstellations); }
    int SetConstellationMask(int mask);
    int SetGlonassBias(int mode, int source, double value) override;
    int GetGlonassBias(int& mode, int& source, double& value) override;
    int SupportsGlonassBias() override { return 1; }
    int ResetReceiver() override;
    int ResetWorkMode() override { return 1; }
    int QueryMemory() override;
    int ListLogFiles() override;
    int GetCurrentLogFile(CString& name) override;
    int FormatMemory() override;
    // fileName is not sent (the receiver names its files); see StartLoggingNamed.
    int StartLogging(const char* fileName, int rateCode, int format) override;
    // name (at most size bytes with its zero) gets the receiver's file name.
    int StartLoggingNamed(char* name, int size, int rateCode);
    int StopLogging() override;
    int SetLogAutoStart(int on) override { return SetLogAutoStartOn(on); }
    int SetLogAutoStartOn(int on);
    int GetLogAutoStart(int& on) override { return GetLogAutoStartFlag(on); }
    int GetLogAutoStartFlag(int& on);
    int DeleteLogFiles() override { return DeleteLogFile("*"); }
    // name or "*"; always 1.
    int DeleteLogFile(const char* name);
    // The last position of the receiver as the seed (action 1).
    int SetSeedPosition() override;
    // action 1 start with seed (degrees, metres; the height gets the antenna
    // height added, seed keeps the sum), 2 cancel, 3 reset.
    int SendSeedPosition(G2DataPosGeod& seed, int action);
    int ResetRtkEngine() override;
    int SetLBandConfig() override { return ConfigureLBand(4); }
    int QueryLBandConfig() override { return ConfigureLBand(3); }
    // kind 3 query, 4 write, other the rover preset.
    int ConfigureLBand(int kind);
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int SupportsCorrections() override { return 1; }
    // linkKind 1 rover, 2 base, 3 read and 4 write the internal radio (the
    // driver's radio record).
    int StartCorrections(int linkKind, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override;
    // Latitude, longitude (degrees), height of the ground mark (metres).
    int StartBaseAt(double latitude, double longitude, double height, int stationId);
    int GetLinkInfoItems() override;
    int ForwardCorrections(const char* bytes, int length) override;
    int ForwardCorrectionsAlt(const char* bytes, int length) override;
    int ParseMessage(const char* frame, int length, int& status) override;

    // --- Zephlar service ---
    // stop 1, or a configuration without the service over IP: the service
    // transport stopped. Else logs in and starts it; 1 running.
    int StartServiceOverIp(int stop);
    // Selects the service over IP and starts the fail-over thread (once at a
    // time).
    void StartServiceFailover();
    // Waits for the fail-over thread to end (tests, the destructor).
    void JoinFailover();
    // Latitude, longitude (degrees), height (metres) from the service frame
    // into the profile's datum at the current epoch, in place.
    void ServiceToLocalDatum(double& latitude, double& longitude, double& height);
    // X, Y, Z (metres) by the profile's datum set: reverse 0 service frame to
    // local, 1 back; 0 when the mode has no set.
    int TransformByProfile(double epoch, int reverse, double& x, double& y, double& z);
    // Epoch of the current date (year + day of year / 365; -1 when unknown).
    double CurrentEpoch();
    // The conversion service (not owned; null: the GNSS manager's, or a
    // driver's own when there is none).
    void SetPositionService(CGPSPosition* service) { m_positionService = service; }
    CGPSPosition& PositionService();
    G2Internet& GetServiceInternet() { return *m_service; }
    // The two casters of the service over IP.
    void SetServiceCasters(const char* first, unsigned short firstPort, const char* second,
                           unsigned short secondPort);

    // --- Read-back state ---
    const std::string& GetReceiverProfile() const { return m_profileName; }
    const std::string& GetCorrectionPort() const { return m_correctionPort; }
    CString GetLastRtkMode() const { return m_lastRtkMode; }
    int GetGlonassOption() const { return m_glonassOption; }
    int GetUsedCount() const { return m_usedCount; }
    const std::string& GetProductText(int n) const { return n == 1 ? m_product1 : m_product2; }
    const std::string& GetGpsWeekText() const { return m_gpsWeek; }
    ULONGLONG GetLastLockTick() const { return m_lastLockTick.load(); }
    void SetLastLockTick(ULONGLONG tick) { m_lastLockTick.store(tick); }
    int FailoverStarts() const { return m_failoverStarts.load(); }

protected:
    double AntennaHeight() const;
    int ModelIs(unsigned code) const { return static_cast<unsigned>(m_modelCode) == code ? 1 : 0; }

private:
    // Dispatch parts (G2HeltraParse.cpp).
    int ParseBinary(const unsigned char* f, int length, const CString& name, int k, const CString* command,
                    int& status);
    int ParseText(const CString& reply, const CString& name, const CString* command, int& status);
    int ParseAnyTimeReply(const CString& r, const CString& name, const CString* command, int& status,
                          int& complete);
    int ParseAnswer(const CString& r, const CString& name, const CString* command, int& status);
    int ParsePvt(const unsigned char* body, int n, unsigned week, std::uint32_t tow, int timeStatus);
    int ParseChannels(const unsigned char* body, int n);
    int ParseRtkStatus(const unsigned char* body, int n, const unsigned char* star);
    int ParseLicense(const unsigned char* body, int n);
    int ParseSatList(const unsigned char* body, int n);
    int ParseZlStatus(const unsigned char* body, int n);
    void ParseEcho(const unsigned char* body, int n);
    int ParseDirLine(const CString& r, int& status);
    int ParseLogState(CString r, const CString* command, int& status);
    int ParseDrive(CString r, const CString* command, int& status);
    int ParseFormat(CString r, int& status);
    int SelectProfile();
    int AlternateSatellite();
    void ProbeCasters();
    int ForwardInPackb(const char* bytes, int length, int formatCode);
    // The port settings command for a 0-based port index.
    int SendPortSettings(int portIndex, int baud, int dataBits, int stopBits, int parity, int flow);
    void FailoverThread();

    std::string m_profileName = "NONE";
    std::string m_correctionPort;
    CString m_lastRtkMode;
    int m_glonassOption = 0;
    int m_logAutoStart = 0;
    int m_biasMode = 0, m_biasSource = 0;
    double m_biasValue = 0.0;
    std::atomic<RadioSettings*> m_radioRecord{nullptr};
    std::unique_ptr<G2Internet> m_service;
    std::thread m_failover;
    std::atomic<int> m_failoverRunning{0};
    std::atomic<int> m_failoverStarts{0};
    std::string m_product1, m_product2;
    std::string m_gpsWeek;
    int m_casterProbeDone = 0;
    int m_caster1Available = 0, m_caster2Available = 0;
    std::atomic<ULONGLONG> m_lastLockTick{0};
    std::string m_caster1 = kDefaultCaster1, m_caster2 = kDefaultCaster2;
    unsigned short m_caster1Port = kCasterPort, m_caster2Port = kCasterPort;
    CGPSPosition* m_positionService = nullptr;
    std::unique_ptr<CGPSPosition> m_ownPosition;
    // Monitor thread only.
    CString m_keptFileName;  // the last file of the listing so far
    int m_usedIds[kMaxUsedIds] = {};
    int m_usedCount = 0;
};

// The driver of the newer Davro receivers: the maker's NMEA-framed sentences
// $PDVRQ (query), $PDVRS (setting) and $PDVRR (reply, "ACK"), each sent with
// its "*hh" checksum and matched with the one reply the send lock lets wait.
// Positions come from the receiver's TPV output, checked against a latency
// tolerance; corrections reach the receiver over a cable or radio device on
// one of its ports, over its own modem, or from the controller's internet
// link into its network port 48888.
//
// A received line whose "*hh" checksum fails is dropped with one trace line;
// a line without a checksum is read as it is.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/gnss/G2Base.h"

class G2Davro2 : public G2Base {
public:
    explicit G2Davro2(CGPSConfig* profiles);
    ~G2Davro2() override;

    // The send routine: command without checksum; "*hh" and CR LF are
    // appended. timeoutSeconds -1: 5 s. Status 0 done, 1 refused, 2 no reply.
    int SendSentence(const char* command, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000);

    // --- Codes of the protocol ---
    // The receiver's interval code of a G2 rate flag (1 -> 150, 16 -> 4 once
    // a second, ...); 0 for a flag without one.
    static int RateCode(int rateFlag);
    // The same code as the logging commands write it; empty from 2048 on.
    static std::string RateText(int rateFlag);
    // Serial-port capability flag of a receiver baud code 1..10; 8 otherwise.
    static int BaudFlagOfCode(int code);
    // Receiver baud code of a capability flag; 0 when it has none.
    static int BaudCodeOfFlag(int flag);
    // "ddmmyy" and "hhmmss" as a framework date; the invalid value -1.0 when
    // they make no date.
    static double ParseDateTime(const CString& date, const CString& time);
    // -1 "None"; 0..10 "%d%%" of ten times the code; anything else "Error".
    static CString BatteryText(int level);
    // Signed degrees and minutes "dddmm.mmmmmmmmmm" with ten decimals, at
    // least two digits of degrees: 49.5 "4930.0000000000", -0.5
    // "-0030.0000000000"; minutes that round to 60 carry into the degrees.
    static std::string FormatLatLon(double degrees);
    // Receiver position quality to solution-type code.
    static UINT SolutionOfQuality(int quality);
    // A signed "dddmm.mmmm" value in decimal degrees.
    static double DegreesOfNmea(double value);

    // --- Operations ---
    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override;
    int PowerOffSwitch(int switchOff);
    int SetAntenna() override;
    int SetElevationMask(int degrees) override;
    int SetCutOff(int degrees);
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override;
    int RequestSatellites() override;
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return SetDynamicsMode(1); }
    int SetDynamicsMode(int mode);
    int SetConstellations() override { return SetConstellationMask(m_selectedConstellations); }
    int SetConstellationMask(int mask);
    int GetConstellations(int& mask) override;
    // portKind 2 receiver port 1, 4 port 2, other port 0; baudFlag a
    // capability flag; the receiver has no GST output, so that rate is
    // ignored and read back as 0.
    int SetNmeaOutputs(int portKind, int baudFlag, const int rates[kNmeaOutputRates]) override;
    int GetNmeaOutputs(int& portKind, int& baudFlag, int rates[kNmeaOutputRates]) override;
    int QueryMemory() override;
    int ListLogFiles() override;
    int GetCurrentLogFile(CString& name) override;
    int StartLogging(const char* fileName, int rateCode, int format) override;
    int StopLogging() override;
    int SendOccupationEvent(int kind, const char* first, const char* second) override;
    int IsRinexLogging() override { return m_rinexLogging.load(); }
    int DeleteLogFiles() override { return DeleteLogFile("*"); }
    int DeleteLogFile(const char* name);
    int ResetRtkEngine() override;
    int CanResetRtkEngine() override { return 1; }
    int AcceptsCorrectionMode() override;
    int SupportsCorrections() override { return 1; }
    int RequestSourcetable(int details) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int StartCorrections(int linkKind, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override;
    // latitude, longitude in degrees, height in metres of the antenna's
    // reference; id the station number.
    int StartBaseAt(double latitude, double longitude, double height, int id);
    int QueryBasePosition() override;
    int QueryBasePositionInto(double* latitude, double* longitude, double* height);
    int GetLinkInfoItems() override;
    int ForwardCorrections(const char* bytes, int length) override;
    int ParseMessage(const char* frame, int length, int& status) override;
    int ResetDataPort() override;
    int EnableConfig4096() override;
    int DisableConfig4096() override;
    int GetAuxState() override { return m_option4096.load(); }

    int SetDataPort(UINT instrumentType, const char* port);
    void ReportReceiverMessage();

    // --- State the tests read ---
    std::string CorrectionsPort() const;
    CString ActiveConfiguration() const;
    CString LastReceiverMessage() const;
    int StreamActive() const { return m_streamActive.load(); }
    int FilesListed() const { return m_filesListed.load(); }
    int ModemInitialised() const { return m_modemInitialised.load(); }
    int InternetConnected() const { return m_internetConnected.load(); }
    int CasterConnected() const { return m_casterConnected.load(); }
    int ConnectionEstablished() const { return m_connectionEstablished.load(); }
    int Port1BaudFlag() const { return m_port1Baud.load(); }
    int RejectedLines() const { return m_rejected.load(); }
    G2DataPosGeod BasePosition() const;
    // The latency of the previous TPV line (ms), one value for the program.
    static void SetPreviousLatency(double ms);
    static double PreviousLatency();

private:
    double LatencyTolerance();
    int CountFailure(int status, int& failures)
    {
        if (status != 0)
            ++failures;
        return status;
    }
    int Send(const std::string& command, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000)
    {
        return SendSentence(command.c_str(), timeoutSeconds, tries, pauseMs);
    }
    bool WaitFlag(const std::atomic<int>& flag, int seconds);
    UINT Instrument();
    void SetCorrectionsPortFromProfile();
    // Format code, value B, value C of the rover stream.
    void RoverCodes(std::string& format, std::string& b, std::string& c) const;
    void BaseCodes(std::string& f, std::string& x, std::string& y, std::string& list) const;
    int ListFolder(const char* form);
    int StartRadio(int linkKind, int& failures);
    int StartModem(int linkKind, int& failures);
    // The external-antenna value (CTL 512) is only known to one model, and
    // only on its third port.
    bool ExternalAntennaApplies(bool modelOffersIt);
    int StartInternet(int& failures);
    int StartBaseFromProfile();

    mutable std::mutex m_textMutex;  // the texts the parser and operations share
    std::string m_correctionsPort = "3";
    CString m_activeConfiguration;
    CString m_lastMessage;
    std::string m_currentLogFile;
    G2DataPosGeod m_basePosition;

    std::timed_mutex m_latencyMutex;  // "MutexForLatencyTolerance"
    double m_latencyTolerance = 1200.0;  // milliseconds

    std::atomic<int> m_logState{0};
    std::atomic<int> m_rinexLogging{0};
    std::atomic<int> m_listingContinues{0};
    std::atomic<int> m_filesListed{0};
    std::atomic<int> m_modemInitialised{0};
    std::atomic<int> m_internetConnected{0};
    std::atomic<int> m_casterConnected{0};
    std::atomic<int> m_connectionEstablished{0};
    double m_antennaValues[4] = {};  // metres, from the ANT reply
    std::atomic<int> m_antennaReplied{0};  // an ANT reply (not a bare ACK) came
    std::atomic<ULONGLONG> m_lastTpvTick{0};
    std::atomic<int> m_option4096{0};
    std::atomic<int> m_streamActive{0};
    std::atomic<int> m_constellations{0};
    std::atomic<int> m_port1Baud{8};
    int m_nmeaRates[8] = {};
    std::atomic<int> m_rejected{0};
};

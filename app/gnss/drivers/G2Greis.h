// The GREIS command layer and message parser that the G2Javad and G2Velmor
// drivers share: one text command per line ("%ack%set,...", "%req%print,...")
// ended with LF CR, replies "RE" + three characters + the echoed tag, text
// messages (NAVPOS, BASLIN, POSCOV, DLINK) and NMEA satellite sentences.
// Where the two receiver families differ the dialect decides.
//
// A line whose GREIS "@hh" or NMEA "*hh" checksum fails is dropped with one
// trace line: it stores nothing and completes no command.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/gnss/G2Base.h"

class G2Greis : public G2Base {
public:
    enum class Dialect { Javad, Velmor };
    static constexpr int kMaxUsedSatellites = 50;
    // Longest command text; the send routine adds LF CR.
    static constexpr int kMaxCommand = 1997;

    G2Greis(CGPSConfig* profiles, Dialect dialect);
    ~G2Greis() override;

    // Sends command with LF CR. timeoutSeconds -1: the reply time-out (5 s);
    // 0: no wait. Status 0 accepted, 1 refused, 2 no reply (also for a text
    // longer than kMaxCommand).
    int SendGreisCommand(const char* command, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000);

    // "S12o30'0\"" and the like in degrees, south and west negative; 0 when
    // degrees, minutes or seconds are missing.
    static double ParseGreisAngle(const CString& text);
    // date "ddmmyy" (empty: the clock's date), time "hhmmss..." as a
    // framework date; a time under six characters keeps the clock's time of
    // day. -1.0 when they make no date.
    static double MakeDateTime(const CString& date, const CString& time);

    // --- Common operations ---
    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override { return PowerOffSwitch(switchOff); }
    int PowerOffSwitch(int powerDown);
    int StartOutputs() override;
    int StopOutputs() override;
    int RequestSatellites() override;
    int SetConstellations() override { return SetConstellationMask(m_selectedConstellations); }
    // mask: 4 (GLONASS) bit as G2Base names the systems.
    int SetConstellationMask(int mask);
    int SetElevationMask(int degrees) override;
    int SetDynamics() override { return SetDynamicsMode(1, 1); }
    int SetDynamicsMode(int mode, int apply);
    int ResetReceiver() override;
    int QueryMemory() override;
    int SendOccupationEvent(int kind, const char* name, const char* description) override;
    int IsRinexLogging() override { return 1; }
    int SupportsCorrections() override { return 1; }
    int ParseMessage(const char* frame, int length, int& status) override;

    // --- Receiver operations of both families, their differences by dialect ---
    int SetAntenna() override;
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override;
    int ListLogFiles() override;
    int GetCurrentLogFile(CString& name) override;
    // rateCode: a code of RateToMilliseconds.
    int StartLogging(const char* fileName, int rateCode, int format) override;
    int StopLogging() override;
    int DeleteLogFiles() override { return DeleteLogFile("*"); }
    // "*": every file.
    int DeleteLogFile(const char* name);
    int ResetRtkEngine() override;
    int GetLinkInfoItems() override;
    int QueryBasePosition() override { return QueryBasePositionInto(nullptr, nullptr, nullptr); }
    // Degrees and metres of the receiver's own reference position; 0 when
    // it is not in base mode or gave no position on W84.
    int QueryBasePositionInto(double* latitude, double* longitude, double* height);
    int StartBase() override;
    // latitude, longitude in degrees, height of the mark in metres, id the
    // station number.
    virtual int StartBaseAt(double latitude, double longitude, double height, int id) = 0;

    // Source tables and casters through the controller's internet link
    // (1024); any other link but the receiver's own modem answers 1.
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;

    // The position commands of a reference station: "{W84,N33d30m00.00000s,
    // ...,+45.678}" with seconds of five decimals that never read 60.
    static std::string ReferencePositionGroup(double latitude, double longitude, double height);

    // --- State the operations and tests read ---
    int AvailableConstellations() const { return m_availableConstellations.load(); }
    int OutputsRunning() const { return m_outputsRunning.load(); }
    int BaseModeFlag() const { return m_baseMode.load(); }
    G2DataPosGeod BaseReference() const;
    // 1 when the last reference position the receiver gave was on W84.
    int BaseReferenceOnW84() const;
    std::string TerminalPort() const;
    int RadioSwitch() const { return m_radioSwitch.load(); }
    int SignalQuality() const { return m_signalQuality.load(); }
    int RejectedLines() const { return m_rejected.load(); }
    std::vector<int> UsedSatellites() const;

protected:
    bool IsJavad() const { return m_dialect == Dialect::Javad; }
    int SendF(int timeoutSeconds, int tries, const char* format, ...) __attribute__((format(printf, 4, 5)));
    int Send(const char* command, int timeoutSeconds = -1, int tries = 1)
    {
        return SendGreisCommand(command, timeoutSeconds, tries);
    }
    // The three elevation commands (degrees); 1 and the mask kept when all
    // were accepted.
    int SendElevationMask(int degrees);
    // The corrections of the controller's internet link: forwarding port,
    // then the server (mode 4) or the caster's table (mode 8); failures
    // counted.
    void StartControllerInternet(int& failures);
    // The receiver's own modem link (8); the family's part of the two
    // operations above. 1 done.
    virtual int ModemSourcetable() = 0;
    virtual int ModemToCaster(const char* mountpoint, int nmea) = 0;
    static CString Text(UINT id);
    // The rule of the two pass-through operations; statuses summed.
    int PassThroughOn(const char* port, int timeoutSeconds);
    void PassThroughOff(const char* port, int echoTimeoutSeconds);
    // A radio settings record the parser fills during a radio query (Javad).
    void SetRadioQuery(RadioSettings* settings);
    void SetTerminalPort(const std::string& letter);

    std::atomic<int> m_availableConstellations{0};
    std::atomic<int> m_outputsRunning{0};
    std::atomic<int> m_gsaFlag{0};
    std::atomic<int> m_baseMode{0};
    std::atomic<int> m_radioSwitch{0};
    std::atomic<int> m_signalQuality{0};

private:
    int ParseLine(CString line, bool whole, int& status);
    void ParseNavPos(const CString& line);
    void ParseDlink(CString line, int& status, int& done);
    void ParseParameter(const CString& line, int& status, int& done);
    void ParseGsaGsvSentence(const CString& line, int& status, int& done);
    void ParseLinks(const CString& line, const std::string& pending, int& status, int& done);
    void ParseRadioModule(const CString& line, const std::string& pending, int& status, int& done);
    void ParseRadioReply(const CString& line, int& status, int& done);
    void ParseSourcetableLine(const CString& line, int& status, int& done);
    void ReadGeo(const CString& group, G2DataPosGeod& out, bool& w84);

    Dialect m_dialect;
    // Touched by the monitor thread only, except where a lock is named.
    CString m_pendingReply;
    unsigned m_pendingGeneration = 0;
    std::atomic<unsigned> m_sendGeneration{0};
    std::vector<int> m_used;  // under m_stateMutex
    mutable std::mutex m_stateMutex;
    G2DataPosGeod m_baseReference;  // under m_stateMutex
    bool m_baseReferenceW84 = false;  // under m_stateMutex
    std::string m_terminalPort;     // under m_stateMutex
    RadioSettings* m_radioQuery = nullptr;  // under m_stateMutex
    int m_lastSolution = 2;
    std::atomic<int> m_rejected{0};
};

// The driver of the Altus receivers (and of the edition brand's receivers on
// the same hardware): one ASCII command per line ("set", "get", "exe", "lst"
// verbs) answered by a "$R" reply line and the port's prompt, SBF binary
// blocks on the same link, a power controller behind the receiver's COM1 and
// the internal GSM modem or radio behind its COM2, both reached by bridging
// that port to the handheld's COM3.
//
// Threads: the operations run on the task thread or the calling thread; the
// parser on the monitor thread. What the parser stores for the operations
// (routing texts, lists, static position, file naming) is kept under
// m_stateMutex; the operations read it only after the command whose answer
// sets it has completed.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "app/gnss/G2Base.h"

class G2Altus : public G2Base {
public:
    // Longest command text; the send routine adds CR LF.
    static constexpr int kMaxLine = 1997;
    // Bytes of the fixed routing and file-naming texts, terminator included.
    static constexpr int kTextSize = 50;
    // Shortest time between two switches of the modem's power (ms).
    static constexpr unsigned kPowerSwitchGapMs = 20000;

    explicit G2Altus(CGPSConfig* profiles) : G2Base(profiles) {}
    // The parser uses this class's members: no thread may run into them
    // while they go.
    ~G2Altus() override { Shutdown(); }

    // The text of a fixed-length character field of a binary message: length
    // bytes at position of frame (frameLength bytes), ended at the first zero
    // byte. A field reaching past the frame is cut at its end; empty when it
    // starts outside it.
    static std::string GetFixedString(const unsigned char* frame, int frameLength, int position, int length);

    // The CRC of an SBF block: CCITT polynomial 0x1021, seed 0, over the
    // bytes from offset 4 to the block's end.
    static std::uint16_t SbfCrc(const unsigned char* bytes, int count);

    // --- Command channel ---
    // Sends command with CR LF and returns the status the prompt delivered:
    // 0 accepted, 1 refused, 2 no answer, link busy or a text longer than
    // kMaxLine. timeoutSeconds -1: the reply time-out (5 s).
    int SendLine(const char* command, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000);
    // Sends text as it is (power controller, modem, caster), leaving the
    // reply state alone; timeoutSeconds 0 sends without waiting.
    int SendRaw(const char* text, int timeoutSeconds, int tries = 1, int pauseMs = 1000);
    // The ten capital S that take a port back into command mode.
    int WakeUp(int timeoutSeconds, int tries);

    // --- Connection ---
    int Identify() override;
    int Initialize() override;
    int PowerOff(int /*switchOff*/) override { return StopOutputs() == 1 ? 1 : 0; }
    int SetAntenna() override { return SetAntennaChecked(nullptr); }
    // message (may be null): set when the receiver's firmware does not know
    // the antenna sent; that counts as a failure.
    int SetAntennaChecked(CString* message);
    // degrees: used when the profile has no tolerance set.
    int SetElevationMask(int degrees) override;
    // mask in whole degrees: the PVT mask, and the tracking mask at most 5.
    int SendElevationMask(int mask);
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override { return 1; }
    int RequestSatellites() override { return 1; }
    int SetDynamics() override { return 1; }
    int SupportsCorrections() override { return 1; }
    int StartOutputs() override;
    int StopOutputs() override;
    int SetConstellations() override { return SetConstellationMask(m_selectedConstellations); }
    // mask: 4 GLONASS, 8 Galileo, 16 BeiDou, 32 SBAS; GPS always.
    int SetConstellationMask(int mask);
    // The constellations the receiver reported it supports.
    int SetSatelliteUsage();
    int ResetWorkMode() override { return StopOutputs(); }
    int GetLinkInfoItems() override;

    // --- Routing of the receiver's ports ---
    // pattern 0 to 3: levels of the general-purpose outputs GP1 to GP3; any
    // other pattern sends nothing and answers 1.
    int SetGpioRouting(int pattern);
    // on 1: the power controller switches the modem on, else off; two
    // switches are at least 20 s apart.
    int SwitchModemPower(int on);
    // bridge 1: COM2 (modem or radio) connected to the handheld; 0: the
    // routing read before restored.
    int BridgeModemPort(int bridge);
    // add, remove: rover modes joined by "+" (either may be empty); 1 when
    // the final "getPVTMode" was accepted.
    int EditRoverModes(const CString& add, const CString& remove);

    // --- Rover and base ---
    // format: the profile's correction format code; -1 keeps the input.
    int SetRoverMode(int format) override;
    // The active profile's reference position and station id.
    int StartBase() override;
    // latitude, longitude in degrees, height above the ellipsoid of the mark
    // in metres, id the station number.
    int StartBaseAt(double latitude, double longitude, double height, int id);
    int QueryBasePosition() override { return QueryBasePositionInto(nullptr, nullptr, nullptr); }
    // Degrees and metres (out-parameters may be null); 0 when the receiver
    // is not a base or did not answer.
    int QueryBasePositionInto(double* latitude, double* longitude, double* height);

    // --- Corrections ---
    // task 1 rover, 2 base, 3 read and 4 write the radio's settings; the
    // link, port and radio from the active profile.
    int StartCorrections(int task, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    // The receiver's name of a profile baud rate; null for a rate it has none.
    static const char* BaudText(unsigned baud);

    // --- L-band service, seed, filter ---
    // Fills the L-band configuration (GetLBandConfig) from the receiver.
    int QueryLBandConfig() override;
    // Sends the L-band configuration: user beams, selected beam, datum
    // offset, automatic seeding, PPP rover mode, access code.
    int SetLBandConfig() override;
    // The working record's position as the seed.
    int SetSeedPosition() override;
    // position: latitude and longitude in degrees (WGS84), height above the
    // ellipsoid in metres. flag 1 sends it, any other flag clears the seed.
    int SetSeedPosition(const G2DataPosGeod& position, int flag) override;
    // Resets the navigation filter and re-acquires every tracked satellite.
    int ResetRtkEngine() override;
    int CanResetRtkEngine() override { return 1; }

    // --- Raw-data logging on "DSK1" ---
    // rateCode: a code of RateToMilliseconds from 2 (100 ms) to 1024 (60 s).
    int StartLogging(const char* fileName, int rateCode, int format) override;
    int StopLogging() override;
    // kind 0 begin (name, description unused), 1 end (point id,
    // description); other kinds send nothing. Always 1.
    int SendOccupationEvent(int kind, const char* name, const char* description) override;
    int ListLogFiles() override;
    int QueryMemory() override { return ListLogFiles(); }
    int GetCurrentLogFile(CString& name) override;
    int DeleteLogFiles() override { return DeleteLogFile("*"); }
    // "*": every file. A file named "all" is refused: the receiver takes
    // that name for every file.
    int DeleteLogFile(const char* name);
    // The receiver's interval text of a logging rate code; null for a code
    // the receiver has none for.
    static const char* IntervalText(int rateCode);

    // --- Parser ---
    // SBF blocks ("$@", CRC checked, lengths checked before every field);
    // a damaged or short block is dropped with one trace line. Text lines
    // complete commands and fill the lists below.
    int ParseMessage(const char* frame, int length, int& status) override;

    // --- State the operations and tests read ---
    std::uint32_t UpTime() const { return m_upTime.load(); }
    // Status the prompt delivers: 1 after "$R?", 0 after "$R:" or "$R;".
    int ReplyState() const { return m_replyState.load(); }
    int SignalQuality() const { return m_signalQuality.load(); }
    // 1 first models, 2 G24, 3 C24, 4 H24; 0 not yet known.
    int ModemKind() const { return m_modemKind.load(); }
    // 1 while a caster's answers are read through the modem.
    void SetSourcetableMode(int mode) { m_sourcetableMode.store(mode); }
    std::string ReceiverAntennaId() const;
    int AntennaVerified() const { return m_antennaVerified.load(); }
    int RejectedBlocks() const { return m_rejected.load(); }
    // port 1 to 3: the input and output routing of "COMn" as last read.
    std::string RoutingInput(int port) const;
    std::string RoutingOutput(int port) const;
    std::wstring TrackingList() const;
    std::wstring RoverModeList() const;
    G2DataPosGeod StaticPosition() const;
    G2DataPosGeod LastPosition() const;
    std::string FileNamingMode() const;
    std::string FileNamingName() const;
    // "COM2" or "COM3" once corrections were started; empty before.
    std::string CorrectionPortName() const { return m_correctionPort; }

private:
    int ParseSbf(const unsigned char* block, int length, int& status);
    int ParseLine(const CString& line, int& status);
    void ParseLists(const CString& line, const std::string& pending, int& status, int& done);
    int SendF(int timeoutSeconds, int tries, const char* format, ...) __attribute__((format(printf, 4, 5)));
    int SendRawF(int timeoutSeconds, int tries, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // "COMn" of the receiver port given to the handheld, then restored.
    void RestoreRouting(int port, const char* fallbackIn, const char* fallbackOut, int& failures);
    // Connection of the modem kinds, shared by the three modem operations.
    int ModemEscape();
    int ModemConnect(const char* host, unsigned short port, bool sourcetable);
    int StartGsmFirst(const structProfileG2& profile, int task);
    int StartGsmLater(const structProfileG2& profile, int task);
    int StartInternet(const structProfileG2& profile);
    int StartRadioLink(structProfileG2& profile, int task);
    int SendCaster(const char* request, int timeoutSeconds, int tries);
    static CString Text(UINT id);

    // Parser and send routine.
    std::atomic<int> m_replyState{2};
    std::atomic<int> m_signalQuality{99};
    std::atomic<int> m_modemKind{0};
    std::atomic<int> m_sourcetableMode{0};
    mutable std::mutex m_antennaMutex;
    std::string m_antennaId;  // under m_antennaMutex
    int m_offsetsReceived = 0;  // under m_antennaMutex
    double m_offsets[2] = {};   // metres, under m_antennaMutex
    std::string m_lastPending;  // the monitor thread's

    std::atomic<std::uint32_t> m_upTime{0};  // seconds
    std::atomic<int> m_rejected{0};
    unsigned m_correctionsReceived = 0;  // the monitor thread's
    unsigned m_correctionsSeen = 0;

    // What the parser keeps for the operations.
    mutable std::mutex m_stateMutex;
    std::string m_routingIn[3], m_routingOut[3];  // COM1..COM3, under m_stateMutex
    std::wstring m_trackingList;                  // under m_stateMutex
    std::wstring m_roverModes;                    // under m_stateMutex
    std::string m_fileNamingMode, m_fileNamingName;  // under m_stateMutex
    G2DataPosGeod m_staticPosition;  // under m_stateMutex
    G2DataPosGeod m_lastPosition;    // under m_stateMutex

    // The operations' own.
    std::string m_correctionPort;
    ULONGLONG m_lastPowerSwitch = 0;  // the clock's milliseconds; 0 never
    bool m_powerSwitched = false;
    std::atomic<int> m_initialising{0};
    std::atomic<int> m_antennaVerified{0};
};

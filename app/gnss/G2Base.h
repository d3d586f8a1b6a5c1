// The base of every GNSS receiver driver: the link to the receiver, the
// monitor thread that parses every frame, the command exchange (one at a time
// under the instruments' send lock), the published snapshot, the task runner
// behind the wait dialog with the connection sequence, the frame checks and
// field readers, and the radio-modem and cellular-modem dialogues. Drivers
// override the receiver operations; every one has a default that does
// nothing and answers 0.
//
// Statuses of an exchange: 0 good reply, 1 bad reply, 2 no reply (or the
// send lock was busy). Receiver operations answer 1 done, 0 not done.
//
// Threads: the monitor thread (all parsing, PublishData and the manager's
// hook; started on the link's first use), the task thread of RunTask, the optional periodic thread. Every one
// is joined: Shutdown (also run by the destructor and by G2BaseDelete) stops
// them before any part of a driver is destroyed. A driver class that starts
// threads of its own or whose parsers use its own members must be deleted
// through G2BaseDelete (or call Shutdown first in its destructor).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/gnss/G2BaseTypes.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/G2Internet.h"
#include "core/CString.h"
#include "core/wintypes.h"

class CGPSConfig;
class CGPSSerial;
class CLinkEnvironment;
struct structProfileG2;

// What a receiver driver asks of the program around it. Tests put their own
// in place; System() is the running program's.
class G2BaseHost {
public:
    virtual ~G2BaseHost() = default;
    // The wait dialog of a task: BeginWait before the task thread starts,
    // RunWait on the caller's thread until EndWait (1 when it ended without
    // an error). The others run on the task thread.
    virtual void BeginWait();
    virtual int RunWait(const CString& title, const CString& text);
    virtual void UpdateWaitText(const CString& text);
    // The first error set is the one shown.
    virtual void SetWaitError(const CString& text);
    // A warning under the wait text; the task still ends as it would.
    virtual void SetWaitWarning(const CString& text);
    virtual void EndWait(const CString& error);
    // Saves "Settings.xml".
    virtual void SaveSettings();
    // A note in the project's raw-data log.
    virtual void WriteRawNote(const CString& text);
    // Message 3 to the instrument tool bar: the link came or went, or a
    // reply completed.
    virtual void NotifyBar();
    // The program folder, without a closing '/'.
    virtual CString ProgramFolder();
    // The application's instrument type (4 GNSS rover).
    virtual UINT InstrumentType();
    // The manager's "GPSSkipModemSetting".
    virtual int SkipModemSetting();
    // The survey utility's modem-port flag (1 keeps the model's choice).
    virtual int ModemPortFlag();
    // The warning sound of a modem exchange without a reply (MB_ICONEXCLAMATION
    // or MB_ICONINFORMATION).
    virtual void Beep(UINT type);

    static G2BaseHost& System();
};

class G2Base;

// Deletes a driver after stopping its threads, so that no thread calls into
// a half-destroyed driver.
struct G2BaseDelete {
    void operator()(G2Base* driver) const;
};
using G2BasePtr = std::unique_ptr<G2Base, G2BaseDelete>;

class G2Base {
public:
    // Bytes of the command buffer, each periodic slot and the modem reply
    // buffer; a longer command is refused.
    static constexpr int kCommandSize = 2000;
    static constexpr int kPeriodicSlots = 8;
    // Milliseconds waited for the send lock, and for the snapshot lock.
    static constexpr int kSendLockWaitMs = 2000;
    static constexpr int kDataLockWaitMs = 100;

    // profiles: the manager's profile set; the active profile and the model
    // code are taken from it now. Null for a driver without a profile.
    explicit G2Base(CGPSConfig* profiles);
    virtual ~G2Base();
    G2Base(const G2Base&) = delete;
    G2Base& operator=(const G2Base&) = delete;

    // Stops the periodic thread, closes the link and stops the monitor
    // thread; every thread is joined. Safe to call more than once.
    void Shutdown();

    // --- Receiver operations (every default does nothing and answers 0) ---
    // 1 when the receiver answered at the current baud rate.
    virtual int Identify() { return 0; }
    // 1 when the receiver is in the program's working state.
    virtual int Initialize() { return 0; }
    // Stops the outputs on disconnect; switchOff 1 also switches the
    // receiver off where it can be.
    virtual int PowerOff(int /*switchOff*/) { return 0; }
    // 1 when the receiver switched its port to rate (bits per second).
    virtual int SetBaudRate(int rate)
    {
        (void)rate;
        return 0;
    }
    virtual int SetAntenna() { return 0; }
    // Sends the elevation mask (whole degrees); the base only remembers it.
    virtual int SetElevationMask(int degrees)
    {
        m_elevationMask = degrees;
        return 0;
    }
    virtual int QueryReceiverInfo() { return 0; }
    virtual int QueryReferenceStation() { return 0; }
    virtual int QueryLBandStatus() { return 0; }
    // code: what to ask, as the driver defines it (the link-status dialog passes 6).
    virtual int QueryServiceStatus(int /*code*/) { return 0; }
    // Only the parts of the service state the flags name (receiver's own
    // bits); the default asks for all of it.
    virtual int QueryServiceStatusFlags(int flags) { return QueryServiceStatus(flags); }
    virtual int RequestSatellites() { return 0; }
    // Starts the periodic outputs; called at the end of every connection.
    virtual int StartOutputs() { return 0; }
    virtual int Reserved14() { return 0; }
    virtual int StopOutputs() { return 0; }
    virtual int SetDynamics() { return 0; }
    // mode 0 static (an occupation), 1 kinematic; apply 1 sends it now. The
    // default knows only the kinematic setting of SetDynamics.
    virtual int SetDynamicsMode(int mode, int apply)
    {
        (void)apply;
        return mode == 1 ? SetDynamics() : 0;
    }
    // The task menu's static-initialisation toggle, as the manager holds it.
    virtual int SetStaticInit(int flag)
    {
        (void)flag;
        return 0;
    }
    // rateCode 1, 2 or 4 (1, 2, 5 Hz): stored and the outputs restarted.
    virtual int SetOutputRate(int rateCode)
    {
        (void)rateCode;
        return 0;
    }
    // The rate code in force (0 unknown).
    virtual int GetOutputRate() { return 0; }
    // 1 while the receiver's precise-point service is in use, which offers
    // its status and seed entries in the task menu.
    virtual int GetPreciseServiceState() { return 0; }
    virtual int SetConstellations() { return 0; }
    // The selected constellations (2 GPS, 4 GLONASS, 8 Galileo, 16 BeiDou,
    // 32 SBAS); 1.
    virtual int GetConstellations(int& mask)
    {
        mask = m_selectedConstellations;
        return 1;
    }
    // mode 0 off, 1 on, 2 automatic; source the reference receiver's make (0
    // unknown, 1 manual with value, 2 .. 7 the makes); value the manual bias.
    virtual int SetGlonassBias(int mode, int source, double value)
    {
        (void)mode, (void)source, (void)value;
        return 0;
    }
    // 1 with the receiver's setting; the outputs unchanged otherwise.
    virtual int GetGlonassBias(int& mode, int& source, double& value)
    {
        (void)mode, (void)source, (void)value;
        return 0;
    }
    virtual int SupportsGlonassBias() { return 0; }
    // NMEA output on a receiver port: port code, baud code, then the rates
    // of ZDA, GGA, GSA, GSV, VTG, GLL, GNS, RMC and GST (0 = off).
    static constexpr int kNmeaOutputRates = 9;
    virtual int SetNmeaOutputs(int port, int baud, const int rates[kNmeaOutputRates])
    {
        (void)port, (void)baud, (void)rates;
        return 0;
    }
    virtual int GetNmeaOutputs(int& port, int& baud, int rates[kNmeaOutputRates])
    {
        (void)port, (void)baud, (void)rates;
        return 0;
    }
    virtual int ResetReceiver() { return 0; }
    virtual int ResetWorkMode() { return 0; }
    virtual int QueryMemory() { return 0; }
    virtual int ListLogFiles() { return 0; }
    // 1 and a non-empty name while the receiver logs.
    virtual int GetCurrentLogFile(CString& name)
    {
        (void)name;
        return 0;
    }
    virtual int FormatMemory() { return 0; }
    // rateCode: a code of RateToMilliseconds.
    virtual int StartLogging(const char* fileName, int rateCode, int format)
    {
        (void)fileName, (void)rateCode, (void)format;
        return 0;
    }
    virtual int StopLogging() { return 0; }
    // Logging at power-up: on 1 or 0; 0 when the receiver cannot answer.
    virtual int SetLogAutoStart(int /*on*/) { return 0; }
    virtual int GetLogAutoStart(int& /*on*/) { return 0; }
    virtual int SendOccupationEvent(int kind, const char* first, const char* second)
    {
        (void)kind, (void)first, (void)second;
        return 0;
    }
    virtual int IsRinexLogging() { return 0; }
    virtual int DeleteLogFiles() { return 0; }
    virtual int SetSeedPosition() { return 0; }
    // The seed of the precise-point service: latitude and longitude in
    // degrees (WGS84), height above the ellipsoid in metres; action 1 sends
    // it, any other action clears the receiver's seed.
    virtual int SetSeedPosition(const G2DataPosGeod& position, int action)
    {
        (void)position, (void)action;
        return 0;
    }
    virtual int ResetRtkEngine() { return 0; }
    virtual int CanResetRtkEngine() { return 0; }
    virtual int SetLBandConfig() { return 0; }
    virtual int QueryLBandConfig() { return 0; }
    virtual int AcceptsCorrectionMode() { return 0; }
    virtual int RequestSourcetable(int argument)
    {
        (void)argument;
        return 0;
    }
    virtual int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
    {
        (void)mountpoint, (void)format, (void)uploadPosition;
        return 0;
    }
    virtual int SupportsCorrections() { return 0; }
    // 1 when the caster's bytes go to the receiver as they come, whatever
    // their format (nothing in the receiver is set for a format): any
    // mount point's format will do, listed for the model or not.
    virtual int ForwardsCorrectionsAsReceived() const { return 0; }
    // linkKind and argument as the caller set them; profileValues the seven
    // integers of the profile's correction link (see CorrectionLinkValues).
    virtual int StartCorrections(int linkKind, int argument, const int profileValues[7])
    {
        (void)linkKind, (void)argument, (void)profileValues;
        return 0;
    }
    virtual int StopCorrections() { return 0; }
    // format -1: the profile's correction format.
    virtual int SetRoverMode(int format)
    {
        (void)format;
        return 0;
    }
    virtual int StartBase() { return 0; }
    virtual int QueryBasePosition() { return 0; }
    // The rows of the link-status dialog the receiver fills (bit mask).
    virtual int GetLinkInfoItems() { return 127; }
    virtual int ForwardCorrections(const char* bytes, int length)
    {
        (void)bytes, (void)length;
        return 0;
    }
    // The second transport's corrections (an L-band service over IP).
    virtual int ForwardCorrectionsAlt(const char* bytes, int length)
    {
        (void)bytes, (void)length;
        return 0;
    }
    // One frame of parse mode 0: 1 when it completes the pending reply, with
    // status written (0 good, 1 bad).
    // The parser's own state of the epoch being gathered goes; monitor
    // thread only (ClearFigures asks for it).
    virtual void ForgetEpoch() {}
    virtual int ParseMessage(const char* frame, int length, int& status)
    {
        (void)frame, (void)length, (void)status;
        return 0;
    }
    virtual int ResetDataPort() { return 0; }
    virtual int EnableConfig4096() { return 0; }
    virtual int DisableConfig4096() { return 0; }
    virtual int GetAuxState() { return 0; }

    // --- Command exchange ---
    // Sends command (length 0: up to its zero byte) and waits for the reply:
    // the status of the last try that completed, 2 when none did, when the
    // send lock was not had within 2000 ms or the command is longer than
    // kCommandSize. timeoutSeconds -1: the reply time-out (5 s). Stops at
    // the first good reply; pauseMs between tries.
    int SendCommand(const char* command, int length, int timeoutSeconds, int tries = 1, int pauseMs = 1000);
    // One send without the send lock: 1 when a reply completed in time.
    int SendAndWait(const char* command, int length, int timeoutSeconds);
    // Raw bytes under the send lock, no reply awaited: the count written, 0
    // when the lock was not had within 2000 ms.
    int WriteLocked(const char* bytes, int length);

    // --- Snapshot ---
    // The working record into the published snapshot; notify 1 then hands
    // the working record to the manager's hook. Dropped when the snapshot
    // lock is not had within 100 ms, and notify 0 while publishing is held.
    void PublishData(int notify);
    // A copy of the published snapshot; 0 (out unchanged) when the lock was
    // not had within 100 ms.
    int GetData(G2Data& out);
    // The hook PublishData(1) calls on the parsing thread.
    void SetNewDataHook(std::function<void(const G2Data&)> hook) { m_newDataHook = std::move(hook); }
    // While held, PublishData(0) leaves the snapshot as it was: a driver
    // that gathers one epoch from several sentences publishes it whole, so
    // no reader ever sees a position with another epoch's figures.
    void HoldPublishing(bool hold) { m_publishHeld.store(hold); }
    // Nothing the receiver sent before stands for what it sends next (a
    // connect, or a link taken up again, perhaps to another receiver): the
    // solution, dilutions, satellites, deviations and correction age are
    // emptied and published so, and the parser forgets the epoch it was
    // gathering before it reads the next frame. Any thread.
    void ClearFigures();

    // --- Tasks and connection (G2Connect.cpp) ---
    // Runs task code (1 connect, 2 and 4 start corrections, 3 rover mode and
    // stop corrections, 5 source table, 6 modem to caster, 7 format memory,
    // 8 set and 9 query the L-band service) on the task thread behind the
    // wait dialog; a non-empty title replaces the task's. What the dialog
    // returns (1 ended without error).
    int RunTask(int code, const CString& title);
    // Task 1: opens the link (Bluetooth, demo replay, port, baud scan) and
    // brings the receiver into the working state; 1 connected.
    int ConnectSequence();
    // 1 after a successful connection.
    int IsConnected() const { return m_connected.load(); }
    // The arguments of tasks 2, 4 and 5.
    void SetCorrectionArguments(int linkKind, int argument)
    {
        m_correctionLinkKind = linkKind;
        m_correctionArgument = argument;
    }
    void SetSourcetableArgument(int argument) { m_sourcetableArgument = argument; }
    // The seven integers of the profile's correction link, in the order
    // StartCorrections receives them: its second to seventh, then its first.
    void CorrectionLinkValues(int out[7]) const;

    // --- Periodic commands (used by a few drivers) ---
    // Up to eight commands (null or length 0: an empty slot). Stops a
    // running periodic thread first; 0 when it did not stop.
    int SetPeriodicCommands(const char* const commands[kPeriodicSlots], const int lengths[kPeriodicSlots]);
    // Sends every slot each intervalMs, waiting replyTimeoutSeconds (-1: 2)
    // for each reply. 1 started.
    int StartPeriodicThread(int intervalMs, int replyTimeoutSeconds);
    // 1 when the thread ended or none ran; always joined.
    int StopPeriodicThread();

    // --- Raw-data logging on the receiver ---
    int StartRawLogging(const CString& fileName, int rateCode, int format);
    int StopRawLogging(const CString& fileName);
    int HasLogFile();
    void SetLogFileState(int known) { m_logFileState = known == 1 ? 2 : 1; }
    CString GetLogFileName();
    int MarkOccupation(int kind, const CString& first, const CString& second);

    // --- Other services ---
    // The mount point, its format (also as the correction format) and the
    // upload flag into the active profile; "Settings.xml" saved.
    void SetProfileMountpoint(const char* mountpoint, int format, int uploadPosition);
    // mask 0: 1 when nothing is reported; else 1 when every bit is.
    int HasConstellations(int mask) const;
    // The satellite systems the receiver can track, and those it lets the
    // surveyor switch (bits 2 GPS, 4 GLONASS, 8 Galileo, 16 BeiDou, 32 SBAS).
    int GetSupportedConstellations() const { return m_supportedConstellations; }
    int GetSelectableConstellations() const { return m_reportedConstellations; }
    // Switches the receiver to the systems of mask; the mask stays the
    // selection only when the receiver accepted it: 1.
    int SetConstellationsMask(int mask);
    // 1 once a reference dialog stored the reference position this driver
    // is to send; 0 for a new driver.
    int GetReferencePositionFlag() const { return m_referencePositionSet; }
    void SetReferencePositionFlag(int set) { m_referencePositionSet = set; }
    // One log file by its name and place in the file list, or all of them
    // with "*" and -1: 1 when deleted. The default deletes all.
    virtual int DeleteLogFileAt(const char* name, int index);

    // --- Frame checks and field helpers (G2Fields.cpp) ---
    // 1 when the frame's STX/ETX sum, NMEA, GREIS-style or '#' CRC-32
    // checksum is right or it has none; 0 when one is wrong or unreadable.
    static int VerifyChecksum(const char* frame, int length);
    static unsigned char ByteSum(const unsigned char* bytes, int start, int count);
    // The reflected CRC-32 (0xEDB88320) with initial value 0 and no final
    // inversion, as the '#' ASCII logs carry it.
    static std::uint32_t Crc32(const unsigned char* bytes, int count);
    // Fields of a sentence separated by ',', ';' and '*', with separators
    // inside braces and double quotes belonging to the field; numbered
    // from 1.
    static int CountFields(const CString& sentence);
    // 1 with the field's text (an outer pair of braces removed) when it
    // exists and is not empty; else 0 and out unchanged.
    static int GetField(const CString& sentence, int n, CString& out);
    // The field as 8-bit text, cut to fit size bytes with its zero byte.
    static int GetFieldText(const CString& sentence, int n, char* out, int size);
    static int GetFieldDouble(const CString& sentence, int n, double& out);
    static int GetFieldInt(const CString& sentence, int n, int& out);
    static int GetFieldULong(const CString& sentence, int n, std::uint32_t& out);

    // Byte helpers; bigEndian 1: most significant byte first.
    static unsigned GetUInt8(const unsigned char* buffer, int position) { return buffer[position]; }
    static unsigned GetChar(const unsigned char* buffer, int position) { return buffer[position]; }
    static void PutUInt8(unsigned char* buffer, int position, unsigned value)
    {
        buffer[position] = static_cast<unsigned char>(value);
    }
    static std::uint16_t GetUInt16(const unsigned char* buffer, int position, int bigEndian);
    static void PutUInt16(unsigned char* buffer, int position, unsigned value, int bigEndian);
    static std::uint32_t GetUInt32(const unsigned char* buffer, int position, int bigEndian);
    static std::int32_t GetInt32(const unsigned char* buffer, int position, int bigEndian)
    {
        return static_cast<std::int32_t>(GetUInt32(buffer, position, bigEndian));
    }
    static std::uint64_t GetUInt64(const unsigned char* buffer, int position, int bigEndian);
    static void PutUInt64(unsigned char* buffer, int position, std::uint32_t low, std::uint32_t high, int bigEndian);
    static double GetFloat64(const unsigned char* buffer, int position, int bigEndian);
    // count bytes of source+position (reversed when reverse is 1), a zero
    // byte after them when terminate is 1.
    static void GetBytes(unsigned char* destination, int count, const unsigned char* source, int position,
                         int reverse, int terminate);
    static void PutBytes(const unsigned char* source, int count, unsigned char* destination, int position,
                         int reverse);
    // 0 when count does not leave room for the zero byte in destination
    // (size bytes); else destination cleared and count bytes copied.
    static int ExtractBytes(const unsigned char* source, unsigned char* destination, int size, int position,
                            int count);

    // RFC 4648 Base64 of the zero-ended input, appended to out.
    static void Base64Encode(const char* input, std::string& out);
    // Milliseconds of an output-rate code (1 50 ms ... 1024 60 s); 0 for
    // any other code.
    static int RateToMilliseconds(int rateCode);
    // GPS time and framework dates (days from 30 December 1899).
    static double GpsWeekToDateTime(int week, double secondsOfWeek);
    static void DateTimeToGpsTime(double date, int& week, int& secondOfWeek);
    static int GetGpsWeek(double date);
    static int GetGpsSecondOfWeek(double date);
    // An NMEA "ddmm.mmmm" or "dddmm.mmmm" angle in decimal degrees,
    // negative for "S" and "W"; 0.0 when the text has fewer than two digits
    // before its '.'.
    static double ParseNmeaAngle(const CString& text, const CString& hemisphere);
    // A time-dependent seven-parameter shift of geocentric X, Y, Z (metres)
    // in place, in the coordinate-frame (rotations of the frame)
    // convention: t0 the parameters' epoch, translations (m), rotations
    // (radians) and the scale difference with their rates (per year),
    // reverse 1 the inverse shift, t the epoch of the position (years).
    static void HelmertTransform(double t0, double tx, double ty, double tz, double txRate, double tyRate,
                                 double tzRate, double rx, double ry, double rz, double rxRate, double ryRate,
                                 double rzRate, double ds, double dsRate, int reverse, double t, double& x,
                                 double& y, double& z);
    // GSA and GSV sentences of the GPS, GLONASS, Galileo, BeiDou, QZSS,
    // NavIC and combined ("GN") talkers into the satellite list and the
    // working record: 1 after a GSA or the last GSV of a group, else
    // defaultResult. The GSA sentences of one epoch (one per system on a
    // multi-system receiver) together give the satellites used, and the GSV
    // groups of one epoch together the satellites in view, each satellite in
    // its own system. The working record's count of satellites used is that
    // of the last whole set: one count per epoch, however its sentences are
    // spread (see CloseUsedSatellites).
    int ParseGsaGsv(const CString& sentence, int defaultResult);
    // Another sentence of the epoch came (a position, say): the GSA
    // sentences read since are the epoch's whole used set, and its size the
    // working record's count. Nothing when no set is being read.
    void CloseUsedSatellites();
    // Whether the receiver sends GSA sentences: then their sets, never a
    // position sentence's own field (which some receivers cap at 12 or give
    // for GPS alone), count the satellites used.
    bool CountsUsedSatellitesFromGsa() const { return m_gsaSeen.load(); }

    // --- Radio modems (G2Radio.cpp) ---
    // Reads the settings of a radio on the driver's port into the radio
    // configuration; 1 when every query that counts was answered.
    int QueryRadio(int kind);
    // Writes the radio configuration's selections; 1 when accepted.
    int ConfigureRadio(int kind);
    // Through the receiver: prefix the receiver's pass-through command. 1
    // when the kind's rule holds; out (may be null) gets the settings.
    int QueryRadioPassThrough(int kind, const char* prefix, RadioSettings* out);
    int ConfigureRadioPassThrough(int kind, const char* prefix, int mode, int value, int protocol, int power,
                                  RadioSettings* settings);
    // Parser of parse mode 1.
    int ParseRadioReply(const char* frame, int length);
    static void ResetRadioSettings(RadioSettings& settings);

    // --- Cellular modems (G2Modem.cpp) ---
    // A '^' packet and its reply; 1 for status 0. reply/replyLength (may be
    // null) get the raw reply; reply has room for kCommandSize bytes.
    int SendModemPacket(int code, const unsigned char* data, int length, int timeoutSeconds, unsigned char* reply,
                        int* replyLength);
    // A '$' frame and its reply; 1 for status 0.
    int SendModemFrame(char code, const unsigned char* data, int length);
    void PauseModemLink(int resume);
    int ConfigureBrevikModem();
    int CloseBrevikModem();
    int SetBrevikModemServer();
    int SetBrevikModemNtrip(const char* mountpoint, int uploadPosition);
    // Parsers of parse modes 2 and 3.
    int ParseModemPacketReply(const char* frame, int length);
    int ParseModemTextReply(const char* frame, int length);

    // --- Settings and parts ---
    void SetConfig(CGPSConfig* config) { m_config = config; }
    CGPSConfig* GetConfig() const { return m_config; }
    structProfileG2* GetProfile() const { return m_profile; }
    void SetHardwareFlowControl(int on) { m_hardwareFlowControl = on; }
    int GetHardwareFlowControl() const { return m_hardwareFlowControl; }
    // The clock every time-out and pause is measured on, also the link's
    // (not owned; null: the program's). Only while nothing is open.
    void SetEnvironment(CLinkEnvironment* environment);
    CLinkEnvironment& Env() const;
    // The program around the driver (not owned; null: the running one).
    void SetHost(G2BaseHost* host) { m_host = host; }
    G2BaseHost& Host() const;
    // The link; whoever may open it gets the monitor thread running first,
    // so that no frame waits unread.
    CGPSSerial& GetPort() const { return Link(); }
    // A line in the link's trace file. A parser's note about what it refused
    // opens nothing, so it starts no monitor thread.
    void WriteTrace(const char* bytes, int length, int kind) const;
    // Another link in place of the driver's (tests); only while idle.
    void SetPort(std::unique_ptr<CGPSSerial> port);
    // 1 while the monitor thread runs: from the first use of the link until
    // Shutdown. A driver whose link is never touched (only fed frames
    // through HandleFrame) never starts one.
    int IsMonitorRunning() const { return m_monitorStarted.load() && !m_monitorStopped.load() ? 1 : 0; }
    G2Internet& GetInternet() { return m_internet; }
    int GetElevationMask() const { return m_elevationMask; }
    int IsLinkAlive() const { return m_linkAlive.load(); }
    // How often the link was lost since the driver was made: an occupation
    // that spans a loss knows it by the count.
    int GetLinkLosses() const { return m_linkLosses.load(); }
    int GetCorrectionState() const { return m_correctionState.load(); }
    void SetCorrectionState(int state) { m_correctionState.store(state); }
    int GetReplyTimeout() const { return m_replyTimeout; }
    void SetReplyTimeout(int seconds) { m_replyTimeout = seconds; }
    int GetParseMode() const { return m_parseMode.load(); }
    void SetParseMode(int mode) { m_parseMode.store(mode); }
    G2DataRadioConfig& GetRadioConfig() { return m_radioConfig; }
    RadioSettings& GetRadioSettings() { return m_radioSettings; }
    G2DataMobileConfig& GetMobileConfig() { return m_mobileConfig; }
    G2DataLBandConfig& GetLBandConfig() { return m_lbandConfig; }
    G2DataNTRIPSourcetable& GetSourcetable() { return m_sourcetable; }
    G2DataFileList& GetFileList() { return m_fileList; }
    G2DataSatelliteList& GetSatelliteList() { return m_satelliteList; }
    // The working record, for the parsers on the monitor thread; other
    // threads hold WorkLock while they touch it.
    G2Data& Work() { return m_work; }
    std::unique_lock<std::recursive_mutex> WorkLock() { return std::unique_lock<std::recursive_mutex>(m_workMutex); }
    // The command of the exchange in progress (empty once it ended).
    std::string PendingCommand() const;
    // A pause on the driver's clock.
    void Sleep(DWORD milliseconds);

protected:
    // What a dialogue changes of the link and puts back.
    struct PortState {
        int frameMode = 2;
        int interReadDelay = 0;  // milliseconds
        char terminators[5] = {};
        int inactivityCheck = 1;
    };
    // Radio dialogue parts (G2Radio.cpp).
    PortState SavePort();
    void RestorePort(const PortState& state);
    // Runs body with the port given to the radio of kind, then gives it back.
    int RadioDialogue(int kind, const std::function<void(int&)>& body);
    int RadioCommand(const char* command, int timeoutSeconds = -1);
    int RadioBinary(const unsigned char* bytes, int length, int timeoutSeconds = -1);
    // A Pacific Crest binary request: 01, code, data and its check byte.
    int PcCommand(unsigned char code, std::initializer_list<unsigned char> data = {});
    // The "+" escape of the Satel radios and their "-" exit.
    void SatelEscape();
    void SatelExit();
    // The text radio's "+++" escape (a "datamode" when unanswered) and its
    // temperature check; false when the radio did not answer.
    bool EnterTextRadio();
    // Up to eight tries of escape, each refused one followed by "datamode";
    // 1 when the radio answered.
    int TextRadioEscape(const char* escape, int sleepBeforeFifth);
    void DirectQuery(int kind, int& result);
    void DirectConfigure(int kind, int& result);
    void PassThroughQuery(int kind, const char* prefix, int& result);
    void PassThroughConfigure(int kind, const char* prefix, int mode, int value, int protocol, int power,
                              int& result);
    int ParseBinaryRadio(const unsigned char* frame, int length, const std::string& command);
    int ParseSatelRadio(const std::string& reply, const std::string& command);
    int ParseSatelPassThrough(const std::string& reply, const std::string& command);
    int ParseLinkRadio(const std::string& reply, const std::string& command, bool passThrough);
    void FillPowerList(int lowest, int highest, int current);
    // Modem dialogue parts (G2Modem.cpp).
    int BrevikCommand(const char* text, int timeoutSeconds = -1, int tries = 1);
    void BeginBrevikDialogue(PortState& saved);
    void EndBrevikDialogue(const PortState& saved);
    void TakeSourcetableText(const unsigned char* data, int count);

    // Frames handed to the parsers, the way the monitor thread does (tests).
    void HandleFrame(const char* frame, int length);

    int m_modelCode = 0;
    int m_driverWord1 = 0;
    int m_driverWord2 = 0;
    int m_driverFlag = 0;
    int m_supportedConstellations = 38;
    int m_selectedConstellations = 0;
    int m_reportedConstellations = 0;
    int m_hardwareFlowControl = 0;
    int m_elevationMask = 0;  // degrees
    int m_referencePositionSet = 0;

private:
    class Signal;
    // The two halves of ParseGsaGsv; talker "GP", "GN", ...
    int ParseGsa(const CString& sentence, const CString& talker);
    int ParseGsv(const CString& sentence, const CString& talker, int defaultResult);
    void CreateEvents();
    // The link, with the monitor thread started if it is not yet.
    CGPSSerial& Link() const;
    void StartMonitorThread() const;
    void MonitorThread();
    void StopMonitorThread();
    void PeriodicThread();
    void TaskThread();
    int RunTaskBody(int code, CString& error);
    int BaudScan(int port, int dataBits, int stopBits, int parity, int profileBaud);
    // Opens the profile's port at baud: the device the profile keeps, under
    // whatever number names it now (PortSettings::OpenSerial). The link's
    // result.
    int OpenProfilePort(int portNumber, int baud, int dataBits, int stopBits, int parity);
    void CompleteReply(int status, std::uint64_t exchange);

    std::unique_ptr<CGPSSerial> m_port;
    HANDLE m_dataReady = nullptr;  // the port sets it once per frame
    std::timed_mutex m_dataMutex;  // "MutexForGettingGPSData": the published snapshot
    G2Data m_published;
    // Publications so far, under m_dataMutex: each snapshot's own number.
    unsigned long long m_publications = 0;
    G2Data m_work;
    std::recursive_mutex m_workMutex;
    std::atomic<bool> m_publishHeld{false};
    std::atomic<bool> m_forgetEpoch{false};  // ClearFigures asked; the monitor thread acts
    structProfileG2* m_profile = nullptr;
    CGPSConfig* m_config = nullptr;
    G2Internet m_internet;
    CLinkEnvironment* m_environment = nullptr;
    G2BaseHost* m_host = nullptr;
    std::function<void(const G2Data&)> m_newDataHook;
    std::atomic<int> m_connected{0};

    int m_replyTimeout = 5;  // seconds
    int m_parseStatus = 2;   // the monitor thread's
    std::atomic<int> m_linkAlive{1};
    std::atomic<int> m_linkLosses{0};
    bool m_sawLinkLost = false;  // the monitor thread's
    std::atomic<int> m_correctionState{0};

    // The exchange: the response signal, the reply's status, the command.
    std::unique_ptr<Signal> m_response;
    std::unique_ptr<Signal> m_shutdown;  // every wait ends when the driver goes
    std::mutex m_replyMutex;
    int m_replyStatus = 2;
    // Counts exchanges (under m_replyMutex): a reply judged against one
    // command completes only that exchange, never the one after it.
    std::uint64_t m_exchange = 0;
    HANDLE m_sendMutex = nullptr;  // "MutexForSendingData"
    mutable std::mutex m_commandMutex;
    char m_command[kCommandSize] = {};
    int m_commandLength = 0;
    std::atomic<int> m_parseMode{0};

    HANDLE m_monitorStop = nullptr;
    // Started on the link's first use, never again once stopped.
    mutable std::mutex m_monitorMutex;
    mutable std::atomic<bool> m_monitorStarted{false};
    std::atomic<bool> m_monitorStopped{false};
    mutable std::thread m_monitor;

    std::thread m_periodic;
    std::unique_ptr<Signal> m_periodicStop;
    char m_periodicCommands[kPeriodicSlots][kCommandSize] = {};
    int m_periodicLengths[kPeriodicSlots] = {};
    int m_periodicInterval = 0;  // milliseconds
    int m_periodicTimeout = 2;   // seconds

    int m_logFileState = 0;  // 0 not asked, 1 none, 2 known
    CString m_logFileName;

    std::atomic<int> m_taskCode{0};
    G2DataSatelliteList m_satelliteList;
    // The GSV groups (talker and signal) the satellite list holds this epoch.
    static constexpr size_t kMaxGsvGroups = 32;
    std::vector<CString> m_gsvGroups;
    // The satellites used in the epoch being read, each as (system code,
    // number), from its GSA sentences; closed once a GSV came after them, so
    // the next GSA begins the next epoch's. Under the working record's lock.
    static constexpr size_t kMaxUsedSatellites = 128;
    std::vector<std::pair<int, int>> m_usedSatellites;
    bool m_usedClosed = true;
    std::atomic<bool> m_gsaSeen{false};
    int m_correctionLinkKind = 0;
    int m_correctionArgument = 0;
    int m_sourcetableArgument = 0;

    std::atomic<int> m_radioKind{1};
    RadioSettings m_radioSettings;
    G2DataRadioConfig m_radioConfig;
    G2DataMobileConfig m_mobileConfig;
    G2DataLBandConfig m_lbandConfig;
    G2DataNTRIPSourcetable m_sourcetable;
    G2DataFileList m_fileList;
    std::atomic<int> m_sourcetablePending{0};
    std::atomic<int> m_casterConnectPending{0};
    unsigned char m_modemReply[kCommandSize] = {};
    int m_modemReplyLength = 0;
    std::string m_sourcetableText;
    std::string m_passThroughText;  // a pass-through radio's answer across frames
    bool m_protocolSection = false;  // a radio's help listing is in its protocol part

};

// The Altus command channel, the connection, the routing of the receiver's
// ports, rover and base.
#include "app/gnss/drivers/G2Altus.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Antenna.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"
#include "ui/CLoadStr.h"

namespace {

// The link's framing while COM1's power controller answers: text lines ended
// by LF. Put back as it was afterwards.
struct ControllerFraming {
    // Only the terminators are read and kept. The destructor sets frame mode 32 outright, the mode
    // Identify and Initialize choose for the link.
    explicit ControllerFraming(CGPSSerial& port) : m_port(port)
    {
        m_port.GetTerminators(m_terminators);
        m_port.SetFrameMode(2, 0);
        m_port.SetTerminators("\n");
    }
    ~ControllerFraming()
    {
        m_port.SetTerminators(m_terminators);
        m_port.SetFrameMode(32, 0);
    }
    ControllerFraming(const ControllerFraming&) = delete;
    ControllerFraming& operator=(const ControllerFraming&) = delete;

private:
    CGPSSerial& m_port;
    char m_terminators[8] = {};
};

// The lower-cased entries of a "+"-joined mode list.
std::vector<CString> ModeEntries(const CString& modes)
{
    std::vector<CString> out;
    CString all = modes;
    all.MakeLower();
    CString entry;
    // Runs one step past the last character so that the end closes the final entry like a
    // separator. "StandAlone+DGPS" gives "standalone" and "dgps"; empty entries are left out.
    for (int i = 0; i <= all.GetLength(); ++i) {
        if (i == all.GetLength() || all[i] == L'+' || all[i] == L',') {
            entry.Trim();
            if (!entry.IsEmpty())
                out.push_back(entry);
            entry.Empty();
        } else {
            entry += all[i];
        }
    }
    return out;
}

}  // namespace

CString G2Altus::Text(UINT id) { return CString(CLoadStr(id)); }

// ---------------------------------------------------------------------------
// Command channel.

int G2Altus::SendLine(const char* command, int timeoutSeconds, int tries, int pauseMs)
{
    if (!command)
        return 2;
    const size_t n = std::strlen(command);
    // A command cut to fit would be another command: send none.
    if (n > static_cast<size_t>(kMaxLine))
        return 2;
    char line[kCommandSize];
    std::memcpy(line, command, n);
    line[n] = '\r';
    line[n + 1] = '\n';
    line[n + 2] = 0;
    // Set before the command goes out, since setting it afterwards could overwrite the state of a
    // quick reply.
    m_replyState.store(2);
    return SendCommand(line, static_cast<int>(n + 2), timeoutSeconds, tries, pauseMs);
}

// Sends the text as it stands, without adding CR and LF, so the caller brings its own line end, as
// "#PSPO,1\n" does. Unlike SendLine it leaves m_replyState alone.
int G2Altus::SendRaw(const char* text, int timeoutSeconds, int tries, int pauseMs)
{
    if (!text || !*text)
        return 2;
    return SendCommand(text, 0, timeoutSeconds, tries, pauseMs);
}

int G2Altus::SendF(int timeoutSeconds, int tries, const char* format, ...)
{
    char buffer[kCommandSize];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf reports the uncut length, so a text too long for the buffer is caught here and not
    // sent in part.
    if (n < 0 || n > kMaxLine)
        return 2;
    return SendLine(buffer, timeoutSeconds, tries);
}

int G2Altus::SendRawF(int timeoutSeconds, int tries, const char* format, ...)
{
    char buffer[kCommandSize];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // The limit is the whole buffer and not kMaxLine, because SendRaw adds no line end.
    if (n < 0 || n >= static_cast<int>(sizeof buffer))
        return 2;
    return SendRaw(buffer, timeoutSeconds, tries);
}

// Callers use this where COM3 may be carrying data instead of taking commands. They ignore its
// result and let the commands that follow show whether the port answers.
int G2Altus::WakeUp(int timeoutSeconds, int tries) { return SendLine("SSSSSSSSSS", timeoutSeconds, tries); }

// ---------------------------------------------------------------------------
// Connection.

int G2Altus::Identify()
{
    GetPort().SetFrameMode(32, 0);
    Sleep(2000);
    // A refused stop is taken as the sign of a port that is not listening for commands. The two
    // recovery commands are not checked; the capabilities query alone decides the result.
    if (StopOutputs() != 1) {
        // A port left in data mode by an earlier session.
        WakeUp(2, 1);
        SendLine("setDataInOut, COM3, CMD, SBF+NMEA", 1, 1);
    }
    return SendLine("getReceiverCapabilities") == 0 ? 1 : 0;
}

int G2Altus::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetPostWriteDelay(0.0, 0);
    // The inactivity check stays off through the long waits below. Both ways out of the method
    // have to switch it on again.
    port.SetInactivityCheck(0);
    port.SetInactivityPeriod(5);
    port.SetFrameMode(32, 0);

    bool answered = false;
    // Allows a receiver that is still starting ten requests, with a second's pause after each
    // failure.
    for (int attempt = 0; attempt < 10 && !answered; ++attempt) {
        answered = SendLine("exeSBFOnce, COM3, ReceiverStatus") == 0;
        if (!answered)
            Sleep(1000);
    }
    if (!answered) {
        port.SetInactivityCheck(1);
        return 0;
    }

    Sleep(2000);
    // Read only after a ReceiverStatus request was answered and two more seconds have passed. An
    // up time of 12 s leads to a wait of 8 s; the test for less than 20 also keeps the unsigned
    // subtraction from wrapping.
    const std::uint32_t up = UpTime();
    if (up < 20) {
        // The receiver refuses much of its set-up in its first 20 s.
        Host().UpdateWaitText(Text(26439));
        Sleep(static_cast<DWORD>((20 - up) * 1000));
        Host().UpdateWaitText(Text(26438));
    }

    // While this is 1, SetAntennaChecked neither stops nor restarts the outputs. It must be back
    // at 0 before the method ends, or later antenna changes would leave the outputs running.
    m_initialising.store(1);
    SendLine("setCOMSettings, COM1, baud2400, bits8, No, bit1, none");
    // The NMEA list leaves out Stream8 and the SBF list leaves out Stream7, so these commands do
    // not switch off what those two carry. The results of the set-up lines are not counted.
    SendLine("setNMEAOutput, Stream1+Stream2+Stream3+Stream4+Stream5+Stream6+Stream7+Stream9+Stream10, none, none, "
             "off");
    SendLine("setSBFOutput, Stream1+Stream2+Stream3+Stream4+Stream5+Stream6+Stream8+Stream9+Stream10, none, none, off");
    SendLine("setDatainOut, COM1, CMD, SBF");
    SendLine("setDataInOut, COM3, CMD, SBF+NMEA");
    StopOutputs();
    SendLine("setGeodeticDatum, WGS84");
    SendLine("setGeoidUndulation, manual, 0.0");
    SendLine("setNMEATalkerID, GN");
    SendLine("SetSmoothingInterval, all, 0, 0");
    SendLine("lstInternalFile, LBAS1Access");
    SendLine("getSatelliteTracking");
    SetSatelliteUsage();
    // The second command is sent only to a receiver that refuses the first.
    if (SendLine("setDiffCorrMaxAge, 120, 20, 360, 600") != 0)
        SendLine("setDiffCorrUsage, LowLatency, 20, auto, 0, off");

    const int modes = EditRoverModes(L"StandAlone+DGPS", L"");
    const int mask = SetElevationMask(m_elevationMask);
    CString message;
    // An antenna problem is shown as a warning and does not fail the initialisation, which depends
    // on the rover modes and the elevation mask alone.
    if (SetAntennaChecked(&message) != 1 && !message.IsEmpty())
        Host().SetWaitWarning(message);
    m_initialising.store(0);
    port.SetInactivityCheck(1);
    return modes == 1 && mask == 1 ? 1 : 0;
}

int G2Altus::QueryReceiverInfo()
{
    StopOutputs();
    int failures = 0;
    failures += SendLine("exeSBFOnce, COM3, ReceiverSetup") != 0;
    // Both routings are asked for before they are changed, because RestoreRouting later works from
    // the stored answers.
    failures += SendLine("getDataInOut, COM1") != 0;
    failures += SendLine("getDataInOut, COM3") != 0;
    // Crosses the two ports through the receiver: what enters COM1 leaves at COM3 and the reverse,
    // so the raw texts below reach the controller behind COM1.
    failures += SendLine("setDataInOut, COM1, DC1, DC2") != 0;
    failures += SendLine("setDataInOut, COM3, DC2, DC1") != 0;
    {
        // The inner scope matters: the normal framing has to be back before WakeUp and the routing
        // commands expect replies from the receiver.
        ControllerFraming framing(GetPort());
        for (const char* c : {"#BAFG\n", "#BBFG\n", "#BEFG\n"})
            failures += SendRaw(c, 1) != 0;
    }
    // During the crossing COM3 passes data through, so it must be brought back to commands before
    // any routing can be restored.
    WakeUp(-1, 2);
    RestoreRouting(3, "CMD", "SBF+NMEA", failures);
    RestoreRouting(1, "CMD", "SBF+NMEA", failures);
    // With the inactivity check off, as it is during Initialize, the outputs stay stopped.
    if (GetPort().GetInactivityCheck())
        StartOutputs();
    return failures == 0 ? 1 : 0;
}

int G2Altus::StartOutputs()
{
    const int a =
        SendLine("setSBFOutput, Stream5, COM3, PVTGeodetic+PosCovGeodetic+PosCart+ChannelStatus+EndOfPVT, sec1");
    // This line sets the block list of Stream6 and has to precede the next command, whose leading
    // "+" adds to that list.
    const int b = SendLine("setSBFOutput, Stream6, COM3, BaseStation+DiffCorrIn, Onchange");
    // Receivers without the L-band service refuse this one.
    SendLine("setSBFOutput, Stream6, COM3, +LBandTrackerStatus+LBAS1DecoderStatus, Onchange");
    return a == 0 && b == 0 ? 1 : 0;
}

int G2Altus::StopOutputs()
{
    // Both commands are sent even when the first fails, so one refusal does not leave the other
    // stream running.
    const int a = SendLine("setSBFOutput, Stream5, none, none, off");
    const int b = SendLine("setSBFOutput, Stream6, none, none, off");
    return a == 0 && b == 0 ? 1 : 0;
}

// The profile's mask takes precedence; degrees counts only when there is no profile.
int G2Altus::SetElevationMask(int degrees)
{
    structProfileG2* profile = GetProfile();
    return SendElevationMask(profile ? profile->CurrentTolerance().SVElevation : degrees);
}

int G2Altus::SendElevationMask(int mask)
{
    const int a = SendF(-1, 1, "setElevationMask, PVT,%d", mask);
    // Tracking is capped at 5 degrees so that low satellites are still tracked though the position
    // leaves them out: a mask of 15 sends 15 and 5, a mask of 3 sends 3 twice.
    const int b = SendF(-1, 1, "setElevationMask, Tracking,%d", std::min(mask, 5));
    if (a != 0 || b != 0)
        return 0;
    // Kept only when both commands were accepted, so the member never holds a mask the receiver
    // refused in part.
    m_elevationMask = mask;
    return 1;
}

namespace {
// GPS is part of the head and cannot be masked out. A mask of 12 adds "+GLONASS+GALILEO".
std::string SystemList(const char* head, int mask)
{
    std::string s = head;
    if (mask & 4)
        s += "+GLONASS";
    if (mask & 8)
        s += "+GALILEO";
    if (mask & 16)
        s += "+COMPASS";
    if (mask & 32)
        s += "+SBAS";
    return s;
}
}  // namespace

int G2Altus::SetConstellationMask(int mask)
{
    if (SendLine(SystemList("setSatelliteTracking, GPS", mask).c_str()) != 0)
        return 0;
    m_selectedConstellations = mask;
    return 1;
}

// Usage names every supported system and not just the selected ones; the selection is made by
// SetConstellationMask through tracking.
int G2Altus::SetSatelliteUsage()
{
    return SendLine(SystemList("setSatelliteUsage, GPS", m_supportedConstellations).c_str()) == 0 ? 1 : 0;
}

int G2Altus::SetAntennaChecked(CString* message)
{
    // Cleared first, so that a failure further down leaves it at 0. The fallback below and
    // StartBaseAt choose their antenna height by it.
    m_antennaVerified.store(0);
    const bool initialising = m_initialising.load() == 1;
    if (!initialising)
        StopOutputs();
    int failures = 0;
    bool messageSet = false;
    CGPSConfig* config = GetConfig();
    G2Antenna* antenna = config ? config->GetAntennaList()->GetCurrentAntenna() : nullptr;
    if (antenna && antenna->firmwareModel == 1) {
        // The names are padded to 20 characters, and the comparison with m_antennaId includes the
        // padding, so the blanks must not be trimmed.
        const char* code = "NULL                ";
        switch (antenna->id) {
        case 101:
        case 103:
            code = "APSAPS-3        NONE";
            break;
        case 102:
            code = "SEP_POLANT+_GG  NONE";
            break;
        case 104:
            code = "ULVARDQN740K2   NONE";
            break;
        case 185:
            code = "APSAPS-3L       NONE";
            break;
        default:
            break;
        }
        const double arp = config->GetAntennaHeight(CGPSConfig::HeightARP);
        const int a = SendF(-1, 1, "setAntennaOffset, MAIN, 0.0000, 0.0000, %.4f, \"%s\", APS-3", arp, code);
        const int b = SendLine("lstAntennaInfo, Main", 60);
        // Leaves time before m_offsets and m_antennaId are read. They are shared, hence the lock
        // around their use.
        Sleep(2000);
        if (a == 0 && b == 0) {
            m_antennaVerified.store(1);
            std::lock_guard<std::mutex> lock(m_antennaMutex);
            // The receiver reports metres; the antenna list keeps millimetres.
            antenna->phaseCentreL1 = m_offsets[0] * 1000.0;
            antenna->phaseCentreL2 = m_offsets[1] * 1000.0;
            if (message && m_antennaId != code) {
                *message = L"The selected antenna model is missing from the instrument's firmware. Elevation errors "
                           L"will occur without addressing the antenna problem.";
                messageSet = true;
                ++failures;
            }
        } else {
            failures += (a != 0) + (b != 0);
        }
    }
    // Reached for an antenna without a firmware model and after a failed attempt above. It sends
    // the unnamed antenna with the L1 height in place of the ARP height. Failures already counted
    // remain, so a successful fallback does not turn the result into 1.
    if (m_antennaVerified.load() != 1) {
        const double l1 = config ? config->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
        failures += SendF(-1, 1, "setAntennaOffset, MAIN, 0.0000, 0.0000, %.4f, \"%s\", APS-3", l1,
                          "NULL                ") != 0;
    }
    if (!initialising)
        StartOutputs();
    return failures == 0 && !messageSet ? 1 : 0;
}

int G2Altus::GetLinkInfoItems()
{
    if (Host().InstrumentType() == 16)
        return 0;
    const structProfileG2* profile = GetProfile();
    return profile && profile->Correction.Mode == 8 ? 119 : 103;
}

// ---------------------------------------------------------------------------
// Routing of the receiver's ports.

int G2Altus::SetGpioRouting(int pattern)
{
    // Rows are patterns and columns GP1 to GP3: pattern 1 sets GP1 low and GP2 and GP3 high. A
    // pattern outside 0 to 3 sends nothing and counts as success.
    static const bool kHigh[4][3] = {
        {true, false, false}, {false, true, true}, {true, true, true}, {false, false, true}};
    if (pattern < 0 || pattern > 3)
        return 1;
    int failures = 0;
    for (int gp = 0; gp < 3; ++gp)
        failures += SendF(-1, 1, "setGPIOFunctionality, GP%d, Output, none, %s", gp + 1,
                          kHigh[pattern][gp] ? "LevelHigh" : "LevelLow") != 0;
    return failures == 0 ? 1 : 0;
}

// Uses the stored routing only when input and output are both known; otherwise the caller's
// fallback pair is sent whole, so the two are never mixed. A refusal adds one to the caller's
// count.
void G2Altus::RestoreRouting(int port, const char* fallbackIn, const char* fallbackOut, int& failures)
{
    const std::string in = RoutingInput(port), out = RoutingOutput(port);
    if (!in.empty() && !out.empty())
        failures += SendF(-1, 1, "setDataInOut, COM%d, %s, %s", port, in.c_str(), out.c_str()) != 0;
    else
        failures += SendF(-1, 1, "setDataInOut, COM%d, %s, %s", port, fallbackIn, fallbackOut) != 0;
}

int G2Altus::SwitchModemPower(int on)
{
    int failures = 0;
    failures += SendLine("getDataInOut, COM1") != 0;
    failures += SendLine("getDataInOut, COM3") != 0;
    failures += SendLine("setDataInOut, COM1, DC1, DC2") != 0;
    failures += SendLine("setDataInOut, COM3, DC2, DC1") != 0;
    {
        ControllerFraming framing(GetPort());
        if (m_powerSwitched) {
            // Keeps successive power commands at least kPowerSwitchGapMs apart. If 300 ms have
            // passed since the last one, the wait is the gap less 300 ms.
            const ULONGLONG since = Env().Now() - m_lastPowerSwitch;
            if (since < kPowerSwitchGapMs)
                Sleep(static_cast<DWORD>(kPowerSwitchGapMs - since));
        }
        failures += SendRaw(on == 1 ? "#PSPO,1\n" : "#PSPO,0\n", 1) != 0;
        // Taken after the send, so the gap runs from the end of the exchange, and also after a
        // failed one, since the controller may have acted without its answer arriving.
        m_lastPowerSwitch = Env().Now();
        m_powerSwitched = true;
    }
    WakeUp(-1, 2);
    RestoreRouting(3, "CMD", "SBF+NMEA", failures);
    RestoreRouting(1, "CMD", "SBF+NMEA", failures);
    return failures == 0 ? 1 : 0;
}

int G2Altus::BridgeModemPort(int bridge)
{
    int failures = 0;
    // The crossing is left in place on return; a second call with another value has to undo it.
    // The loop does not stop at a failure, so the remaining ports are still tried.
    if (bridge == 1) {
        for (const char* c : {"getDataInOut, COM2", "getDataInOut, COM3", "setDataInOut, COM2, CMD, SBF+NMEA",
                              "setDataInOut, COM2, DC1, DC2", "setDataInOut, COM3, DC2, DC1"})
            failures += SendLine(c) != 0;
        return failures == 0 ? 1 : 0;
    }
    WakeUp(-1, 2);
    RestoreRouting(3, "CMD", "SBF+NMEA", failures);
    // Unlike COM3, COM2 falls back to no input and no output when its earlier routing is unknown.
    RestoreRouting(2, "none", "none", failures);
    return failures == 0 ? 1 : 0;
}

int G2Altus::EditRoverModes(const CString& add, const CString& remove)
{
    if (SendLine("getPVTMode") == 0) {
        CString list(RoverModeList().c_str());
        // ModeEntries delivers lower case, so the receiver's list has to be lowered too before the
        // two are compared.
        list.MakeLower();
        bool changed = false;
        for (const CString& entry : ModeEntries(add)) {
            if (list.Find(entry) < 0) {
                list += L"+";
                list += entry;
                changed = true;
            }
        }
        for (const CString& entry : ModeEntries(remove)) {
            // Only an entry after a "+" goes: the list never loses its first.
            if (list.Find(entry) >= 0 && list.Replace(CString(L"+") + entry, L"") > 0)
                changed = true;
        }
        // An unread list must not become one that starts with "+".
        list.TrimLeft(L'+');
        // An unchanged list sends no command. The result of this one is not looked at; the query
        // below reads the modes back, and the return value says only whether that reading worked.
        if (changed)
            SendF(-1, 1, "setPVTMode, Rover, %s", list.ToAnsi().c_str());
    }
    return SendLine("getPVTMode") == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Rover and base.

namespace {
// A port that puts out CMR or RTCM is taken to be serving as a base.
bool BaseOutput(const std::string& out)
{
    return out.find("CMR") != std::string::npos || out.find("RTCM") != std::string::npos;
}
}  // namespace

int G2Altus::SetRoverMode(int format)
{
    int failures = 0;
    failures += SendLine("setPVTMode, Rover") != 0;
    failures += SendLine("getDataInOut, COM2") != 0;
    failures += SendLine("getDataInOut, COM3") != 0;
    // Works on the routing queried just above and ends a base's correction output on the port. The
    // empty argument names no new input.
    if (BaseOutput(RoutingOutput(2)))
        failures += SendLine("setDataInOut, COM2, , SBF+NMEA") != 0;
    if (BaseOutput(RoutingOutput(3)))
        failures += SendLine("setDataInOut, COM3, , SBF+NMEA") != 0;
    // Format -1 or an empty correction port leaves the correction input untouched. A format not
    // listed below still sends the command, with "none" as the input.
    if (format != -1 && !m_correctionPort.empty()) {
        const char* input = "none";
        if (format == 1) {
            failures += SendLine("setRTCMv2Usage, all") != 0;
            input = "RTCMv2";
        } else if (format == 2) {
            failures += SendLine("setRTCMv3Usage, all") != 0;
            input = "RTCMv3";
        } else if (format == 4 || format == 8) {
            failures += SendLine("setCMRv2Usage, all") != 0;
            input = "CMRv2";
        }
        failures += SendF(-1, 1, "setDataInOut, %s, %s, SBF+NMEA", m_correctionPort.c_str(), input) != 0;
    }
    return failures == 0 ? 1 : 0;
}

int G2Altus::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

int G2Altus::StartBaseAt(double latitude, double longitude, double height, int id)
{
    CGPSConfig* config = GetConfig();
    // The receiver needs the height of its antenna, so the antenna height is added to that of the
    // mark: 100.000 with 1.800 gives 101.800. The reference must match the one SetAntennaChecked
    // sent, so that method has to run first.
    if (config)
        height += config->GetAntennaHeight(m_antennaVerified.load() == 1 ? CGPSConfig::HeightARP
                                                                           : CGPSConfig::HeightL1);
    // Geodetic1 has to hold the position before the static mode refers to it.
    SendF(-1, 1, "setStaticPosGeodetic, Geodetic1, %.8f, %.8f, %.3f, WGS84", latitude, longitude, height);
    SendLine("setPVTMode, Static, , Geodetic1");

    const structProfileG2* profile = GetProfile();
    // Without a profile the receiver still becomes a static base, but no correction output is set
    // up.
    if (!profile)
        return 1;
    // Points into m_correctionPort, which must not change until the last command below has been
    // formatted.
    const char* port = m_correctionPort.c_str();
    const int message = profile->Correction.Message;
    const int kind = profile->Correction.MsgRTCM;
    if (message == 1 && (kind == 1 || kind == 2 || kind == 4)) {
        for (const char* c : {"setRTCMv2Interval, RTCM1, 1", "setRTCMv2Interval, RTCM3, 15",
                              "setRTCMv2Interval, RTCM16, 15", "setRTCMv2Interval, RTCM22, 15",
                              "setRTCMv2Interval, RTCM23|24, 30"})
            SendLine(c);
        // Kind 1 does not put out RTCM18|19 and so needs no interval for it.
        if (kind != 1)
            SendLine("setRTCMv2IntervalObs, RTCM18|19, 1");
        SendF(-1, 1, "setRTCMv2Formatting, %d", id);
        SendF(-1, 1, "setDataInOut, %s, none, RTCMv2", port);
        const char* set = kind == 1   ? "RTCM1+RTCM3+RTCM22+RTCM23|24"
                          : kind == 2 ? "RTCM3+RTCM18|19+RTCM22+RTCM23|24"
                                      : "RTCM1+RTCM3+RTCM18|19+RTCM22+RTCM23|24";
        SendF(-1, 1, "setRTCMv2Output, %s, %s", port, set);
    } else if (message == 2) {
        for (const char* c :
             {"setRTCMv3Interval, RTCM1001|2, 1", "setRTCMv3Interval, RTCM1003|4, 1", "setRTCMv3Interval, RTCM1005|6, 15",
              "setRTCMv3Interval, RTCM1007|8, 15", "setRTCMv3Interval, RTCM1009|10, 1",
              "setRTCMv3Interval, RTCM1011|12, 1", "setRTCMv3Interval, RTCM1013, 60", "setRTCMv3Interval, RTCM1033, 15"})
            SendLine(c);
        // BeiDou support adds two things that belong together: the msm4 interval here and
        // RTCM1124, its MSM4 message, in the output list.
        const bool beidou = (m_supportedConstellations & 16) != 0;
        if (beidou)
            SendLine("setRTCMv3Interval, msm4, 1");
        SendF(-1, 1, "setRTCMv3Formatting, %d", id);
        SendF(-1, 1, "setDataInOut, %s, none, RTCMv3", port);
        SendF(-1, 1, "setRTCMv3Output, %s, RTCM1004+RTCM1006+RTCM1008+RTCM1012+RTCM1013+RTCM1033%s", port,
              beidou ? "+RTCM1124" : "");
    } else if (message == 4) {
        for (const char* c : {"setCMRv2Interval, CMR0, 1", "setCMRv2Interval, CMR1, 15", "setCMRv2Interval, CMR3, 1"})
            SendLine(c);
        SendF(-1, 1, "setCMRv2Formatting, %d", id);
        SendF(-1, 1, "setDataInOut, %s, none, CMRv2", port);
        SendF(-1, 1, "setCMRv2Output, %s, CMR0+CMR1+CMR3", port);
    }
    // The results of the commands are not collected, so 1 does not show that the receiver accepted
    // them.
    return 1;
}

int G2Altus::QueryBasePositionInto(double* latitude, double* longitude, double* height)
{
    if (SendLine("getDataInOut, COM2") != 0 || SendLine("getDataInOut, COM3") != 0)
        return 0;
    // A stored static position counts only while COM2 or COM3 is sending corrections. All returns
    // of 0 leave the caller's values unchanged.
    if (!BaseOutput(RoutingOutput(2)) && !BaseOutput(RoutingOutput(3)))
        return 0;
    if (SendLine("getStaticPosGeodetic, Geodetic1") != 0)
        return 0;
    // The height comes as the receiver holds it, so the antenna height added by StartBaseAt is
    // still in it. Null pointers skip a value.
    const G2DataPosGeod p = StaticPosition();
    if (latitude)
        *latitude = p.latitude;
    if (longitude)
        *longitude = p.longitude;
    if (height)
        *height = p.height;
    return 1;
}

// ---------------------------------------------------------------------------
// State shared with the parser.

std::string G2Altus::RoutingInput(int port) const
{
    // This and the getters below return copies made under the lock, so a caller never sees a value
    // half written by the parser. A port outside 1 to 3 gives an empty text, which RestoreRouting
    // treats as unknown.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return port >= 1 && port <= 3 ? m_routingIn[port - 1] : std::string();
}

std::string G2Altus::RoutingOutput(int port) const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return port >= 1 && port <= 3 ? m_routingOut[port - 1] : std::string();
}

std::wstring G2Altus::TrackingList() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_trackingList;
}

std::wstring G2Altus::RoverModeList() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_roverModes;
}

G2DataPosGeod G2Altus::StaticPosition() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_staticPosition;
}

G2DataPosGeod G2Altus::LastPosition() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_lastPosition;
}

std::string G2Altus::FileNamingMode() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_fileNamingMode;
}

std::string G2Altus::FileNamingName() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_fileNamingName;
}

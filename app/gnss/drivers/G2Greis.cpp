/*
 * Builds the GREIS text commands for two receiver families and sends them through the base class's
 * SendCommand, with the dialect choosing where the families differ. Most methods send, then turn
 * the statuses into 1 or 0. The values a query asks for arrive through ParseMessage, which stores
 * them in atomics, shared data records or members under m_stateMutex before it reports the command
 * complete. A query therefore has to return status 0 before its result is read, as in
 * QueryBasePositionInto.
 */
#include "app/gnss/drivers/G2Greis.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Antenna.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"
#include "ui/CLoadStr.h"

G2Greis::G2Greis(CGPSConfig* profiles, Dialect dialect) : G2Base(profiles), m_dialect(dialect)
{
    // The reserved room equals the limit at which the parser stops adding satellites, and clearing
    // the vector keeps it, so filling m_used under the lock needs no new memory.
    m_used.reserve(kMaxUsedSatellites);
}

// The parser uses this class's members: no thread may run into them while
// they go.
G2Greis::~G2Greis() { Shutdown(); }

int G2Greis::SendGreisCommand(const char* command, int timeoutSeconds, int tries, int pauseMs)
{
    if (!command)
        return 2;
    const size_t n = std::strlen(command);
    if (n > static_cast<size_t>(kMaxCommand))
        return 2;
    std::string line(command, n);
    line += "\n\r";
    // A split reply still open belongs to a command whose wait has ended: it
    // must not be joined to what answers this one.
    m_sendGeneration.fetch_add(1);
    return SendCommand(line.c_str(), static_cast<int>(line.size()), timeoutSeconds, tries, pauseMs);
}

int G2Greis::SendF(int timeoutSeconds, int tries, const char* format, ...)
{
    char buffer[kCommandSize];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would have had, even when it stored less, so the
    // test below notices a text that did not fit.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A command cut to fit would be another command: send none.
    if (n < 0 || n > kMaxCommand)
        return 2;
    return SendGreisCommand(buffer, timeoutSeconds, tries);
}

double G2Greis::ParseGreisAngle(const CString& text)
{
    CString s = text;
    s.Trim();
    // The hemisphere letter signs the whole sum and has to be the first character after trimming.
    // W012d30m36.0s is read as 12, 30 and 36.0, which gives -(36/3600 + 30/60 + 12) = -12.51.
    const double sign = !s.IsEmpty() && (s[0] == L'S' || s[0] == L'W') ? -1.0 : 1.0;
    CString cleaned;
    for (int i = 0; i < s.GetLength(); ++i) {
        const wchar_t c = s[i];
        if (c == L'N' || c == L'S' || c == L'E' || c == L'W')
            continue;
        // Both notations end as a comma list: o and ' from one, d, m and s from the form
        // ReferencePositionGroup writes. A double quote is not replaced here; ParseNavPos strips
        // it from its line before calling.
        if (c == L'o' || c == L'\'' || c == L'd' || c == L'm' || c == L's')
            cleaned += L',';
        else
            cleaned += c;
    }
    double d = 0.0, m = 0.0, sec = 0.0;
    if (!GetFieldDouble(cleaned, 1, d) || !GetFieldDouble(cleaned, 2, m) || !GetFieldDouble(cleaned, 3, sec))
        return 0.0;
    return (sec / 3600.0 + m / 60.0 + d) * sign;
}

double G2Greis::MakeDateTime(const CString& date, const CString& time)
{
    CString t = time;
    if (t.GetLength() < 6) {
        // The clock's time of day stands in for a time the receiver did not
        // give.
        SYSTEMTIME now{};
        ::GetSystemTime(&now);
        t.Format(L"%02d%02d%02d", now.wHour, now.wMinute, now.wSecond);
    }
    const std::optional<double> value = NmeaDateTime(date, t.Left(6));
    return value ? *value : -1.0;
}

// ---------------------------------------------------------------------------
// Pass-through of the terminal port to another receiver port.

int G2Greis::PassThroughOn(const char* port, int timeoutSeconds)
{
    // A sum of 0 means all six commands were accepted; a failure in one does not stop the next.
    // The word QUIT set here as eoff is the one PassThroughOff sends first.
    int sum = 0;
    sum += SendF(timeoutSeconds, 1, "%%ack%%set,/par/dev/ser/%s/echo,/cur/term", port);
    sum += SendF(timeoutSeconds, 1, "%%ack%%set,/par/dev/ser/%s/imode,echo", port);
    sum += Send("%ack%set,/par/cur/term/eoff,QUIT", timeoutSeconds);
    sum += Send("%ack%set,/par/cur/term/echo,/dev/null", timeoutSeconds);
    sum += Send("%ack%set,/par/cur/term/imode,echo", timeoutSeconds);
    sum += SendF(timeoutSeconds, 1, "%%ack%%set,/par/cur/term/echo,/dev/ser/%s", port);
    return sum;
}

void G2Greis::PassThroughOff(const char* port, int echoTimeoutSeconds)
{
    // The word goes out without waiting for an answer, and the terminal returns to command mode
    // before the commands for the other port follow. The statuses are dropped, so a failed step
    // does not keep the later ones from being tried.
    Send("QUIT", 0);
    Send("%ack%set,/par/cur/term/imode,cmd");
    SendF(echoTimeoutSeconds, 1, "%%ack%%set,/par/dev/ser/%s/echo,/dev/null", port);
    SendF(-1, 1, "%%ack%%set,/par/dev/ser/%s/imode,cmd", port);
}

// ---------------------------------------------------------------------------
// Common operations.

int G2Greis::Identify()
{
    GetPort().SetFrameMode(2, 0);
    Send("QUIT", 0);
    const int identified = Send("%req%print,/par/rcv:on") == 0 ? 1 : 0;
    if (!IsJavad()) {
        // The echo of the four serial ports is sent to /dev/null, which ends a pass-through that
        // an earlier connection left open.
        for (const char* p : {"a", "b", "c", "d"})
            SendF(-1, 1, "%%ack%%set,/par/dev/ser/%s/echo,/dev/null", p);
    }
    return identified;
}

int G2Greis::Initialize()
{
    CGPSSerial& port = GetPort();
    // The check stays off until the last step, so the silence after StopOutputs does not trip it.
    port.SetInactivityCheck(0);
    port.SetPostWriteDelay(0.0, 0);
    port.SetInactivityPeriod(5);
    port.SetFrameMode(2, 0);
    port.SetTerminators("\r\n");

    StopOutputs();
    Send("%ack%set,/par/pos/minsnr,30");
    Send("%ack%set,/par/pos/datum/cur,W84");
    if (IsJavad())
        Send("%ack%set,/par/nmea/gp,off");
    // The answer sets m_availableConstellations to 4 when the GLONASS option is present, and
    // SetConstellationMask below reads it. Asked later, the first run would send mask 0 and lock
    // the GLONASS channels out.
    Send("%req%print,/par/opts:on");

    SetConstellationMask(m_availableConstellations.load());
    SetDynamicsMode(1, 1);
    SetAntenna();
    SetElevationMask(m_elevationMask);

    port.SetInactivityCheck(1);
    return 1;
}

int G2Greis::SendElevationMask(int degrees)
{
    int sum = 0;
    sum += SendF(-1, 1, "%%ack%%set,/par/pos/elm,%d", degrees);
    sum += SendF(-1, 1, "%%ack%%set,/par/out/elm/cur/log,%d", degrees);
    sum += SendF(-1, 1, "%%ack%%set,/par/out/elm/cur/term,%d", degrees);
    // One refusal or time-out makes the sum non-zero. m_elevationMask then keeps its old value,
    // which is the one Initialize passes on.
    if (sum != 0)
        return 0;
    m_elevationMask = degrees;
    return 1;
}

int G2Greis::SetElevationMask(int degrees)
{
    structProfileG2* profile = GetProfile();
    const structToleranceG2* tolerance = profile ? &profile->CurrentTolerance() : nullptr;
    SendElevationMask(tolerance ? tolerance->SVElevation : degrees);
    // 32 is the code ParseNavPos gives to solution types beginning with C or D. For other values,
    // and without a profile, the mode is pd.
    SendF(-1, 1, "%%ack%%set,/par/pos/mode/cur,%s", tolerance && tolerance->Solution == 32 ? "cd" : "pd");
    return 1;
}

int G2Greis::SetConstellationMask(int mask)
{
    // Mask 6 contains the bit 4 and switches GLONASS on; mask 2 switches it off.
    const bool glonass = (mask & 4) != 0;
    int sum = Send(glonass ? "%ack%set,/par/lock/glo/fcn,{y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y}"
                           : "%ack%set,/par/lock/glo/fcn,{n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n}");
    // Kept even when the receiver refuses, so a later SetConstellations tries the same mask again.
    m_selectedConstellations = mask;
    if (!IsJavad())
        sum += Send(glonass ? "%ack%set,/par/pos/sys,{on,on}" : "%ack%set,/par/pos/sys,{on,off}");
    return sum == 0 ? 1 : 0;
}

int G2Greis::PowerOffSwitch(int powerDown)
{
    int ok = StopOutputs() == 1 ? 1 : 0;
    if (powerDown == 1 && Send("%ack%set,/par/power,off") != 0)
        ok = 0;
    return ok;
}

int G2Greis::StartOutputs()
{
    if (IsJavad()) {
        m_outputsRunning.store(1);
        int sum = 0;
        for (const char* id : {"DL", "AB", "AP", "NP"})
            sum += SendF(-1, 1, "%%ack%%em,/cur/term,/msg/jps/%s:1", id);
        return sum == 0 ? 1 : 0;
    }
    // These lines carry no %ack% and do not wait. ParseNavPos calls this method from inside the
    // parser for this family, and a wait there would block the very thread that has to read the
    // answer.
    for (const char* id : {"DL", "AP", "AB", "NP"})
        SendF(0, 1, "em,/cur/term,/msg/jps/%s:1", id);
    m_outputsRunning.store(1);
    return 1;
}

int G2Greis::StopOutputs()
{
    // The flag follows the request, not the answer: it is 0 afterwards even when the receiver did
    // not reply. QueryReferenceStation and the restart in ParseNavPos depend on it.
    if (IsJavad())
        m_outputsRunning.store(0);
    const int status = Send("%ack%dm,/cur/term");
    if (!IsJavad())
        m_outputsRunning.store(0);
    return status == 0 ? 1 : 0;
}

int G2Greis::RequestSatellites()
{
    // Zero tells the parser that the next $GNGSA is the first of a new round and empties the used
    // list. GSA is asked before GSV because the last GSV sentence marks satellites from the list
    // that GSA filled.
    m_gsaFlag.store(0);
    const int a = Send("out,/cur/term,/msg/nmea/GSA:0");
    const int b = Send("out,/cur/term,/msg/nmea/GSV:0");
    return a == 0 && b == 0 ? 1 : 0;
}

int G2Greis::SetDynamicsMode(int mode, int apply)
{
    if (apply != 1)
        return 0;
    return Send(mode == 1 ? "%ack%set,/par/pos/pd/dyn,1" : "%ack%set,/par/pos/pd/dyn,0") == 0 ? 1 : 0;
}

int G2Greis::ResetReceiver() { return Send("%ack%set,/par/reset,yes") == 0 ? 1 : 0; }

int G2Greis::QueryMemory() { return Send("%req%print,/par/dev/blk/a:on") == 0 ? 1 : 0; }

int G2Greis::SendOccupationEvent(int kind, const char* name, const char* description)
{
    const char* n = name ? name : "";
    auto event = [this](const std::string& text) { SendF(-1, 1, "%%ack%%event,\"%s\"", text.c_str()); };
    char b[kCommandSize];
    if (kind == 0) {
        std::snprintf(b, sizeof b, "_SIT=%s", n);
        event(b);
        std::snprintf(b, sizeof b, "_DSC=%s", description ? description : "");
        event(b);
        CGPSConfig* config = GetConfig();
        G2Antenna* antenna = config ? config->GetAntennaList()->GetCurrentAntenna() : nullptr;
        if (antenna) {
            char ansi[21] = {};
            CSurveyUtility::ToAnsi(antenna->name.Left(20), ansi, sizeof ansi);
            std::snprintf(b, sizeof b, "_ANT=%s", ansi);
            event(b);
        }
        const double height = config ? config->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
        std::snprintf(b, sizeof b, "_ANH=%.3f", height);
        event(b);
        event("_DYN=STATIC");
    } else if (kind == 1 || kind == 2) {
        std::snprintf(b, sizeof b, kind == 1 ? "_SAV=%s" : "_CAN=%s", n);
        event(b);
        event("_DYN=DYNAMIC");
    }
    // Kinds other than 0, 1 and 2 send nothing, and refused events are not reported either.
    return 1;
}

// ---------------------------------------------------------------------------
// Receiver operations.

int G2Greis::SetAntenna()
{
    if (!IsJavad()) {
        // This family applies the antenna height in the controller.
        Send("%ack%set,/par/ref/ant/offs,{0,0,0}");
        return 1;
    }
    CGPSConfig* config = GetConfig();
    const double l1 = config ? config->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    const double arp = config ? config->GetAntennaHeight(CGPSConfig::HeightARP) : 0.0;
    SendF(-1, 1, "%%ack%%set,/par/ref/ant/offs,{0,0,%.3f}", l1);
    SendF(-1, 1, "%%ack%%set,/par/ref/ant/arpoffs,{0,0,%.3f}", arp);
    return 1;
}

namespace {
bool IntegratedModule(int model)
{
    return static_cast<unsigned>(model) == 0x1000001u || static_cast<unsigned>(model) == 0x4000001u;
}
}  // namespace

int G2Greis::QueryReceiverInfo()
{
    const int a = Send("%req%print,/par/rcv:on");
    const bool battery = !IsJavad() && IntegratedModule(m_modelCode);
    // The replies differ in depth: /par/pwr holds the batteries in a nested group, /par/pwr/bat
    // has them at the top. ParseParameter reads both.
    const int b = Send(battery ? "%req%print,/par/pwr/bat:on" : "%req%print,/par/pwr:on");
    return a == 0 && b == 0 ? 1 : 0;
}

int G2Greis::QueryReferenceStation()
{
    if (m_outputsRunning.load() != 1)
        return 1;
    return Send("%req%print,/par/pos/pd/ref/pos/geo:on") == 0 ? 1 : 0;
}

int G2Greis::ListLogFiles()
{
    // This family lists with the messages stopped and starts them afterwards, whether or not they
    // ran before the call.
    if (IsJavad())
        StopOutputs();
    const int a = Send("%req%print,/log:on");
    const int b = Send("%req%print,/cur/log:on");
    if (IsJavad())
        StartOutputs();
    return a == 0 && b == 0 ? 1 : 0;
}

int G2Greis::GetCurrentLogFile(CString& name)
{
    int result = ListLogFiles();
    // After a failed listing this family is asked once more for the current file alone, and that
    // answer decides. name is written only on success.
    if (!result && !IsJavad())
        result = Send("%req%print,/cur/log:on") == 0 ? 1 : 0;
    if (result)
        GetFileList().GetCurrentFile(name);
    return result;
}

int G2Greis::StartLogging(const char* fileName, int rateCode, int format)
{
    (void)format;
    if (!IsJavad()) {
        StopOutputs();
        if (IntegratedModule(m_modelCode))
            Send("%ack%set,/ext/audio/vol/1,0");
    }
    const int a = SendF(-1, 1, "%%ack%%create,/log/%s", fileName ? fileName : "");
    // The period goes out in seconds, so a rate of 500 ms is sent as 0.500000.
    const int b = SendF(-1, 1, "%%ack%%em,/cur/log,/msg/def:%f", RateToMilliseconds(rateCode) * 0.001);
    if (!IsJavad())
        StartOutputs();
    return a == 0 && b == 0 ? 1 : 0;
}

int G2Greis::StopLogging() { return Send("%ack%dm,/cur/log") == 0 ? 1 : 0; }

int G2Greis::DeleteLogFile(const char* name)
{
    if (name && std::strcmp(name, "*") == 0)
        return Send("%ack%remove,/log/") == 0 ? 1 : 0;
    return SendF(-1, 1, "%%ack%%remove,%s", name ? name : "") == 0 ? 1 : 0;
}

int G2Greis::ResetRtkEngine()
{
    if (!IsJavad())
        return Send("%ack%set,/par/pos/pd/reset,on") == 0 ? 1 : 0;
    const int a = Send("%ack%set,/par/pos/filt/reset,on");
    const int b = Send("%ack%set,/par/pos/pd/reset,on");
    return a == 0 && b == 0 ? 1 : 0;
}

int G2Greis::GetLinkInfoItems()
{
    if (Host().InstrumentType() == 16)
        return 0;
    const structProfileG2* profile = GetProfile();
    const int link = profile ? profile->Correction.Mode : 1;
    // The values are bit masks: 111 is 127 without the bit 16. Without a profile the link counts
    // as 1, which gives 127 for Javad and 111 for the other family.
    if (IsJavad())
        return link == 4 || link == 1024 ? 111 : 127;
    return link == 8 ? 127 : 111;
}

int G2Greis::QueryBasePositionInto(double* latitude, double* longitude, double* height)
{
    // The parser stores the base mode before it completes the query, so m_baseMode is fresh once
    // Send has returned 0; the order of the two tests matters.
    if (Send("%req%print,/par/base/mode:on") != 0 || m_baseMode.load() != 1)
        return 0;
    if (Send("%req%print,/par/ref/pos/gps/geo:on") != 0)
        return 0;
    // A reference position on another datum is no position: zeros would be
    // taken for a point on the equator.
    if (!BaseReferenceOnW84())
        return 0;
    const G2DataPosGeod base = BaseReference();
    if (latitude)
        *latitude = base.latitude;
    if (longitude)
        *longitude = base.longitude;
    if (height)
        *height = base.height;
    return 1;
}

int G2Greis::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

std::string G2Greis::ReferencePositionGroup(double latitude, double longitude, double height)
{
    auto dms = [](double degrees, char positive, char negative, std::string& out) {
        double sign = 1.0, d = 0.0, m = 0.0, s = 0.0;
        // Rounded to the five decimals printed, with its carries, so that
        // 59.999999 seconds reads as the next minute and never "60.00000".
        CSurveyUtility::SplitDms(degrees, 5, &sign, &d, &m, &s);
        char b[64];
        // Width 8 with leading zeros keeps two digits before the point: a latitude of 33.5 gives
        // N33d30m00.00000s and -12.51 gives S12d30m36.00000s.
        std::snprintf(b, sizeof b, "%c%.0fd%.0fm%08.5fs", sign < 0 ? negative : positive, d, m, s);
        out = b;
    };
    std::string lat, lon;
    dms(latitude, 'N', 'S', lat);
    dms(longitude, 'E', 'W', lon);
    char b[160];
    std::snprintf(b, sizeof b, "{W84,%s,%s,%+.3f}", lat.c_str(), lon.c_str(), height);
    return b;
}

// ---------------------------------------------------------------------------
// Corrections through the controller's internet link.

CString G2Greis::Text(UINT id) { return CString(CLoadStr(id)); }

void G2Greis::StartControllerInternet(int& failures)
{
    structProfileG2* profile = GetProfile();
    if (!profile) {
        ++failures;
        return;
    }
    G2Internet& internet = GetInternet();
    internet.SetForwarding(G2Internet::ForwardSerial);
    internet.SetSerialPort(profile->Internet.DataPort, static_cast<int>(profile->Correction.Port.m_baud), 8, 1, 0);
    // Mode 8 fetches just the table here, as a mountpoint has to be chosen first;
    // ConnectModemToCaster then starts the corrections. Other modes start nothing and count no
    // failure.
    if (profile->Internet.Mode == 4) {
        internet.SetServer(profile->Network.IPAddress, profile->Network.Port, profile->Network.Username,
                           profile->Network.Password);
        if (internet.StartCorrections(4) != 1)
            ++failures;
    } else if (profile->Internet.Mode == 8) {
        Host().UpdateWaitText(L"Testing internet connection");
        if (internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1)
            ++failures;
    }
}

int G2Greis::RequestSourcetable(int argument)
{
    (void)argument;
    structProfileG2* profile = GetProfile();
    const int link = profile ? profile->Correction.Mode : 1;
    if (link == 8)
        return ModemSourcetable();
    // link is 1 when there is no profile, so in this branch, as in ConnectModemToCaster, profile
    // cannot be null.
    if (link == 1024)
        return GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1
                   ? 1
                   : 0;
    return 1;
}

int G2Greis::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    structProfileG2* profile = GetProfile();
    const int link = profile ? profile->Correction.Mode : 1;
    if (link == 8)
        return ModemToCaster(mountpoint ? mountpoint : "", uploadPosition);
    if (link != 1024)
        return 1;
    G2Internet& internet = GetInternet();
    // Old clients go first, so the chosen mountpoint is the single one when the corrections start.
    internet.RemoveAllNTRIPClients();
    internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, mountpoint ? mountpoint : "",
                            profile->NTRIP.Username, profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
    if (internet.StartCorrections(8) != 1)
        return 0;
    SetRoverMode(profile->Correction.Message);
    return 1;
}

// ---------------------------------------------------------------------------
// State shared with the parser.

G2DataPosGeod G2Greis::BaseReference() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_baseReference;
}

int G2Greis::BaseReferenceOnW84() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_baseReferenceW84 ? 1 : 0;
}

std::string G2Greis::TerminalPort() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_terminalPort;
}

void G2Greis::SetTerminalPort(const std::string& letter)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_terminalPort = letter;
}

std::vector<int> G2Greis::UsedSatellites() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // The copy lets the parser walk the list without the lock. m_stateMutex is not recursive, so
    // this must not be called with the lock held.
    return m_used;
}

void G2Greis::SetRadioQuery(RadioSettings* settings)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // The record stays the caller's. ParseRadioReply writes it under this same lock, so once a
    // call with nullptr has returned, the parser no longer touches the old record and it may go.
    m_radioQuery = settings;
}

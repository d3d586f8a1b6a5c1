/*
 * Drives a satellite receiver by text sentences and converts rates, baud rates, times and angles
 * between the receiver's forms and the program's. Setting and query methods build a command and
 * pass it to SendSentence, where status 0 means success; most then report 1 for success and 0 for
 * failure, the opposite sense. Reply values are not returned but read afterwards from members, so
 * several methods reset such a member before they ask. Those members are shared: texts and the
 * base position sit behind m_textMutex, the latency tolerance behind a timed mutex of its own, and
 * flags are atomic. Work that needs a quiet line is bracketed by StopOutputs and StartOutputs.
 */
#include "app/gnss/drivers/G2Davro2.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstring>
#include <cwctype>

#include "app/coordsys/GPSPosition.h"
#include "app/gnss/G2Antenna.h"
#include "app/gnss/G2Model.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"
#include "app/gnss/drivers/DriverText.h"
#include "core/timeapi.h"
#include "ui/CLoadStr.h"

namespace {

using g2text::FormatOrEmpty;
using g2text::Text;

// The latency of the previous TPV line, one for the whole program; the first
// line after the start is judged against 9999 ms and so always rejected.
std::atomic<double> g_previousLatency{9999.0};

std::string Narrow(const CString& text) { return text.ToUtf8(); }

// Compares as unsigned because codes such as 0x80010002 have the top bit set and are negative when
// held in an int.
bool IsModel(int code, std::initializer_list<unsigned> models)
{
    for (unsigned m : models)
        if (static_cast<unsigned>(code) == m)
            return true;
    return false;
}

CString FormatText(UINT resource, const CString& value)
{
    CString pattern = Text(resource);
    CString out;
    // A resource text without a %s placeholder still shows the value: it is appended after a
    // space.
    if (pattern.Find(L"%s") >= 0)
        out.Format(pattern, value.GetString());
    else
        out = pattern + L" " + value;
    return out;
}

}  // namespace

G2Davro2::G2Davro2(CGPSConfig* profiles) : G2Base(profiles)
{
    m_supportedConstellations = 22;
}

// Stop every thread before the members they use go.
void G2Davro2::ReportReceiverMessage()
{
    // The message is fetched as a copy, so m_textMutex is no longer held when the host is called
    // below.
    const CString message = LastReceiverMessage();
    if (message.IsEmpty())
        return;
    // Only the upper 16 bits choose the text: 0x80010002 gives resource 15615, 0x100100 gives
    // 15614.
    const bool brand = (static_cast<unsigned>(m_modelCode) & 0xFFFF0000u) == 0x80010000u;
    Host().SetWaitError(FormatText(brand ? 15615 : 15614, message));
}

G2Davro2::~G2Davro2()
{
    StopPeriodicThread();
    Shutdown();
}

void G2Davro2::SetPreviousLatency(double ms) { g_previousLatency.store(ms); }
double G2Davro2::PreviousLatency() { return g_previousLatency.load(); }

// ---------------------------------------------------------------------------
// Codes.

int G2Davro2::RateCode(int rateFlag)
{
    // Flags are single bits but their codes follow no formula, hence the table. The six flags from
    // 2097152 upwards are regular and handled by the second loop: 8388608 is 2097152 << 2 and
    // gives 23. A flag found in neither place gives 0, the same value StopOutputs sends to switch
    // an output off.
    static const struct {
        int flag, code;
    } kCodes[] = {{1, 150},    {2, 1},     {4, 2},     {8, 3},      {16, 4},      {32, 5},      {64, 8},
                  {128, 10},   {256, 12},  {512, 14},  {1024, 15},  {2048, 6},    {4096, 7},    {16384, 11},
                  {32768, 13}, {65536, 16}, {131072, 17}, {262144, 18}, {524288, 19}, {1048576, 20}};
    for (const auto& c : kCodes)
        if (c.flag == rateFlag)
            return c.code;
    for (int i = 0; i < 6; ++i)
        if (rateFlag == (2097152 << i))
            return 21 + i;
    return 0;
}

// Accepts only flags from 1 to 1024 that have a code; anything else gives an empty text, which
// StartLogging then places in the command as an empty field. So 1024 gives "15", but 2048 gives ""
// although RateCode knows it as 6.
std::string G2Davro2::RateText(int rateFlag)
{
    if (rateFlag <= 0 || rateFlag > 1024)
        return std::string();
    const int code = RateCode(rateFlag);
    return code ? std::to_string(code) : std::string();
}

// Codes count from 1, so code 4 reads entry 3 and gives 256. Any code outside 1 to 10 gives 8,
// which is not in the table; BaudCodeOfFlag turns 8 back into 0. Both functions hold the same
// table, and its order must stay identical in the two for the conversions to be inverse.
int G2Davro2::BaudFlagOfCode(int code)
{
    static const int kFlags[] = {16, 32, 64, 256, 512, 2048, 8192, 16384, 262144, 131072};
    return code >= 1 && code <= 10 ? kFlags[code - 1] : 8;
}

int G2Davro2::BaudCodeOfFlag(int flag)
{
    static const int kFlags[] = {16, 32, 64, 256, 512, 2048, 8192, 16384, 262144, 131072};
    for (int i = 0; i < 10; ++i)
        if (kFlags[i] == flag)
            return i + 1;
    return 0;
}

// Reads ddmmyy and hhmmss, with years counted from 2000: "150324" and "101530" mean 15 March 2024,
// 10:15:30. Characters after the sixth are ignored, so fractions of a second are dropped. A short
// text, a non-digit or a date that FrameworkDateTime turns down gives -1.0.
double G2Davro2::ParseDateTime(const CString& date, const CString& time)
{
    auto pair = [](const CString& t, int at) {
        if (t.GetLength() < at + 2 || !std::iswdigit(t[at]) || !std::iswdigit(t[at + 1]))
            return -1;
        return (t[at] - L'0') * 10 + (t[at + 1] - L'0');
    };
    const int day = pair(date, 0), month = pair(date, 2), year = pair(date, 4);
    const int hour = pair(time, 0), minute = pair(time, 2), second = pair(time, 4);
    if (day < 0 || month < 0 || year < 0 || hour < 0 || minute < 0 || second < 0)
        return -1.0;
    const std::optional<double> t = FrameworkDateTime(2000 + year, month, day, hour, minute, second);
    return t ? *t : -1.0;
}

// The level counts tenths, so 7 becomes "70%" and 0 becomes "0%". -1 is a valid level with its own
// text and must be tested before the range check.
CString G2Davro2::BatteryText(int level)
{
    if (level == -1)
        return L"None";
    if (level > 10 || level < -1)
        return L"Error";
    CString text;
    text.Format(L"%d%%", level * 10);
    return text;
}

std::string G2Davro2::FormatLatLon(double degrees)
{
    if (!std::isfinite(degrees))
        return std::string();
    // Round the whole angle to the ten decimals of minutes first, so that
    // minutes never print as 60 and the sign of -0.5° survives.
    const bool negative = degrees < 0.0;
    const double totalMinutes = std::round(std::fabs(degrees) * 60.0 * 1e10) / 1e10;
    double whole = std::floor(totalMinutes / 60.0);
    double minutes = totalMinutes - whole * 60.0;
    // The subtraction can leave a remainder a hair below 60, which would print as 60.0000000000;
    // it is carried into the degrees instead.
    if (minutes >= 60.0 - 0.5e-10) {
        whole += 1.0;
        minutes = 0.0;
    }
    if (minutes < 0.0)
        minutes = 0.0;
    char text[64];
    // The sign is printed apart from the degrees because -0.5 has zero whole degrees: it becomes
    // "-0030.0000000000". An angle that rounds to zero minutes gets no minus.
    std::snprintf(text, sizeof text, "%s%02.0f%013.10f", negative && totalMinutes > 0.0 ? "-" : "", whole, minutes);
    return text;
}

// Qualities come in pairs that mean the same solution, a low number and one near 255. Every value
// not listed, 0 and 4 included, falls to 2.
UINT G2Davro2::SolutionOfQuality(int quality)
{
    switch (quality) {
    case 1:
    case 253:
        return 32;
    case 2:
    case 254:
        return 32768;
    case 3:
    case 255:
        return 8;
    case 5:
    case 252:
        return 16384;
    default:
        return 2;
    }
}

double G2Davro2::DegreesOfNmea(double value)
{
    // The sign is removed first because floor rounds downwards: -4830.75 would otherwise yield -49
    // degrees. With 4830.75 the hundreds give 48 and the remaining 30.75 / 60 gives 0.5125, so
    // 48.5125.
    const double a = std::fabs(value);
    const double degrees = std::floor(a * 0.01);
    const double result = degrees + (a - degrees * 100.0) / 60.0;
    return value < 0.0 ? -result : result;
}

// ---------------------------------------------------------------------------
// Sending.

int G2Davro2::SendSentence(const char* command, int timeoutSeconds, int tries, int pauseMs)
{
    // An empty command counts as a failure with status 1, so a text that could not be formatted is
    // not sent.
    if (!command || !*command)
        return 1;
    const size_t n = std::strlen(command);
    char buffer[kCommandSize];
    // The 6 covers what is added to the command: the star, two hex digits, CR, LF and the
    // terminating zero. A longer command is refused with status 2 rather than cut short.
    if (n + 6 > sizeof buffer)
        return 2;
    // The checksum is the XOR of the characters after a leading '$': for "$AB" it is 0x41 ^ 0x42 =
    // 0x03, and "$AB*03" goes out.
    unsigned x = 0;
    for (size_t i = command[0] == '$' ? 1 : 0; i < n; ++i)
        x ^= static_cast<unsigned char>(command[i]);
    std::snprintf(buffer, sizeof buffer, "%s*%02X\r\n", command, x & 0xFF);
    {
        // Clears the old message so that one read after this command does not stem from an earlier
        // one. The lock ends with this block; held through SendCommand, it would block the text
        // accessors for the whole exchange.
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_lastMessage.Empty();
    }
    return SendCommand(buffer, 0, timeoutSeconds, tries, pauseMs);
}

UINT G2Davro2::Instrument() { return Host().InstrumentType(); }

// Looks once a second and once more after the last sleep, so 3 seconds allow four looks. With zero
// or negative seconds it looks once without sleeping. Only the value 1 counts as set.
bool G2Davro2::WaitFlag(const std::atomic<int>& flag, int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        if (flag.load() == 1)
            return true;
        Sleep(1000);
    }
    return flag.load() == 1;
}

// Waits at most half a second for the lock and then falls back on 1200 ms, the stricter of the two
// values SetDynamicsMode can set.
double G2Davro2::LatencyTolerance()
{
    if (!m_latencyMutex.try_lock_for(std::chrono::milliseconds(500)))
        return 1200.0;
    const double t = m_latencyTolerance;
    m_latencyMutex.unlock();
    return t;
}

// This and the next three accessors return copies made under the lock. The mutex is not recursive,
// so code already holding m_textMutex must not call them.
std::string G2Davro2::CorrectionsPort() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_correctionsPort;
}

CString G2Davro2::ActiveConfiguration() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_activeConfiguration;
}

CString G2Davro2::LastReceiverMessage() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_lastMessage;
}

G2DataPosGeod G2Davro2::BasePosition() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_basePosition;
}

// ---------------------------------------------------------------------------
// Connecting and the small operations.

int G2Davro2::Identify()
{
    // The frame mode is set before the first exchange. A completed battery query is enough to
    // count as identified; its content is not looked at here.
    GetPort().SetFrameMode(2, 0);
    return SendSentence("$PDVRQ,BAT,0,200") == 0 ? 1 : 0;
}

// Sets up the receiver in stages: basic settings, configuration name, radio list, check for a
// running correction stream, then assignment of devices to ports. Most single commands may fail
// without ending it. An active stream ends it early with success, before any device is assigned.
int G2Davro2::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetPostWriteDelay(0.0, 0);
    // The inactivity check stays off during the long exchange below. Each return path switches it
    // on again, and a new one must do so too.
    port.SetInactivityCheck(0);
    port.SetInactivityPeriod(5);
    port.SetFrameMode(2, 0);

    bool probeFailed = false;
    // Only this model is probed first. If the probe fails, the basic settings are skipped, the
    // configuration name is still queried and, if needed, set, and 0 is returned.
    if (IsModel(m_modelCode, {0x80010002u}) && SendSentence("$PDVRQ,TPV,0,0,0") != 0) {
        Host().SetWaitError(Text(26523));
        probeFailed = true;
    }
    if (!probeFailed) {
        for (const char* s : {"$PDVRS,STP,0,0", "$PDVRS,PUR,2", "$PDVRS,CFG,16,0", "$PDVRS,CFG,8192,1",
                              "$PDVRQ,CFG,0,200,4096", "$PDVRQ,MSG,0,201,0"})
            SendSentence(s);
        SetAntenna();
        SetElevationMask(m_elevationMask);
        QueryReceiverInfo();
        CString name;
        GetCurrentLogFile(name);
        if (Host().ModemPortFlag() != 1 && GetConfig())
            GetConfig()->GetModel().modemPortChoices = 1;
    }

    {
        // Emptied before the query, so that without a reply the name matches neither "Rover" nor
        // "Base" and the wanted configuration is sent.
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_activeConfiguration.Empty();
    }
    SendSentence("$PDVRQ,CNF,0,200");
    const UINT instrument = Instrument();
    if (instrument == 4 && ActiveConfiguration() != L"Rover")
        SendSentence("$PDVRS,CNF,Rover");
    else if (instrument == 16 && ActiveConfiguration() != L"Base")
        SendSentence("$PDVRS,CNF,Base");

    if (probeFailed) {
        port.SetInactivityCheck(1);
        return 0;
    }

    G2DataRadioConfig& radios = GetRadioConfig();
    radios.RemoveAllDevices();
    // The last field is 0 for the first page and 1 for each following one; the first request that
    // fails ends the list.
    if (SendSentence("$PDVRQ,DPM,0,200,102,201,0") == 0) {
        // Each page adds its devices; bounded, a receiver cannot loop us.
        for (int page = 0; page < 64 && SendSentence("$PDVRQ,DPM,0,200,102,201,1") == 0; ++page) {
        }
    }
    const int roverPort = IsModel(m_modelCode, {0x100100u, 0x80010002u}) ? 2 : 3;
    for (const char* s : {"$PDVRQ,RTK,0,200,0", "$PDVRQ,RTK,0,200,1", "$PDVRQ,RTK,0,200,2", "$PDVRQ,RTK,0,200,3",
                          "$PDVRQ,RTK,0,200,100", "$PDVRQ,RTK,0,200,101", "$PDVRQ,RTK,0,200,102"}) {
        if (SendSentence(s) == 0 && m_streamActive.load() == 1) {
            port.SetInactivityCheck(1);
            return 1;
        }
    }
    G2DataMobileConfig& mobiles = GetMobileConfig();
    const int selectedMobile = mobiles.GetSelectedDevice();
    if (selectedMobile >= 0) {
        const std::string name = Narrow(mobiles.GetDevice(selectedMobile)->name);
        if (Send(FormatOrEmpty("$PDVRQ,NET,0,200,101,%s", name.c_str())) == 0 && m_streamActive.load() == 1) {
            port.SetInactivityCheck(1);
            return 1;
        }
    }
    // Offers each device to the port and records in present whether the receiver accepted it. That
    // leaves the last device as the latest one sent, so the selected one is sent again at the end:
    // with three devices and 0 selected, the order is 0, 1, 2, 0. If none is selected, the first
    // becomes the selection.
    auto mapDevices = [&](auto& config, int deviceCount, int devicePort) {
        for (int i = 0; i < deviceCount; ++i) {
            auto* device = config.GetDevice(i);
            device->present =
                Send(FormatOrEmpty("$PDVRS,DPM,102,%s,%d", Narrow(device->name).c_str(), devicePort)) == 0 ? 1 : 0;
        }
        int selected = config.GetSelectedDevice();
        if (selected < 0 && deviceCount > 0) {
            config.SelectDevice(0);
            selected = 0;
        }
        if (selected >= 0)
            Send(FormatOrEmpty("$PDVRS,DPM,102,%s,%d", Narrow(config.GetDevice(selected)->name).c_str(), devicePort));
    };
    mapDevices(radios, radios.GetDeviceCount(), roverPort);
    mapDevices(mobiles, mobiles.GetCount(), 3);
    port.SetInactivityCheck(1);
    return 1;
}

int G2Davro2::PowerOff(int switchOff) { return PowerOffSwitch(switchOff); }

// The outputs are stopped even when the receiver stays on. The power command goes out only if that
// stop succeeded.
int G2Davro2::PowerOffSwitch(int switchOff)
{
    const int stopped = StopOutputs();
    if (switchOff != 1)
        return stopped == 1 ? 1 : 0;
    return stopped == 1 && SendSentence("$PDVRS,PWR,0") == 0 ? 1 : 0;
}

// Names the antenna to the receiver if it is one of the few known by id and offset index, and
// otherwise describes it as user defined with its own phase centres. The height is sent in either
// case, and without an antenna too. The kind of height follows the branch taken: measured when the
// antenna has a name and an offset, ARP for the other antennas.
int G2Davro2::SetAntenna()
{
    CGPSConfig* config = GetConfig();
    G2Antenna* antenna = config ? config->GetAntennaList()->GetCurrentAntenna() : nullptr;
    structProfileG2* profile = GetProfile();
    int failures = 0;
    int kind = CGPSConfig::HeightMeasured;
    if (antenna) {
        const int index = profile ? profile->Antenna.ModelOffset : -1;
        const char* named = nullptr;
        if (antenna->id == 116 && (index == 0 || index == 1))
            named = index == 0 ? "$PDVRS,AMG,0,LR14 Pole" : "$PDVRS,AMG,0,LR14 Tripod";
        else if (antenna->id == 115 && (index == 0 || index == 1))
            named = index == 0 ? "$PDVRS,AMG,0,LR15 Pole" : "$PDVRS,AMG,0,LR15 Tripod";
        else if (antenna->id == 176 && index == 0)
            named = "$PDVRS,AMG,0,TRVSOLVAN25";
        if (antenna->userDefined || !named) {
            // Phase centres are kept in thousandths of the unit the command takes: 85.0 is sent as
            // 0.085. Replies are multiplied by 1000 on the way back.
            CountFailure(Send(FormatOrEmpty("$PDVRS,ANT,0,User Defined,,0,0,%.3f,%.3f,0,0,0,0",
                                     antenna->phaseCentreL1 * 0.001, antenna->phaseCentreL2 * 0.001)),
                         failures);
            CountFailure(SendSentence("$PDVRS,AMG,0,User Defined"), failures);
            // An antenna that is neither user defined nor known by name is still sent, but counts
            // as a failure, so the method returns 0.
            if (!antenna->userDefined)
                ++failures;
            kind = CGPSConfig::HeightARP;
        } else {
            CountFailure(SendSentence(named), failures);
            G2AntennaOffset* offset = antenna->GetCurrentOffset();
            if (offset) {
                std::fill(std::begin(m_antennaValues), std::end(m_antennaValues), 0.0);
                // Values and flag are reset before the query, so the flag can only be 1 if it was
                // set during this exchange.
                m_antennaReplied.store(0);
                // Only the receiver's own values replace the antenna's; a bare
                // acknowledgement must not zero its calibration.
                if (CountFailure(SendSentence("$PDVRQ,ANT,0,200,0"), failures) == 0 && m_antennaReplied.load() == 1) {
                    offset->vertical = m_antennaValues[0] * 1000.0;
                    offset->horizontal = m_antennaValues[1] * 1000.0;
                    antenna->phaseCentreL1 = m_antennaValues[2] * 1000.0;
                    antenna->phaseCentreL2 = m_antennaValues[3] * 1000.0;
                }
                kind = CGPSConfig::HeightMeasured;
            } else {
                kind = CGPSConfig::HeightARP;
            }
        }
    }
    const double height = config ? config->GetAntennaHeight(kind) : 0.0;
    CountFailure(Send(FormatOrEmpty("$PDVRS,AHT,0,%.3f,0", height)), failures);
    CountFailure(Send(FormatOrEmpty("$PDVRS,AHT,2,%.3f,0", height)), failures);
    CountFailure(SendSentence("$PDVRS,AMG,1,0"), failures);
    return failures == 0 ? 1 : 0;
}

// The profile's elevation takes precedence and the argument serves only when there is no profile.
// The result is 1 even if the receiver refuses the command.
int G2Davro2::SetElevationMask(int degrees)
{
    structProfileG2* profile = GetProfile();
    SetCutOff(profile ? profile->CurrentTolerance().SVElevation : degrees);
    return 1;
}

int G2Davro2::SetCutOff(int degrees)
{
    if (Send(FormatOrEmpty("$PDVRS,CUT,%d", degrees)) != 0)
        return 0;
    // Stored only after the receiver accepted it, so Initialize later passes on a value that has
    // worked.
    m_elevationMask = degrees;
    return 1;
}

int G2Davro2::QueryReceiverInfo()
{
    int failures = 0;
    for (const char* s : {"$PDVRQ,INF,0,200,0,5", "$PDVRQ,INF,0,200,2,5", "$PDVRQ,INF,0,200,2,12",
                          "$PDVRQ,INF,0,200,2,22", "$PDVRQ,BAT,0,200"})
        CountFailure(SendSentence(s), failures);
    return failures == 0 ? 1 : 0;
}

int G2Davro2::QueryReferenceStation()
{
    int failures = 0;
    CountFailure(SendSentence("$PDVRQ,RTP,0,200,0"), failures);
    CountFailure(SendSentence("$PDVRQ,GGA,0,200"), failures);
    return failures == 0 ? 1 : 0;
}

int G2Davro2::RequestSatellites() { return SendSentence("$PDVRQ,SVP,0,200,0") == 0 ? 1 : 0; }

int G2Davro2::StartOutputs()
{
    int failures = 0;
    for (const char* s : {"$PDVRQ,TPV,0,4,0", "$PDVRQ,POS,0,4,7", "$PDVRQ,ZDA,0,4", "$PDVRQ,RTD,0,4"})
        CountFailure(SendSentence(s), failures);
    // The reference position is polled, with its checksum, every 5 s.
    const char* base = "PDVRQ,RTP,0,200,0";
    // The periodic slots get finished bytes that do not pass through SendSentence, so the '$',
    // checksum and line end are added here. The base text has no '$', and the XOR can run over all
    // of it.
    unsigned x = 0;
    for (const char* p = base; *p; ++p)
        x ^= static_cast<unsigned char>(*p);
    char poll[64];
    std::snprintf(poll, sizeof poll, "$%s*%02X\r\n", base, x);
    // The remaining slots are zero-initialized: null commands with length 0.
    const char* commands[kPeriodicSlots] = {poll};
    const int lengths[kPeriodicSlots] = {static_cast<int>(std::strlen(poll))};
    if (SetPeriodicCommands(commands, lengths) == 1)
        StartPeriodicThread(5000, -1);
    return failures == 0 ? 1 : 0;
}

int G2Davro2::StopOutputs()
{
    // The periodic poll is stopped first, so it does not mix with the four commands below. They
    // match those of StartOutputs with rate 0.
    const int stopped = StopPeriodicThread();
    int failures = 0;
    for (const char* s : {"$PDVRQ,TPV,0,0,0", "$PDVRQ,POS,0,0,7", "$PDVRQ,ZDA,0,0", "$PDVRQ,RTD,0,0"})
        CountFailure(SendSentence(s), failures);
    return stopped == 1 && failures == 0 ? 1 : 0;
}

int G2Davro2::SetDynamicsMode(int mode)
{
    // If the lock is not free within half a second, the tolerance stays as it was and the result
    // is still 1.
    if (!m_latencyMutex.try_lock_for(std::chrono::milliseconds(500)))
        return 1;
    m_latencyTolerance = mode == 1 ? 1200.0 : 5000.0;
    m_latencyMutex.unlock();
    return 1;
}

int G2Davro2::SetConstellationMask(int mask)
{
    // Only bits 4 and 16 reach the receiver, and bit 4 is sent as 1: mask 22 gives 1 + 16 = 17.
    // m_constellations keeps the whole mask, bit 2 included.
    const int value = ((mask & 4) ? 1 : 0) + ((mask & 16) ? 16 : 0);
    if (Send(FormatOrEmpty("$PDVRS,CFG,64,%d", value)) != 0)
        return 0;
    m_constellations.store(mask);
    return 1;
}

int G2Davro2::GetConstellations(int& mask)
{
    // Cleared first, so the mask handed back is 0 unless a value was stored during the query; a
    // failed query also loses the mask set before.
    m_constellations.store(0);
    const int status = SendSentence("$PDVRQ,CFG,0,200,64");
    mask = m_constellations.load();
    return status == 0 ? 1 : 0;
}

int G2Davro2::SetNmeaOutputs(int portKind, int baudFlag, const int rates[kNmeaOutputRates])
{
    // Rates are flags in the order of kNames below. They are remembered here because
    // GetNmeaOutputs reports them from this copy instead of asking the receiver.
    std::copy(rates, rates + 8, m_nmeaRates);
    const int port = portKind == 2 ? 1 : portKind == 4 ? 2 : 0;
    StopOutputs();
    int failures = 0;
    CountFailure(Send(FormatOrEmpty("$PDVRS,PRT,%d,%d,0,8,1,0", port, BaudCodeOfFlag(baudFlag))), failures);
    static const char* kNames[8] = {"ZDA", "GGA", "GSA", "GSV", "VTG", "GLL", "GNS", "RMC"};
    for (int i = 0; i < 8; ++i)
        CountFailure(Send(FormatOrEmpty("$PDVRQ,%s,%d,%d", kNames[i], port, RateCode(rates[i]))), failures);
    StartOutputs();
    return failures == 0 ? 1 : 0;
}

// Queries only the port settings; the rates are those last given to SetNmeaOutputs and the port
// kind is fixed at 2. The caller's array needs at least nine entries, as the ninth is set to 0.
int G2Davro2::GetNmeaOutputs(int& portKind, int& baudFlag, int rates[kNmeaOutputRates])
{
    StopOutputs();
    const int status = SendSentence("$PDVRQ,PRT,0,200,1");
    StartOutputs();
    portKind = 2;
    baudFlag = m_port1Baud.load();
    std::copy(m_nmeaRates, m_nmeaRates + 8, rates);
    rates[8] = 0;
    return status == 0 ? 1 : 0;
}

int G2Davro2::QueryMemory() { return SendSentence("$PDVRQ,MST,0,200") == 0 ? 1 : 0; }

// The form must hold exactly one %d, which becomes 0 for the first page and 1 for later ones. The
// flag starts at 1 and has to be cleared during a Send for the loop to end well. A failed page or
// the page limit gives 0.
int G2Davro2::ListFolder(const char* form)
{
    m_listingContinues.store(1);
    // Every page must end the listing or continue it; a receiver that never
    // says "last page" is cut off after 1000 pages.
    for (int page = 0; page < 1000 && m_listingContinues.load() == 1; ++page) {
        if (Send(FormatOrEmpty(form, page == 0 ? 0 : 1)) != 0)
            return 0;
    }
    return m_listingContinues.load() == 0 ? 1 : 0;
}

// The old list is emptied even when the memory query fails. The file counter is reset once, before
// both folders, and the second folder is read only if the first was complete.
int G2Davro2::ListLogFiles()
{
    const int memory = QueryMemory();
    GetFileList().RemoveAll();
    StopOutputs();
    int result = memory;
    if (memory == 1) {
        m_filesListed.store(0);
        result = ListFolder("$PDVRQ,DIR,0,200,4,104,%d,");
        if (result == 1)
            result = ListFolder("$PDVRQ,DIR,0,200,4,126,%d,");
    }
    StartOutputs();
    return result;
}

// Tries the ordinary log first and the RINEX log second; a query that succeeds with log state 0
// counts as not logging. The result is always 1, so callers must test for an empty name. It also
// refreshes m_rinexLogging, which SendOccupationEvent relies on.
int G2Davro2::GetCurrentLogFile(CString& name)
{
    m_rinexLogging.store(0);
    name.Empty();
    if (SendSentence("$PDVRQ,LOG,0,200") == 0 && m_logState.load() != 0) {
        std::lock_guard<std::mutex> lock(m_textMutex);
        name = CString(m_currentLogFile.c_str());
    } else if (SendSentence("$PDVRQ,ROL,0,200,1") == 0 && m_logState.load() != 0) {
        m_rinexLogging.store(1);
        name = L"RINEX";
    }
    return 1;
}

int G2Davro2::StartLogging(const char* fileName, int rateCode, int format)
{
    StopOutputs();
    if (QueryMemory() != 1)
        return 0;
    const std::string interval = RateText(rateCode);
    if (Instrument() == 4)
        SendSentence("$PDVRS,POQ,0");
    int status = 0;
    // Formats 2 and 4 use the RINEX command, which carries no file name; fileName matters only in
    // the other branch.
    if (format == 2 || format == 4) {
        status = Send(FormatOrEmpty("$PDVRS,ROL,1,%s,%d,1,Observer,Agency,", interval.c_str(), format == 2 ? 0 : 1));
        m_rinexLogging.store(1);
    } else {
        status = Send(FormatOrEmpty("$PDVRS,LOG,%s,0,0,0,0,%s,0,0,0", interval.c_str(), fileName ? fileName : ""));
        m_rinexLogging.store(0);
    }
    // On instrument 16 a started log also opens an occupation, which StopLogging closes with POE.
    if (status == 0 && Instrument() == 16)
        status = SendSentence("$PDVRS,POB");
    StartOutputs();
    return status == 0 ? 1 : 0;
}

int G2Davro2::StopLogging()
{
    int result = 1;
    // The occupation is closed before logging stops, because its name comes from the log still
    // running; with no log it is "Reference". Both stop commands follow whichever log is active,
    // and their status does not affect the result.
    if (Instrument() == 16) {
        CString name;
        GetCurrentLogFile(name);
        const double height = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightARP) : 0.0;
        const std::string command = name.IsEmpty()
                                        ? FormatOrEmpty("$PDVRS,POE,Reference,%.3f, 0", height)
                                        : FormatOrEmpty("$PDVRS,POE,%s,%.3f, 0", Narrow(name).c_str(), height);
        result = Send(command) == 0 ? 1 : 0;
    }
    SendSentence("$PDVRS,LOG,0,0,0,0,0,,0,0,0");
    SendSentence("$PDVRS,ROL,1,0,1,1,Observer,Agency,");
    return result;
}

int G2Davro2::SendOccupationEvent(int kind, const char* first, const char* second)
{
    (void)second;
    const double height = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightARP) : 0.0;
    const bool named = first && *first;
    switch (kind) {
    case 0: {
        int failures = 0;
        // The extra RINEX event needs a name and a running RINEX log; the POB command is sent
        // regardless.
        if (m_rinexLogging.load() == 1 && named)
            CountFailure(Send(FormatOrEmpty("$PDVRS,ROL,6,%s,%.3f,0", first, height)), failures);
        CountFailure(SendSentence("$PDVRS,POB"), failures);
        return failures == 0 ? 1 : 0;
    }
    case 1:
        // An end without a name sends nothing and counts as success, as does an unknown kind.
        if (!named)
            return 1;
        return Send(FormatOrEmpty("$PDVRS,POE,%s,%.3f, 0", first, height)) == 0 ? 1 : 0;
    case 2:
        return SendSentence("$PDVRS,POQ,0") == 0 ? 1 : 0;
    default:
        return 1;
    }
}

int G2Davro2::DeleteLogFile(const char* name)
{
    if (!name || !*name)
        return 0;
    // "*" clears both log folders and returns 1 whatever the receiver answers. A single name goes
    // to the folder its ".m00" part indicates, and there the status counts.
    if (std::strcmp(name, "*") == 0) {
        SendSentence("$PDVRS,DEL,4,200,0,HQT\\_Pxa_LogSession\\|.|");
        SendSentence("$PDVRS,DEL,4,200,0,Data\\Gps\\Rinex\\|.|");
        return 1;
    }
    const std::string command = std::strstr(name, ".m00")
                                    ? FormatOrEmpty("$PDVRS,DEL,4,200,0,HQT\\_Pxa_LogSession\\%s", name)
                                    : FormatOrEmpty("$PDVRS,DEL,4,200,0,Data\\Gps\\Rinex\\%s", name);
    return Send(command) == 0 ? 1 : 0;
}

int G2Davro2::ResetRtkEngine() { return SendSentence("$PDVRS,INT,0") == 0 ? 1 : 0; }

int G2Davro2::GetLinkInfoItems()
{
    const UINT instrument = Instrument();
    if (instrument == 16)
        return 0;
    structProfileG2* profile = GetProfile();
    // 124 is 108 with bit 16 added; this needs instrument 4 and correction mode 8. Without a
    // profile the answer is 108.
    if (instrument == 4 && profile && profile->Correction.Mode == 8)
        return 124;
    return 108;
}

int G2Davro2::EnableConfig4096()
{
    if (SendSentence("$PDVRS,CFG,4096,1") != 0)
        return 0;
    // Changed only after the receiver accepted the command, so m_option4096 keeps the last
    // confirmed state; DisableConfig4096 follows the same rule.
    m_option4096.store(1);
    return 1;
}

int G2Davro2::DisableConfig4096()
{
    if (SendSentence("$PDVRS,CFG,4096,0") != 0)
        return 0;
    m_option4096.store(0);
    return 1;
}

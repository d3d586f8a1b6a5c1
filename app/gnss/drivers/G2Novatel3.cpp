// The OEM3-generation driver: commands, polled outputs, corrections and the
// log parser.
#include "app/gnss/drivers/G2Novatel3.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/coordsys/GPSPosition.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"
#include "app/gnss/drivers/DriverText.h"
#include "core/timeapi.h"
#include "core/wcrt.h"

namespace {

using g2text::FormatOrOverlong;
using g2text::ParityLetter;

// Values other than 1 and 2 turn handshaking off, since "n" is the fallback.
const char* FlowText(int flow) { return flow == 1 ? "xon" : flow == 2 ? "cts" : "n"; }

}  // namespace

G2Novatel3::G2Novatel3(CGPSConfig* profiles) : G2Base(profiles) {}

// Shutdown runs here, while this class's members and overrides still exist; by the time the base
// destructor runs they are gone.
G2Novatel3::~G2Novatel3() { Shutdown(); }

// Returns a copy made under the lock, because ParseMessage may rewrite the string when a prompt
// arrives; a reference would outlive the lock.
std::string G2Novatel3::ControllerPort() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_controllerPort;
}

std::string G2Novatel3::CorrectionPort() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_correctionPort;
}

// Ends the text with CR LF and hands it to the driver's SendCommand, whose result is returned; 0
// is what callers here count as success. Null or overlong text gives 2 and sends nothing. The size
// test also leaves room for the closing zero: "log vera,once" makes 15 characters and needs a
// buffer of at least 16.
int G2Novatel3::SendLine(G2Base& driver, const char* text, int timeoutSeconds)
{
    if (!text)
        return 2;
    const std::string line = std::string(text) + "\r\n";
    // A command that does not fit the buffer is not sent cut.
    if (line.size() >= static_cast<size_t>(kCommandSize))
        return 2;
    return driver.SendCommand(line.c_str(), 0, timeoutSeconds, 1, 1000);
}

// Builds a fix time from "ddmmyy" and "hhmmss" texts, or returns -1.0 when either is too short or
// out of range. For example "050324" and "123519.50" give 5 March 2024, 12:35:19; characters after
// the sixth, such as the fraction, are not read. An empty date means the day of the given clock,
// or of the system's UTC clock when clock is null.
double G2Novatel3::MakeFixTime(const CString& date, const CString& time, const SYSTEMTIME* clock)
{
    int year = 0, month = 0, day = 0;
    if (!date.IsEmpty()) {
        if (date.GetLength() < 6)
            return -1.0;
        day = _wtoi(date.Mid(0, 2));
        month = _wtoi(date.Mid(2, 2));
        year = 2000 + _wtoi(date.Mid(4, 2));
    } else {
        SYSTEMTIME now{};
        if (clock)
            now = *clock;
        else
            GetSystemTime(&now);
        year = now.wYear;
        month = now.wMonth;
        day = now.wDay;
    }
    if (time.GetLength() < 6)
        return -1.0;
    // Out-of-range parts give no time rather than a wrapped one.
    return FrameworkDateTime(year, month, day, _wtoi(time.Mid(0, 2)), _wtoi(time.Mid(2, 2)), _wtoi(time.Mid(4, 2)))
        .value_or(-1.0);
}

// The receiver counts as identified when the version request is sent with result 0; the version
// text itself is stored later by ParseLog.
int G2Novatel3::Identify()
{
    GetPort().SetFrameMode(2, 0);
    return SendLine("log vera,once") == 0 ? 1 : 0;
}

int G2Novatel3::Initialize()
{
    CGPSSerial& port = GetPort();
    // The inactivity check stays off until the setup commands are through, and goes on again as
    // the last step.
    port.SetInactivityCheck(0);
    port.SetPostWriteDelay(0.0, 0);
    port.SetInactivityPeriod(5);
    port.SetFrameMode(2, 0);
    // Polling stops first, so that the periodic requests do not mix with the setup commands.
    StopOutputs();
    for (const char* c : {"sleep off", "datum wgs84", "dynamics foot", "magvar auto", "resethealthall", "undulation 0"})
        SendLine(c);
    SetAntenna();
    SetElevationMask(m_elevationMask);
    QueryReceiverInfo();
    SendLine("log prtka,once");
    port.SetInactivityCheck(1);
    return 1;
}

// Stops the polling in either case and sends "sleep" only for powerOff 1. The order matters: a
// poller left running would go on writing to a receiver that was told to sleep.
int G2Novatel3::PowerOffReceiver(int powerOff)
{
    const int stopped = StopOutputs();
    if (powerOff != 1)
        return stopped;
    return stopped == 1 && SendLine("sleep") == 0 ? 1 : 0;
}

// The profile's mask wins over the argument, which counts only when there is no profile. Both
// commands carry the same angle, and it is kept in m_elevationMask so that the next Initialize can
// pass it again.
int G2Novatel3::SetElevationMask(int degrees)
{
    const structProfileG2* profile = GetProfile();
    const int mask = profile ? profile->CurrentTolerance().SVElevation : degrees;
    Send(FormatOrOverlong("ecutoff %d", mask));
    Send(FormatOrOverlong("rtkmode elev_mask %d", mask));
    m_elevationMask = mask;
    return 1;
}

int G2Novatel3::QueryReceiverInfo()
{
    for (const char* c : {"battery", "pversion", "log vera,once"})
        SendLine(c);
    return 1;
}

// Asks only while the outputs run; otherwise nothing is sent, and the result is still 1.
int G2Novatel3::QueryReferenceStation()
{
    if (m_outputsRunning.load() == 1) {
        SendLine("log rpsa,once");
        SendLine("log cdsa,once");
    }
    return 1;
}

int G2Novatel3::RequestSatellites()
{
    SendLine("log gpgsa,once");
    SendLine("log gpgsv,once");
    return 1;
}

// Hands the five one-shot log requests to the periodic thread, which is started with a period
// argument of 1000 only when the list was accepted. The texts carry their own CR LF because they
// do not pass through SendLine.
int G2Novatel3::StartOutputs()
{
    m_outputsRunning.store(1);
    static const char* kPolls[] = {"log gpzda,once\r\n", "log gpgsa,once\r\n", "log spha,once\r\n",
                                   "log rtkoa,once\r\n", "log prtka,once\r\n"};
    // Slots past the fifth stay null with length 0. kPeriodicSlots must not drop below 5, or the
    // loop would write past both arrays.
    const char* list[kPeriodicSlots] = {};
    int lengths[kPeriodicSlots] = {};
    for (int i = 0; i < 5; ++i) {
        list[i] = kPolls[i];
        lengths[i] = static_cast<int>(std::strlen(kPolls[i]));
    }
    if (SetPeriodicCommands(list, lengths) == 1)
        StartPeriodicThread(1000, -1);
    return 1;
}

// The poller is stopped before "unlogall", so that the command is not followed by fresh log
// requests. The result is 1 whatever Send returns.
int G2Novatel3::StopOutputs()
{
    m_outputsRunning.store(0);
    StopPeriodicThread();
    Send(FormatOrOverlong("unlogall %s", ControllerPort().c_str()));
    return 1;
}

// Any mode but 1 selects static; with apply other than 1 nothing is sent and the call still
// succeeds.
int G2Novatel3::SetDynamicsMode(int mode, int apply)
{
    if (apply == 1)
        SendLine(mode == 1 ? "rtkmode kinematic" : "rtkmode static");
    return 1;
}

int G2Novatel3::ResetReceiver()
{
    SendLine("reset");
    return 1;
}

int G2Novatel3::ResetWorkMode()
{
    SendLine("unfix");
    return 1;
}

int G2Novatel3::SetRoverMode(int format)
{
    (void)format;
    SendLine("unfix");
    return 1;
}

int G2Novatel3::GetLinkInfoItems() { return Host().InstrumentType() == 16 ? 0 : 103; }

// Profile port 1 means "com2"; any other port, or no profile, means "com1". The text is written
// under the lock that CorrectionPort takes to read it.
void G2Novatel3::ChooseCorrectionPort()
{
    const structProfileG2* profile = GetProfile();
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_correctionPort = profile && profile->Correction.Port.m_port == 1 ? "com2" : "com1";
}

// Chooses the port from the profile again, so it does not depend on an earlier StartCorrections.
// Both commands are sent even if the first fails; the result is 1 only when both returned 0, while
// the correction state becomes 0 either way.
int G2Novatel3::StopCorrections()
{
    ChooseCorrectionPort();
    const std::string port = CorrectionPort();
    const int a = Send(FormatOrOverlong("accept %s none", port.c_str()));
    const int b = Send(FormatOrOverlong("unlogall %s", port.c_str()));
    SetCorrectionState(0);
    return a == 0 && b == 0 ? 1 : 0;
}

// Sets up the correction port from the profile alone; of the arguments only linkKind is used,
// where 2 makes this receiver send corrections and other values make it accept them. Without a
// profile it returns 0 before anything is touched. After that the result is 1, as the results of
// the single commands are not checked.
int G2Novatel3::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    // Polling pauses while the port is being configured; StartOutputs below resumes it.
    StopOutputs();
    CGPSSerial& link = GetPort();
    link.SetInactivityCheck(0);
    ChooseCorrectionPort();
    const std::string port = CorrectionPort();
    const char* p = port.c_str();
    // Mode 1 skips the whole port setup, but the outputs are still restarted and the state still
    // becomes 2.
    if (profile->Correction.Mode != 1) {
        const PortSettings& c = profile->Correction.Port;
        Send(FormatOrOverlong("%s %d,%s,%d,%d,%s,off,on", p, static_cast<int>(c.m_baud), ParityLetter(c.m_parity),
                 static_cast<int>(c.m_dataBits), static_cast<int>(c.m_stopBits), FlowText(c.m_flowControl)));
        // In mode 4 the port stops interpreting input while the radio is programmed, and takes
        // commands again afterwards. A radio model with no branch here gets only the two "accept"
        // commands.
        if (profile->Correction.Mode == 4) {
            Send(FormatOrOverlong("accept %s none", p));
            const int radio = profile->Radio.Model;
            if (radio == 4 || radio == 0x4000) {
                const int ch = profile->Radio.Channel;
                // The pauses in this branch add up to 16 seconds and block the calling thread.
                Sleep(2000);
                Send(FormatOrOverlong("sendhex %s 2B2B2B", p));
                Sleep(2000);
                // The last byte makes the four bytes sum to 0 modulo 256. Channel 5 gives 01 03 05
                // F7: 252 - 5 = 247 = F7, and the sum is 0x100. The two fixed messages below sum
                // to 0x100 as well.
                Send(FormatOrOverlong("sendhex %s 0103%02X%02X", p, ch & 0xFF, (252 - ch) & 0xFF));
                Sleep(4000);
                Send(FormatOrOverlong("sendhex %s 011EE1", p));
                Sleep(4000);
                Send(FormatOrOverlong("sendhex %s 011D00E2", p));
                Sleep(4000);
            } else if (radio == 16) {
                // The frequency goes out with five decimals, so 461.025 is sent as 461.02500.
                Send(FormatOrOverlong("send %s SL&F=%.5lf", p, profile->Radio.Frequency));
                Sleep(1000);
                Send(FormatOrOverlong("send %s SL**>", p));
                Sleep(1000);
            }
            Send(FormatOrOverlong("accept %s commands", p));
        }
        const int message = profile->Correction.Message;
        if (linkKind == 2) {
            // The antenna height is added to the reference height, so 100.0 with an antenna of 2.0
            // is sent as 102.0. ParseLog does the reverse for measured positions.
            const double height = profile->Reference.Height +
                                  (GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0);
            Send(FormatOrOverlong("fix position %.10lf,%.10lf,%.3lf,%d,0", profile->Reference.Latitude,
                     profile->Reference.Longitude, height, profile->Reference.ID));
            if (message == 1) {
                Send("rtcmrule 6cr");
                Send("rtkmode rtcmver 2.2");
                Send(FormatOrOverlong("log %s,rtcm3,ontime,15.0", p));
                Send(FormatOrOverlong("log %s,rtcm22,ontime,15.0", p));
                // MsgRTCM 2 selects rtcm1, 1 selects rtcm1819 and 4 selects both; other values
                // leave only the two 15-second logs above.
                const int rtcm = profile->Correction.MsgRTCM;
                if (rtcm == 2 || rtcm == 4)
                    Send(FormatOrOverlong("log %s,rtcm1,ontime,1.0", p));
                if (rtcm == 1 || rtcm == 4)
                    Send(FormatOrOverlong("log %s,rtcm1819,ontime,1.0", p));
            } else if (message == 4) {
                Send(FormatOrOverlong("log %s,cmrref,ontime,15.0", p));
                Send(FormatOrOverlong("log %s,cmrobs,ontime,1.0", p));
            }
        } else {
            // The receiving side gets these mode commands for any message kind, but an "accept"
            // only for message 1 or 4.
            for (const char* c : {"dgpstimeout 30", "rtkmode default", "rtkmode enable", "rtkmode kinematic",
                                  "rtkmode fixed", "setdgpsid all"})
                SendLine(c);
            if (message == 1) {
                SendLine("rtcmrule 6cr\r\n");
                Send(FormatOrOverlong("accept %s,rtcm", p));
            } else if (message == 4) {
                Send(FormatOrOverlong("accept %s,cmr", p));
            }
        }
    }
    StartOutputs();
    link.SetInactivityCheck(1);
    SetCorrectionState(2);
    return 1;
}

// ---------------------------------------------------------------------------
// Parser.

int G2Novatel3::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    // The frame ends at its length or at the first zero byte, whichever comes first; trailing line
    // ends are cut so that the checksum is the last thing in the text.
    int n = 0;
    while (n < length && frame[n])
        ++n;
    while (n > 0 && (frame[n - 1] == '\r' || frame[n - 1] == '\n'))
        --n;
    const std::string text(frame, static_cast<size_t>(n));
    // A "$" log with a "*" must have exactly two characters after the last "*" and a matching
    // checksum. Logs without a "*", and texts such as prompts, pass this test unchecked.
    if (!text.empty() && text[0] == '$' && text.find('*') != std::string::npos &&
        (text.rfind('*') + 3 != text.size() || VerifyChecksum(text.c_str(), n) != 1)) {
        m_rejected.fetch_add(1);
        char line[160];
        std::snprintf(line, sizeof line, "Receiver log rejected (checksum): %.*s", n < 100 ? n : 100, frame);
        WriteTrace(line, -1, 3);
        return 0;
    }
    const CString s(text.c_str());
    const CString pending(PendingCommand().c_str());
    const bool prompt = s.CompareNoCase(L"com1>") == 0 || s.CompareNoCase(L"com2>") == 0;
    // The prompt names the receiver port the controller is connected to. It is noted whatever
    // command is pending, and StopOutputs uses it for "unlogall".
    if (prompt) {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_controllerPort = s.Find(L'1') >= 0 ? "com1" : "com2";
    }
    // The pending command decides how the frame is read. The search is case-sensitive, so commands
    // that expect a log must be written in lower case, as they are in this driver.
    const bool logRequest = (pending.Find(L"log") >= 0 && pending.Find(L"once") >= 0) ||
                            pending.Find(L"battery") >= 0 || pending.Find(L"pversion") >= 0;
    // A plain command is answered by the prompt alone, and other frames are ignored. A log request
    // is answered only by its log: a prompt goes on to ParseLog, matches no name there and gives
    // 0.
    if (!logRequest) {
        if (!prompt)
            return 0;
        status = 0;
        PublishData(0);
        return 1;
    }
    return ParseLog(s, status);
}

// Recognises a log by its name in field 1 and, for most, by its field count, so that a log of
// another layout is not read at wrong positions. Values go straight into the shared Work() data,
// which is published once after the log is read. Unknown or refused logs return 0 and leave status
// alone.
int G2Novatel3::ParseLog(const CString& s, int& status)
{
    CString name;
    GetField(s, 1, name);
    const int count = CountFields(s);
    G2Data& w = Work();
    int taken = 0;
    int notify = 0;
    if (name == L"$PRTKA" && count == 21) {
        GetFieldDouble(s, 4, w.correction.age);
        int used = 0;
        const bool haveUsed = GetFieldInt(s, 5, used) != 0;
        if (haveUsed)
            w.satellites.satellitesUsed = used;
        GetFieldDouble(s, 8, w.position.position.latitude);
        GetFieldDouble(s, 9, w.position.position.longitude);
        double h = 0.0;
        if (GetFieldDouble(s, 10, h)) {
            // The antenna height is taken off, so 102.0 with an antenna of 2.0 is stored as 100.0;
            // the antenna height is stored beside it.
            const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
            w.position.position.height = h - antenna;
            w.position.antennaHeight = antenna;
            w.position.antennaHeightKind = 1;
        }
        GetFieldDouble(s, 13, w.position.position.sdNorth);
        GetFieldDouble(s, 14, w.position.position.sdEast);
        GetFieldDouble(s, 15, w.position.position.sdHeight);
        GetField(s, 20, w.correction.referenceStation);
        int solution = 0, rtk = 0, type = 0;
        if (GetFieldInt(s, 16, solution) && GetFieldInt(s, 17, rtk) && GetFieldInt(s, 18, type)) {
            // A nonzero solution status or fewer than four satellites gives type 2 whatever the
            // type field says. An unreadable satellite count does not count as too few.
            if (solution != 0 || (haveUsed && used < 4)) {
                w.position.solutionType = 2;
            } else {
                switch (type) {
                case 1:
                    w.position.solutionType = 8;
                    break;
                case 2:
                    w.position.solutionType = 32;
                    break;
                case 3:
                    w.position.solutionType = 2048;
                    break;
                case 4:
                    // Type 4 depends on the RTK status too: 0 or 1 gives 0x8000, anything else the
                    // same code as type 3.
                    w.position.solutionType = rtk == 0 || rtk == 1 ? 0x8000 : 2048;
                    break;
                case 5:
                    w.position.solutionType = 64;
                    break;
                default:
                    w.position.solutionType = 2;
                    break;
                }
            }
        }
        taken = 1;
        // The position log is the only one that passes 1 to PublishData; the others update the
        // data with 0.
        notify = 1;
    } else if (name == L"$SPHA" && count == 8) {
        GetFieldDouble(s, 4, w.position.speed);
        GetFieldDouble(s, 5, w.position.course);
        taken = 1;
    } else if (name == L"$RTKOA" && count > 30) {
        // The vector is in fields 21 to 23, right after the nine covariance values in fields 12 to
        // 20.
        for (int i = 0; i < 3; ++i)
            GetFieldDouble(s, 21 + i, w.position.vector[i]);
        for (int i = 0; i < 9; ++i)
            GetFieldDouble(s, 12 + i, w.position.covariance[i]);
        taken = 1;
    } else if (name == L"$BATA" && count == 5) {
        double a = 0, b = 0;
        // The field is scaled by a thousandth: 12600 is shown as "12.6V".
        if (GetFieldDouble(s, 3, a))
            w.hardware.powerTexts[0].Format(L"%.1fV", a * 0.001);
        if (GetFieldDouble(s, 4, b))
            w.hardware.powerTexts[1].Format(L"%.1fV", b * 0.001);
        CString source;
        GetField(s, 2, source);
        w.hardware.powerState = source == L"A" ? 0 : 1;
        taken = 1;
    } else if (name == L"$PSNA" && count == 5) {
        GetField(s, 4, w.hardware.infoTexts[0]);
        taken = 1;
    } else if (name == L"$VERA" && count == 5) {
        CString v;
        if (GetField(s, 4, v)) {
            const int sw = v.Find(L"SW");
            // Skips "SW" and the one character after it, so "SW 4.5" leaves "4.5"; without "SW"
            // the whole field is kept.
            w.hardware.infoTexts[1] = sw >= 0 ? v.Mid(sw + 3) : v;
        }
        taken = 1;
    } else if (name == L"$PDCVERA" && count == 6) {
        GetField(s, 2, w.hardware.infoTexts[2]);
        taken = 1;
    } else if (name == L"$RPSA") {
        double x = 0, y = 0, z = 0;
        if (GetFieldDouble(s, 4, x) && GetFieldDouble(s, 5, y) && GetFieldDouble(s, 6, z)) {
            // All-zero coordinates mean that there is no reference position, so the old one is
            // cleared. If the conversion below fails, the old one stays and the log still counts
            // as taken.
            if (x == 0.0 && y == 0.0 && z == 0.0) {
                w.correction.referencePosition.Clear();
            } else {
                CGPSPosition geodesy;
                double lat = 0, lon = 0, h = 0;
                if (geodesy.CartesianToGeodetic(x, y, z, &lat, &lon, &h)) {
                    w.correction.referencePosition.latitude = lat;
                    w.correction.referencePosition.longitude = lon;
                    w.correction.referencePosition.height = h;
                }
            }
            taken = 1;
        }
    } else if (name == L"$CDSA") {
        int rtcm = 0, cmr = 0;
        if (GetFieldInt(s, 23, rtcm) && GetFieldInt(s, 29, cmr)) {
            // The format is inferred from whether the RTCM counter moved. After a count of 40, a
            // count of 55 reports RTCM with 55; if the next log says 55 again, CMR is reported
            // with its own count.
            if (rtcm != m_lastRtcmCount) {
                w.correction.format = L"RTCM";
                w.correction.messages = rtcm;
            } else {
                w.correction.format = L"CMR";
                w.correction.messages = cmr;
            }
            m_lastRtcmCount = rtcm;
            taken = 1;
        }
    } else if (name == L"$GPZDA") {
        CString time, day, month, year;
        if (GetField(s, 2, time) && GetField(s, 3, day) && GetField(s, 4, month) && GetField(s, 5, year)) {
            // MakeFixTime reads the date at fixed positions, so one-digit days and months are
            // padded: "5", "3", "2024" become "050324".
            if (day.GetLength() == 1)
                day = L"0" + day;
            if (month.GetLength() == 1)
                month = L"0" + month;
            const double fix = MakeFixTime(day + month + year.Mid(2), time);
            // An invalid time leaves the stored one unchanged, yet the log still counts as the
            // answer to its request.
            if (fix >= 0.0)
                w.position.time = fix;
            taken = 1;
        }
    }
    if (taken) {
        status = 0;
        PublishData(notify);
        return 1;
    }
    // Satellite logs are matched by part of the name, so any talker prefix will do, and the base
    // class parser reads them.
    if (name.Find(L"GSA") >= 0 || name.Find(L"GSV") >= 0) {
        if (ParseGsaGsv(s, 0) == 1) {
            status = 0;
            PublishData(0);
            return 1;
        }
    }
    return 0;
}

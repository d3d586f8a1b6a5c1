// The first-generation Hemisphere driver: commands, application switching for
// SBAS and L-band corrections, and the reply and sentence parser.
#include "app/gnss/drivers/G2Hemisphere.h"

#include <cstdio>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/gnss/drivers/G2Heltra.h"
#include "app/gnss/drivers/G2NMEA.h"
#include "app/gnss/drivers/G2SharedBodies.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"

namespace {

using g2text::FormatOrEmpty;
using g2text::Text;

// One nautical mile is 1852 m, so the factor is 1852 / 3600; an RMC speed of 10 knots becomes
// about 5.144 m/s.
constexpr double kKnotsToMetresPerSecond = 0.5144444444444445;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool StartsWith(const CString& s, const wchar_t* prefix) { return s.Find(prefix) == 0; }

// ParseReply compares the pending command with ==, so a trailing CR or LF would stop "$JOFF" from
// matching.
std::string WithoutLineEnd(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

}  // namespace

G2Hemisphere::G2Hemisphere(CGPSConfig* profiles) : G2Base(profiles) {}

// The parser reads this class's members on the monitor thread: stop it first.
G2Hemisphere::~G2Hemisphere() { Shutdown(); }

// Returns 0 when the command succeeded, which is what callers test for. An empty text is refused
// with 2 and never reaches the port.
int G2Hemisphere::Send(const std::string& text, int timeoutSeconds, int tries, int pauseMs)
{
    if (text.empty())
        return 2;
    return G2Heltra::SendCommand(*this, text.c_str(), 0, timeoutSeconds, tries, pauseMs);
}

// Drops trailing CR, LF and spaces: "$>\r\n" with length 4 gives 2, the shortest frame
// ParseMessage accepts. An all-blank frame gives 0.
int G2Hemisphere::TrimmedLength(const char* frame, int length)
{
    int n = length;
    while (n > 0 && (frame[n - 1] == '\r' || frame[n - 1] == '\n' || frame[n - 1] == ' '))
        --n;
    return n;
}

void G2Hemisphere::TraceDropped(G2Base& driver, const char* frame, int length, const char* why)
{
    char line[160];
    // The precision limits the copy to 100 characters and to the given length, so the frame needs
    // no terminating zero.
    std::snprintf(line, sizeof line, "Hemisphere %s: %.*s", why, length < 100 ? length : 100, frame);
    driver.WriteTrace(line, -1, 3);
}

// Success means that "$JOFF" was acknowledged; ParseReply takes a bare "$>" as that
// acknowledgement.
int G2Hemisphere::Identify()
{
    GetPort().SetFrameMode(2, 0);
    return Send("$JOFF", 5) == 0 ? 1 : 0;
}

int G2Hemisphere::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetPostWriteDelay(0.0, 0);
    port.SetInactivityPeriod(5);
    port.SetInactivityCheck(1);
    SetAntenna();
    SetElevationMask(GetElevationMask());
    Send("$JNP,7");
    return 1;
}

int G2Hemisphere::PowerOff(int /*switchOff*/) { return G2PowerOffByStopOutputs(*this); }

// The profile's SVElevation takes precedence, and the argument counts only when there is no
// profile. Negative values become 0 first, because a cast to unsigned would turn them into huge
// numbers. The result is 1 even if the receiver refuses the mask.
int G2Hemisphere::SetElevationMask(int degrees)
{
    const structProfileG2* profile = GetProfile();
    const int mask = profile ? profile->CurrentTolerance().SVElevation : degrees;
    SendElevationMask(mask < 0 ? 0u : static_cast<unsigned>(mask));
    return 1;
}

int G2Hemisphere::SendElevationMask(unsigned mask)
{
    if (mask > kMaxMask)
        return 0;
    if (Send(FormatOrEmpty("$JMASK,%u", mask)) != 0)
        return 0;
    // Stored only after the receiver has accepted the command, so a refused mask leaves the
    // previous value in place.
    m_elevationMask = static_cast<int>(mask);
    return 1;
}

// Outputs are started again whatever the two queries returned, so a failed query does not leave
// the receiver silent.
int G2Hemisphere::QueryReceiverInfo()
{
    StopOutputs();
    const int a = Send("$JI");
    const int b = Send("$JT");
    StartOutputs();
    return a == 0 && b == 0 ? 1 : 0;
}

// With outputs off this sends nothing and still returns 1. Otherwise the answers arrive through
// ParseReply, which stores identity, L-band frequencies and service date in the published data.
int G2Hemisphere::QueryReferenceStation()
{
    if (m_outputsRunning.load() != 1)
        return 1;
    StopOutputs();
    Send("$JI");
    Send("$JFREQ");
    Send("$JOMS");
    StartOutputs();
    return 1;
}

int G2Hemisphere::QueryLBandStatus(G2Base& driver) { return driver.QueryReferenceStation(); }

int G2Hemisphere::StartOutputs()
{
    StopOutputs();
    // Must follow StopOutputs, which clears this flag; QueryReferenceStation relies on it.
    m_outputsRunning.store(1);
    Send("$JASC,D1,1");
    for (const char* sentence : {"GPZDA", "GPGSA", "GPGSV", "GPVTG", "GPGST", "GPGGA"})
        Send(std::string("$JASC,") + sentence + ",1");
    return 1;
}

int G2Hemisphere::StopOutputs()
{
    m_outputsRunning.store(0);
    Send("$JOFF");
    return 1;
}

// Returns 0 on success and 2 for a negative application number or a refused switch. m_currentApp
// is not changed here: only a "$>JAPP," reply updates it, so query with "$JAPP" before calling.
int G2Hemisphere::SwitchAndSelect(int application, const char* source)
{
    if (application < 0)
        return 2;
    if (application != m_currentApp.load() && Send(FormatOrEmpty("$JAPP,%d", application)) != 0)
        return 2;
    // The receiver restarts into the application; it takes commands again
    // after a few seconds (also when no switch was needed, as the receiver
    // may still be settling from an earlier one).
    Sleep(3000);
    return Send(std::string("$JDIFF,") + source);
}

int G2Hemisphere::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    StopOutputs();
    SetCorrectionState(0);
    // The reply fills m_currentApp, m_appWaas and m_appLBand, which SwitchAndSelect needs below.
    Send("$JAPP");
    const structProfileG2* profile = GetProfile();
    const int mode = profile ? profile->Correction.Mode : 0;
    bool ok = false;
    // Mode 16 selects WAAS and mode 32 L-band. In other modes nothing is switched and the method
    // returns 0, though the outputs still restart.
    if (mode == 16) {
        ok = SwitchAndSelect(m_appWaas.load(), "WAAS") == 0;
    } else if (mode == 32) {
        ok = SwitchAndSelect(m_appLBand.load(), "LBAND") == 0;
        RadioSettings& record = GetRadioSettings();
        // Link kind 3 reads the frequency back from the receiver: ParseReply publishes the
        // "$>JLBEAM" answer before it reports the match, so GetData can pick it up. Link kind 4
        // goes the other way and sends the stored frequency and baud.
        if (ok && linkKind == 3) {
            Host().UpdateWaitText(Text(15154));
            ok = Send("$JFREQ") == 0;
            G2Data published;
            if (GetData(published) == 1)
                record.frequency = published.lband.secondFrequency;
            record.baud = 1200;
        } else if (ok && linkKind == 4) {
            Host().UpdateWaitText(Text(15155));
            // The record holds hertz and the command takes kilohertz: 1557855000 at 1200 baud is
            // sent as "$JFREQ,1557855,1200".
            ok = Send(FormatOrEmpty("$JFREQ,%.0f,%d", record.frequency * 0.001, record.baud)) == 0;
        }
    }
    StartOutputs();
    SetCorrectionState(2);
    return ok ? 1 : 0;
}

int G2Hemisphere::StopCorrections()
{
    Send("$JDIFF,NONE");
    SetCorrectionState(0);
    return 1;
}

int G2Hemisphere::GetLinkInfoItems() { return Host().InstrumentType() == 16 ? 0 : 52; }

void G2Hemisphere::TakeIdentity(const CString& reply, G2Data& w)
{
    // Field numbers start at 1, and field 1 is the "$>JI" name itself. The values fill infoTexts 0
    // to 4; TakeEngine uses slot 5.
    static const int kFields[5] = {2, 4, 5, 8, 9};
    for (int i = 0; i < 5; ++i)
        GetField(reply, kFields[i], w.hardware.infoTexts[i]);
    GetField(reply, 2, w.lband.identifierTexts[1]);
}

void G2Hemisphere::TakeEngine(const CString& reply, G2Data& w) { GetField(reply, 2, w.hardware.infoTexts[5]); }

void G2Hemisphere::TakeTracking(const CString& sentence, G2Data& w)
{
    int level = 0;
    if (!GetFieldInt(sentence, 6, level))
        w.lband.lockText = L"Error";
    else
        w.lband.lockText = level == 500 ? L"No Lock" : level > 20 ? L"Poor Data" : L"Excellent Data";
    GetFieldDouble(sentence, 7, w.lband.signal);
}

// Returns 1, with status 0, only when the frame was taken as a command reply. Measurement
// sentences update the working data and return 0, as do rejected frames.
int G2Hemisphere::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    const int n = TrimmedLength(frame, length);
    if (n < 2 || frame[0] != '$')
        return 0;
    // A frame that fails the checksum is counted and traced but goes no further, so it cannot
    // alter the working data.
    if (!g2text::StarChecksumOk(frame, n)) {
        m_rejected.fetch_add(1);
        TraceDropped(*this, frame, n, "checksum failed");
        return 0;
    }
    const CString s(frame, n);
    if (ParseReply(s, WithoutLineEnd(PendingCommand()))) {
        status = 0;
        return 1;
    }
    ParseSentence(s);
    return 0;
}

int G2Hemisphere::ParseReply(const CString& s, const std::string& pending)
{
    G2Data& w = Work();
    int matched = 0;
    auto done = [&] {
        PublishData(0);
        matched = 1;
    };
    // A bare "$>" does not say which command it answers, so the pending one decides. Queries such
    // as "$JI", "$JAPP" or "$JFREQ" without a comma are left out on purpose of the match: they
    // complete only on the line that carries their data.
    if (s == L"$>" &&
        (pending == "$JOFF" || pending == "$JNP,7" || StartsWith(pending, "$JMASK,") || StartsWith(pending, "$JASC,") ||
         StartsWith(pending, "$JDIFF,") || StartsWith(pending, "$JFREQ,")))
        done();
    if (StartsWith(s, L"$> Rebooting to Application") && StartsWith(pending, "$JAPP,"))
        done();
    if (StartsWith(s, L"$>JAPP,")) {
        CString first, second;
        int a = 0, b = 0;
        // Two names are followed by their two numbers, the running application first.
        // "$>JAPP,WAAS,LBAND,1,2" sets m_currentApp and m_appWaas to 1 and m_appLBand to 2. If a
        // field is missing, the earlier numbers stay.
        if (GetField(s, 2, first) && GetField(s, 3, second) && GetFieldInt(s, 4, a) && GetFieldInt(s, 5, b)) {
            m_currentApp.store(a);
            auto take = [&](const CString& name, int number) {
                if (name == L"LBAND")
                    m_appLBand.store(number);
                else if (name == L"WAAS")
                    m_appWaas.store(number);
                else if (name == L"AUTODIFF")
                    m_appAutodiff.store(number);
                else if (name == L"LOCDIFF")
                    m_appLocdiff.store(number);
                else if (name == L"RTKBAS")
                    m_appRtkbas.store(number);
            };
            take(first, a);
            take(second, b);
        }
        done();
    }
    if (StartsWith(s, L"$>JI,")) {
        TakeIdentity(s, w);
        done();
    }
    if (StartsWith(s, L"$>JT,")) {
        TakeEngine(s, w);
        done();
    }
    if (s.Find(L"$>JLBEAM,Sent") >= 0) {
        CString line = s;
        // Labels and values are separated by spaces; turning these into commas makes each value a
        // field. In "$>JLBEAM,Sent 1557.835,Used 1557.855,Baud 1200" the values become fields 3, 5
        // and 7. Frequencies go from megahertz to hertz.
        line.Replace(L' ', L',');
        double value = 0.0;
        if (GetFieldDouble(line, 3, value))
            w.lband.frequency = value * 1000000.0;
        if (GetFieldDouble(line, 5, value))
            w.lband.secondFrequency = value * 1000000.0;
        GetFieldInt(line, 7, w.lband.dataRate);
        w.lband.thirdValue = -1.0;
        done();
    }
    if (StartsWith(s, L"$>JOMS,")) {
        CString date;
        if (GetField(s, 7, date)) {
            // The date comes as month/day/year; with commas "3/15/2012" splits into 3, 15 and
            // 2012. A date that cannot be converted leaves the stored one unchanged.
            date.Replace(L'/', L',');
            int month = 0, day = 0, year = 0;
            if (GetFieldInt(date, 1, month) && GetFieldInt(date, 2, day) && GetFieldInt(date, 3, year)) {
                if (const std::optional<double> when = FrameworkDateTime(year, month, day, 0, 0, 0))
                    w.lband.firstServiceDate = *when;
            }
            const structProfileG2* profile = GetProfile();
            if (profile && profile->Correction.Mode == 32)
                w.lband.service = L"OmniSTAR";
        }
        GetField(s, 2, w.lband.identifierTexts[2]);
        done();
    }
    return matched;
}

// Each sentence fills its part of the shared working data, so a published position combines values
// from several sentences.
void G2Hemisphere::ParseSentence(const CString& s)
{
    G2Data& w = Work();
    CString name;
    GetField(s, 1, name);
    if (name == L"$RD1") {
        TakeTracking(s, w);
        PublishData(0);
    }
    const int count = CountFields(s);
    // A GGA with a different field count is skipped whole, so shifted fields cannot be read as
    // coordinates.
    if (name == L"$GPGGA" && count == 16) {
        CString time, a, h;
        // GGA carries only the time of day; the date comes from the last ZDA or RMC, kept in
        // m_date.
        if (GetField(s, 2, time)) {
            if (const std::optional<double> fix = NmeaDateTime(m_date, time))
                w.position.time = *fix;
        }
        if (GetField(s, 3, a) && GetField(s, 4, h))
            w.position.position.latitude = ParseNmeaAngle(a, h);
        if (GetField(s, 5, a) && GetField(s, 6, h))
            w.position.position.longitude = ParseNmeaAngle(a, h);
        int quality = -1;
        GetFieldInt(s, 7, quality);
        UINT type = 2;
        double factor = 0.0;
        G2NMEA::QualityToSolution(quality, type, factor);
        w.position.solutionType = type;
        GetFieldInt(s, 8, w.satellites.satellitesUsed);
        GetFieldDouble(s, 9, w.satellites.hdop);
        double altitude = 0.0, separation = 0.0;
        if (GetFieldDouble(s, 10, altitude)) {
            GetFieldDouble(s, 12, separation);
            const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
            // Altitude plus geoid separation gives the ellipsoidal height of the antenna;
            // subtracting the antenna height brings it down to the mark. 100.0 + 45.0 - 2.0 gives
            // 143.0.
            w.position.position.height = altitude + separation - antenna;
            w.position.antennaHeight = antenna;
            w.position.antennaHeightKind = 1;
        }
        GetFieldDouble(s, 14, w.correction.age);
        GetField(s, 15, w.correction.referenceStation);
        PublishData(0);
    }
    if (name == L"$GPGST" && count == 10) {
        GetFieldDouble(s, 7, w.position.position.sdNorth);
        GetFieldDouble(s, 8, w.position.position.sdEast);
        GetFieldDouble(s, 9, w.position.position.sdHeight);
        // GST ends the receiver's epoch: the one sentence that announces a
        // new position.
        PublishData(1);
    }
    ParseGsaGsv(s, 0);
    if (name == L"$GPVTG") {
        double speed = 0.0;
        GetFieldDouble(s, 2, w.position.course);
        // Field 8 of VTG is in km/h, so 36 becomes 10 m/s. RMC below gives knots and needs the
        // other factor.
        if (GetFieldDouble(s, 8, speed))
            w.position.speed = speed / 3.6;
        PublishData(0);
    }
    if (name == L"$GPRMC") {
        double speed = 0.0;
        if (GetFieldDouble(s, 8, speed))
            w.position.speed = speed * kKnotsToMetresPerSecond;
        GetFieldDouble(s, 9, w.position.course);
        GetField(s, 10, m_date);
        PublishData(0);
    }
    if (name == L"$GPZDA") {
        CString day, month, year;
        if (GetField(s, 3, day) && GetField(s, 4, month) && GetField(s, 5, year)) {
            if (day.GetLength() == 1)
                day = L"0" + day;
            if (month.GetLength() == 1)
                month = L"0" + month;
            // Builds the same ddmmyy text that RMC delivers: day 5, month 3, year 2024 becomes
            // "050324". The zero padding above keeps each part two digits wide.
            m_date = day + month + year.Mid(2);
        }
        PublishData(0);
    }
}

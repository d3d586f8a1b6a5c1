#include "app/gnss/drivers/G2NMEA.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2SharedBodies.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"

namespace {

constexpr double kKnotsToMetresPerSecond = 0.5144444444444445;
constexpr double kKmhToMetresPerSecond = 1.0 / 3.6;

// A field that must be a decimal number when present: 1 read, 0 absent,
// -1 present but not a number (trailing text, "1.2.3", "1e5", "nan").
int ReadNumber(std::string_view field, double& out)
{
    if (field.empty())
        return 0;
    for (char c : field)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'))
            return -1;
    const char* first = field.data();
    if (*first == '+')
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
        return -1;
    out = value;
    return 1;
}

int ReadInteger(std::string_view field, int& out)
{
    double value = 0.0;
    const int r = ReadNumber(field, value);
    if (r != 1)
        return r;
    if (value != std::floor(value) || std::fabs(value) > 1e9)
        return -1;
    out = static_cast<int>(value);
    return 1;
}

// Exactly count decimal digits: 1 read, 0 absent, -1 malformed.
int ReadDigits(std::string_view field, size_t count)
{
    if (field.empty())
        return 0;
    if (field.size() != count)
        return -1;
    for (char c : field)
        if (c < '0' || c > '9')
            return -1;
    return 1;
}

// An NMEA angle "ddmm.mmmm" / "dddmm.mmmm" and its hemisphere letter, in
// decimal degrees (south and west negative): 1 read, 0 both absent, -1
// malformed (one of the pair missing, minutes of 60 or more).
int ReadAngle(std::string_view value, std::string_view hemisphere, bool latitude, double& out)
{
    if (value.empty() && hemisphere.empty())
        return 0;
    if (value.empty() || hemisphere.size() != 1)
        return -1;
    const char h = hemisphere[0];
    const bool negative = latitude ? h == 'S' : h == 'W';
    if (latitude ? (h != 'N' && h != 'S') : (h != 'E' && h != 'W'))
        return -1;
    const size_t degreeDigits = latitude ? 2 : 3;
    const size_t dot = value.find('.');
    const size_t whole = dot == std::string_view::npos ? value.size() : dot;
    if (whole != degreeDigits + 2 || (dot != std::string_view::npos && dot + 1 == value.size()))
        return -1;
    int degrees = 0;
    for (size_t i = 0; i < degreeDigits; ++i) {
        if (value[i] < '0' || value[i] > '9')
            return -1;
        degrees = degrees * 10 + (value[i] - '0');
    }
    for (size_t i = degreeDigits; i < value.size(); ++i)
        if (i != dot && (value[i] < '0' || value[i] > '9'))
            return -1;
    double minutes = 0.0;
    const auto [end, error] = std::from_chars(value.data() + degreeDigits, value.data() + value.size(), minutes);
    if (error != std::errc() || end != value.data() + value.size() || minutes >= 60.0)
        return -1;
    const double angle = degrees + minutes / 60.0;
    if (angle > (latitude ? 90.0 : 180.0))
        return -1;
    out = negative ? -angle : angle;
    return 1;
}

// "hhmmss" with an optional fraction: 1 good, 0 absent, -1 malformed.
int CheckTime(std::string_view field)
{
    if (field.empty())
        return 0;
    if (field.size() < 6 || (field.size() > 6 && field[6] != '.'))
        return -1;
    for (size_t i = 0; i < field.size(); ++i)
        if (i != 6 && (field[i] < '0' || field[i] > '9'))
            return -1;
    const int hh = (field[0] - '0') * 10 + (field[1] - '0');
    const int mm = (field[2] - '0') * 10 + (field[3] - '0');
    const int ss = (field[4] - '0') * 10 + (field[5] - '0');
    return hh > 23 || mm > 59 || ss > 60 ? -1 : 1;
}

// The time of day (seconds) a sentence's time field gives, with its
// fraction; -1 when it has none or it is malformed.
double TimeOfDaySeconds(std::string_view field)
{
    if (CheckTime(field) != 1)
        return -1.0;
    const int hh = (field[0] - '0') * 10 + (field[1] - '0');
    const int mm = (field[2] - '0') * 10 + (field[3] - '0');
    double ss = 0.0;
    const auto [end, error] = std::from_chars(field.data() + 4, field.data() + field.size(), ss);
    if (error != std::errc() || end != field.data() + field.size())
        return -1.0;
    return hh * 3600.0 + mm * 60.0 + ss;
}

// Two times of day this close belong to one epoch (seconds): receivers give
// one epoch's time with 1 to 4 decimals.
constexpr double kSameEpoch = 0.0005;
// Sentence names counted in one epoch; a stream of ever new names cannot
// grow the count.
constexpr size_t kMaxEpochNames = 64;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

// The fields of one sentence, split at ',', ';' and '*' as G2Base::GetField
// splits them (field 1 the name, the checksum the last), without copying.
class G2NMEA::Fields {
public:
    static constexpr int kMax = 64;
    explicit Fields(std::string_view s)
    {
        size_t begin = 0;
        for (size_t i = 0; i <= s.size(); ++i) {
            if (i < s.size() && s[i] != ',' && s[i] != ';' && s[i] != '*')
                continue;
            if (m_count < kMax)
                m_fields[m_count] = s.substr(begin, i - begin);
            ++m_count;
            begin = i + 1;
        }
    }
    int Count() const { return m_count; }
    std::string_view operator[](int n) const { return n >= 1 && n <= m_count && n <= kMax ? m_fields[n - 1] : std::string_view(); }

private:
    std::array<std::string_view, kMax> m_fields{};
    int m_count = 0;
};


G2NMEA::G2NMEA(CGPSConfig* profiles) : G2Base(profiles) {}

// The parser reads this class's members on the monitor thread: stop it first.
G2NMEA::~G2NMEA() { Shutdown(); }

void G2NMEA::QualityToSolution(int quality, UINT& solutionType, double& dopFactor)
{
    switch (quality) {
    case 1:
        solutionType = 8;
        dopFactor = 4.0;
        break;
    case 2:
        solutionType = 32;
        dopFactor = 1.0;
        break;
    case 3:
    case 4:
        solutionType = 0x8000;
        dopFactor = 0.01;
        break;
    case 5:
        solutionType = 2048;
        dopFactor = 0.2;
        break;
    case 9:
        solutionType = 64;
        dopFactor = 1.0;
        break;
    default:
        solutionType = 2;
        dopFactor = 4.0;
        break;
    }
}

int G2NMEA::Identify()
{
    GetPort().SetFrameMode(2, 0);
    for (int i = 0; i < 10 && m_replySeen.load() == 0; ++i)
        Sleep(1000);
    return m_replySeen.load();
}

int G2NMEA::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetPostWriteDelay(0.0, 0);
    port.SetInactivityPeriod(5);
    port.SetInactivityCheck(1);
    SetAntenna();
    SetElevationMask(GetElevationMask());
    return 1;
}

int G2NMEA::PowerOff(int /*switchOff*/) { return G2PowerOffByStopOutputs(*this); }

int G2NMEA::RequestSourcetable(int argument)
{
    (void)argument;
    structProfileG2* profile = GetProfile();
    if (!profile || profile->Correction.Mode != 1024)
        return 1;
    return GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1 ? 1 : 0;
}

int G2NMEA::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    structProfileG2* profile = GetProfile();
    if (!profile || profile->Correction.Mode != 1024)
        return 1;
    G2Internet& internet = GetInternet();
    internet.RemoveAllNTRIPClients();
    internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, mountpoint ? mountpoint : "",
                            profile->NTRIP.Username, profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
    return internet.StartCorrections(G2Internet::ModeNTRIPClient) == 1 ? 1 : 0;
}

int G2NMEA::SupportsCorrections()
{
    if (Host().InstrumentType() == 32 || static_cast<UINT>(m_modelCode) == 0x200002u)
        return 0;
    return 1;
}

int G2NMEA::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)linkKind, (void)argument, (void)profileValues;
    SetCorrectionState(0);
    structProfileG2* profile = GetProfile();
    if (!profile || profile->Correction.Mode != 1024)
        return 0;
    Host().UpdateWaitText(L"Testing internet connection");
    G2Internet& internet = GetInternet();
    if (profile->Internet.DataPort != 0) {
        internet.SetForwarding(G2Internet::ForwardSerial);
        internet.SetSerialPort(profile->Internet.DataPort, 19200, 8, 1, 0);
    } else {
        internet.SetForwarding(G2Internet::ForwardWrite);
    }
    int result = 0;
    switch (profile->Internet.Mode) {
    case 4:
        // The network server gets the user name and the password of the
        // profile, each in its own place.
        internet.SetNetworkClient(profile->Network.IPAddress, profile->Network.Port, profile->Network.Username,
                                  profile->Network.Password, profile->Network.NMEA);
        result = internet.StartCorrections(G2Internet::ModeNetworkClient) == 1 ? 1 : 0;
        break;
    case 8:
        // The mount point is picked from the table; ConnectModemToCaster
        // connects to it.
        result = internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1 ? 1 : 0;
        break;
    default:
        break;
    }
    SetCorrectionState(2);
    return result;
}

int G2NMEA::StopCorrections()
{
    SetCorrectionState(0);
    GetInternet().Stop();
    return 1;
}

void G2NMEA::BeginRefusedEpoch(const char* frame, int length)
{
    // A position sentence whose checksum failed begins an epoch all the
    // same, one without its position: what follows of it is not added to
    // the epoch before, which goes out whole first, and no position of that
    // one is shown beside this epoch's figures.
    if (length < 6 || frame[0] != '$' || std::strncmp(frame + 3, "GGA", 3) != 0 || !m_epoch.started)
        return;
    EndEpoch();
    EmptyFigures();
    Work().position.solutionType = 2;
    m_epoch.started = true;
    m_epoch.gathering = true;
    m_epoch.losses = GetLinkLosses();
    HoldPublishing(!m_epochEnder.empty());
}

void G2NMEA::Reject(const char* frame, int length, const char* why)
{
    m_rejected.fetch_add(1);
    char line[160];
    const int shown = length < 100 ? length : 100;
    std::snprintf(line, sizeof line, "NMEA %s: %.*s", why, shown, frame);
    WriteTrace(line, -1, 3);
}

int G2NMEA::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    int n = length;
    while (n > 0 && (frame[n - 1] == '\r' || frame[n - 1] == '\n' || frame[n - 1] == ' '))
        --n;
    if (n < 7 || frame[0] != '$')
        return 0;

    // The checksum, when the sentence has one, covers every character between
    // '$' and '*'; anything else after '*' is a damaged or run-on sentence.
    bool hasChecksum = false;
    for (int i = 1; i < n; ++i) {
        if (frame[i] != '*')
            continue;
        if (i != n - 3 || HexValue(frame[n - 2]) < 0 || HexValue(frame[n - 1]) < 0) {
            Reject(frame, n, "damaged checksum");
            BeginRefusedEpoch(frame, n);
            return 0;
        }
        unsigned x = 0;
        for (int k = 1; k < i; ++k)
            x ^= static_cast<unsigned char>(frame[k]);
        if (x != static_cast<unsigned>(HexValue(frame[n - 2]) * 16 + HexValue(frame[n - 1]))) {
            Reject(frame, n, "checksum failed");
            BeginRefusedEpoch(frame, n);
            return 0;
        }
        hasChecksum = true;
        break;
    }
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(frame[i]);
        if (c < 32 || c > 126) {
            Reject(frame, n, "unprintable byte");
            return 0;
        }
    }

    const std::string_view text(frame, static_cast<size_t>(n));
    const Fields f(text);
    const int fields = f.Count() - (hasChecksum ? 1 : 0);
    const std::string_view name = f[1];
    // "$ttXXX": any talker but the proprietary 'P' sends the standard kinds.
    std::string_view kind;
    if (name.size() == 6 && name[0] == '$' && name[1] != 'P' && IsUpper(name[1]) && IsUpper(name[2]))
        kind = name.substr(3);

    // The epoch the sentence belongs to: another time of day, or a second
    // position, begins the next one, and the epoch before goes out whole
    // first.
    double seconds = -1.0;
    if (kind == "GGA" || kind == "RMC" || kind == "GST" || kind == "ZDA" || kind == "GNS")
        seconds = TimeOfDaySeconds(f[2]);
    else if (kind == "GLL")
        seconds = TimeOfDaySeconds(f[6]);
    const bool timed = seconds >= 0.0;
    bool begins = !m_epoch.started && (timed || kind == "GGA");
    if ((timed && m_epoch.seconds >= 0.0 && std::fabs(seconds - m_epoch.seconds) > kSameEpoch) ||
        (kind == "GGA" && m_epoch.position)) {
        EndEpoch();
        begins = true;
    }
    if (begins) {
        EmptyFigures();
        m_epoch.started = true;
        m_epoch.gathering = true;
        m_epoch.losses = GetLinkLosses();
        // Until the cycle is known (the first epoch of a link) what comes is
        // shown as it comes; the epoch's notice still waits until it is
        // whole.
        HoldPublishing(!m_epochEnder.empty());
    }
    if (timed && m_epoch.seconds < 0.0)
        m_epoch.seconds = seconds;
    const std::string key = EpochKey(kind, f);

    // Any other sentence ends the GSA sentences read before it: their set is
    // the epoch's count of satellites used, whatever a position sentence's
    // own field says.
    if (kind != "GSA")
        CloseUsedSatellites();
    int result = 0;
    if (kind == "GGA") {
        result = TakeGGA(f, fields);
        if (result < 0) {
            Reject(frame, n, "malformed GGA");
            return 0;
        }
        m_epoch.position = true;
    }
    // The satellite sentences go to the shared decoder of every driver.
    if (kind == "GSA" || kind == "GSV")
        result = ParseGsaGsv(CString(frame, n), result);
    if (kind == "GSA" && result == 1)
        m_epoch.usedFromGsa = true;
    int taken = 0;
    if (kind == "VTG")
        taken = TakeVTG(f);
    else if (kind == "RMC")
        taken = TakeRMC(f, fields);
    else if (kind == "ZDA")
        taken = TakeZDA(f);
    else if (kind == "GST")
        taken = TakeGST(f, fields);
    else if (name == "$PASHR")
        taken = TakeVEC(f, fields);
    if (taken < 0) {
        Reject(frame, n, "malformed sentence");
        return result;
    }
    if (taken == 1)
        result = 1;
    // The epoch's last sentence, as the cycle before ended: it is whole.
    m_epoch.lastKey = key;
    if (m_epoch.enderSeen && !m_epoch.gathering)
        m_epoch.afterEnder = true;
    if (m_epoch.gathering && key == m_epochEnder && !m_cycleVaries) {
        m_epoch.enderSeen = true;
        PublishEpoch();
    }
    if (result == 1) {
        status = 0;
        if (m_replySeen.load() == 0)
            m_replySeen.store(1);
    }
    return result;
}

std::string G2NMEA::EpochKey(std::string_view kind, const Fields& f)
{
    std::string label(f[1]);
    // A group of satellite sentences grows and shrinks: its numbers are part
    // of the name, so that a longer group is not cut at a shorter one's end.
    if (kind == "GSV")
        label.append(",").append(f[2]).append(",").append(f[3]);
    int count = 1;
    auto it = std::find_if(m_epoch.counts.begin(), m_epoch.counts.end(),
                           [&label](const std::pair<std::string, int>& c) { return c.first == label; });
    if (it != m_epoch.counts.end())
        count = ++it->second;
    else if (m_epoch.counts.size() < kMaxEpochNames)
        m_epoch.counts.emplace_back(label, 1);
    return label + "#" + std::to_string(count);
}

void G2NMEA::ForgetEpoch()
{
    m_epoch = Epoch();
    m_epochEnder.clear();
    m_enderMissed = 0;
    m_cycleVaries = false;
    HoldPublishing(false);
}

void G2NMEA::EmptyFigures()
{
    G2Data& w = Work();
    G2DataPosGeod& p = w.position.position;
    p.sdNorth = p.sdEast = p.sdHeight = 0.0;
    w.position.precisionReported = 0;
    w.satellites.pdop = w.satellites.hdop = w.satellites.vdop = 0.0;
    w.satellites.satellitesUsed = 0;
}

void G2NMEA::EstimateDeviations()
{
    G2Data& w = Work();
    G2DataPosGeod& p = w.position.position;
    const double factor = m_epoch.dopFactor;
    const double horizontal = w.satellites.hdop * factor;
    const double vertical = w.satellites.vdop != 0.0 ? w.satellites.vdop * factor : horizontal;
    if (!m_epoch.deviations) {
        p.sdNorth = p.sdEast = horizontal;
        p.sdHeight = vertical;
        w.position.precisionReported = 0;
    } else if (!m_epoch.heightDeviation) {
        p.sdHeight = vertical;
    }
}

void G2NMEA::PublishEpoch()
{
    if (!m_epoch.gathering)
        return;
    m_epoch.gathering = false;
    CloseUsedSatellites();
    // A receiver that counts its satellites in GSA sentences sent none this
    // epoch: the position sentence's own count is the epoch's.
    if (!m_epoch.usedFromGsa && m_epoch.ggaUsed >= 0)
        Work().satellites.satellitesUsed = m_epoch.ggaUsed;
    if (m_epoch.position)
        EstimateDeviations();
    HoldPublishing(false);
    const bool notify = m_epoch.position && !m_epoch.published && GetLinkLosses() == m_epoch.losses;
    m_epoch.published = m_epoch.published || m_epoch.position;
    PublishData(notify ? 1 : 0);
}

void G2NMEA::EndEpoch()
{
    if (!m_epoch.lastKey.empty()) {
        constexpr int kMissesToRelearn = 3;
        if (m_epochEnder.empty() || m_epoch.afterEnder) {
            // More came after the sentence that ended the epochs before (a
            // GST now and then): no sentence ends every epoch, and an epoch
            // goes out whole only when the next begins.
            if (!m_epochEnder.empty())
                m_cycleVaries = true;
            m_epochEnder = m_epoch.lastKey;
            m_enderMissed = 0;
        } else if (m_epoch.enderSeen) {
            m_enderMissed = 0;
        } else if (++m_enderMissed >= kMissesToRelearn) {
            // A shorter cycle now, after longer ones: the longer may come
            // again, so no sentence is taken to end every epoch.
            m_cycleVaries = true;
            m_epochEnder = m_epoch.lastKey;
            m_enderMissed = 0;
        }
    }
    PublishEpoch();
    m_epoch = Epoch();
}

void G2NMEA::DatePosition()
{
    // A date that comes after the position in its own epoch dates it too.
    const std::string& t = m_epoch.positionTime;
    if (t.empty())
        return;
    if (const std::optional<double> fix = NmeaDateTime(m_date, CString(t.data(), static_cast<int>(t.size()))))
        Work().position.time = *fix;
}

int G2NMEA::TakeGGA(const Fields& f, int fields)
{
    // Every GGA field must be there (empty or not); a short or long line is
    // a cut or run-on one.
    if (fields != 15)
        return -1;
    double latitude = 0.0, longitude = 0.0, hdop = 0.0, altitude = 0.0, separation = 0.0, age = 0.0;
    int quality = -1, used = 0;
    const int hasTime = CheckTime(f[2]);
    const int hasLatitude = ReadAngle(f[3], f[4], true, latitude);
    const int hasLongitude = ReadAngle(f[5], f[6], false, longitude);
    const int hasQuality = ReadInteger(f[7], quality);
    const int hasUsed = ReadInteger(f[8], used);
    const int hasHdop = ReadNumber(f[9], hdop);
    const int hasAltitude = ReadNumber(f[10], altitude);
    const int hasSeparation = ReadNumber(f[12], separation);
    const int hasAge = ReadNumber(f[14], age);
    if (hasTime < 0 || hasLatitude < 0 || hasLongitude < 0 || hasQuality < 0 || hasUsed < 0 || hasHdop < 0 ||
        hasAltitude < 0 || hasSeparation < 0 || hasAge < 0 || (hasLatitude == 1) != (hasLongitude == 1))
        return -1;

    G2Data& w = Work();
    if (hasTime == 1) {
        m_epoch.positionTime.assign(f[2]);
        DatePosition();
    }
    if (hasLatitude == 1) {
        w.position.position.latitude = latitude;
        w.position.position.longitude = longitude;
    }
    UINT solutionType = 2;
    double factor = 4.0;
    QualityToSolution(hasQuality == 1 ? quality : -1, solutionType, factor);
    w.position.solutionType = solutionType;
    m_epoch.dopFactor = factor;
    if (hasUsed == 1) {
        m_epoch.ggaUsed = used;
        if (!CountsUsedSatellitesFromGsa())
            w.satellites.satellitesUsed = used;
    }
    if (hasHdop == 1)
        w.satellites.hdop = hdop;
    const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    w.position.antennaHeight = antenna;
    w.position.antennaHeightKind = 1;
    if (hasAltitude == 1)
        w.position.position.height = altitude + (hasSeparation == 1 ? separation : 0.0) - antenna;
    if (hasAge == 1)
        w.correction.age = age;
    if (!f[15].empty())
        w.correction.referenceStation = CString(f[15].data(), static_cast<int>(f[15].size()));
    // Without the receiver's deviations the dilution gives an estimate for
    // the weighting (again once the epoch is whole, with its GSA's
    // dilutions): it is not the receiver's, and is not shown.
    EstimateDeviations();
    return 1;
}

int G2NMEA::TakeVTG(const Fields& f)
{
    double course = 0.0, speed = 0.0;
    const int hasCourse = ReadNumber(f[2], course);
    const int hasSpeed = ReadNumber(f[8], speed);
    if (hasCourse < 0 || hasSpeed < 0)
        return -1;
    G2Data& w = Work();
    if (hasCourse == 1)
        w.position.course = course;
    if (hasSpeed == 1)
        w.position.speed = speed * kKmhToMetresPerSecond;
    PublishData(0);
    return 1;
}

int G2NMEA::TakeRMC(const Fields& f, int fields)
{
    if (fields < 10)
        return -1;
    double speed = 0.0, course = 0.0;
    const int hasSpeed = ReadNumber(f[8], speed);
    const int hasCourse = ReadNumber(f[9], course);
    const int hasDate = ReadDigits(f[10], 6);
    if (hasSpeed < 0 || hasCourse < 0 || hasDate < 0)
        return -1;
    G2Data& w = Work();
    if (hasSpeed == 1)
        w.position.speed = speed * kKnotsToMetresPerSecond;
    if (hasCourse == 1)
        w.position.course = course;
    if (hasDate == 1) {
        m_date = CString(f[10].data(), 6);
        DatePosition();
    }
    PublishData(0);
    return 1;
}

int G2NMEA::TakeZDA(const Fields& f)
{
    int day = 0, month = 0, year = 0;
    const int hasDay = ReadInteger(f[3], day);
    const int hasMonth = ReadInteger(f[4], month);
    const int hasYear = ReadInteger(f[5], year);
    if (hasDay < 0 || hasMonth < 0 || hasYear < 0)
        return -1;
    if (hasDay == 1 && hasMonth == 1 && hasYear == 1) {
        if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1000 || year > 9999)
            return -1;
        CString date;
        date.Format(L"%02d%02d%02d", day, month, year % 100);
        m_date = date;
        DatePosition();
    }
    PublishData(0);
    return 1;
}

int G2NMEA::TakeGST(const Fields& f, int fields)
{
    if (fields < 9)
        return -1;
    double sdLatitude = 0.0, sdLongitude = 0.0, sdHeight = 0.0;
    const int a = ReadNumber(f[7], sdLatitude);
    const int b = ReadNumber(f[8], sdLongitude);
    const int c = ReadNumber(f[9], sdHeight);
    if (a < 0 || b < 0 || c < 0)
        return -1;
    G2Data& w = Work();
    // Half a pair of deviations is none: the estimate stays.
    if (a == 1 && b == 1) {
        w.position.position.sdNorth = sdLatitude;
        w.position.position.sdEast = sdLongitude;
        w.position.precisionReported = 1;
        m_epoch.deviations = true;
        if (c == 1) {
            w.position.position.sdHeight = sdHeight;
            m_epoch.heightDeviation = true;
        }
    }
    PublishData(0);
    return 1;
}

int G2NMEA::TakeVEC(const Fields& f, int fields)
{
    if (f[2] != "VEC")
        return 0;
    if (fields < 14)
        return -1;
    double v[14] = {};
    for (int n = 6; n <= 14; ++n)
        if (ReadNumber(f[n], v[n - 1]) < 0)
            return -1;
    G2Data& w = Work();
    // The receiver reports the vector from the reference station to the
    // rover, the sign G2Data keeps.
    w.position.vector[0] = v[5];
    w.position.vector[1] = v[6];
    w.position.vector[2] = v[7];
    const int rows[9] = {9, 12, 13, 12, 10, 14, 13, 14, 11};
    for (int i = 0; i < 9; ++i)
        w.position.covariance[i] = v[rows[i] - 1];
    PublishData(0);
    return 1;
}

#include "app/gnss/drivers/G2NMEA.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2SharedBodies.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"

namespace {

constexpr double kKnotsToMetresPerSecond = 0.5144444444444445;
constexpr double kKmhToMetresPerSecond = 1.0 / 3.6;

// A field that must be a decimal number when present: 1 read, 0 absent,
// -1 present but not a number (trailing text, "1.2.3", "nan").
int ReadNumber(const CString& s, int n, double& out)
{
    CString field;
    if (!G2Base::GetField(s, n, field))
        return 0;
    const wchar_t* text = field;
    for (const wchar_t* p = text; *p; ++p) {
        if (!((*p >= L'0' && *p <= L'9') || *p == L'.' || *p == L'-' || *p == L'+'))
            return -1;
    }
    wchar_t* end = nullptr;
    const double value = std::wcstod(text, &end);
    if (end == text || *end != 0 || !std::isfinite(value))
        return -1;
    out = value;
    return 1;
}

// An integer field: 1 read, 0 absent, -1 malformed.
int ReadInteger(const CString& s, int n, int& out)
{
    double value = 0.0;
    const int r = ReadNumber(s, n, value);
    if (r != 1)
        return r;
    if (value != std::floor(value) || std::fabs(value) > 1e9)
        return -1;
    out = static_cast<int>(value);
    return 1;
}

// A field of exactly count decimal digits: 1 read, 0 absent, -1 malformed.
int ReadDigits(const CString& s, int n, int count, CString& out)
{
    CString field;
    if (!G2Base::GetField(s, n, field))
        return 0;
    if (field.GetLength() != count)
        return -1;
    for (int i = 0; i < count; ++i)
        if (field[i] < L'0' || field[i] > L'9')
            return -1;
    out = field;
    return 1;
}

// An NMEA angle "ddmm.mmmm" / "dddmm.mmmm" with its hemisphere letter at n
// and n + 1, as decimal degrees: 1 read, 0 both absent, -1 malformed (one of
// the pair missing, minutes of 60 or more, beyond 90° or 180°).
int ReadAngle(const CString& s, int n, bool latitude, double& out)
{
    CString value, hemisphere;
    const int hasValue = G2Base::GetField(s, n, value);
    const int hasHemisphere = G2Base::GetField(s, n + 1, hemisphere);
    if (!hasValue && !hasHemisphere)
        return 0;
    if (!hasValue || !hasHemisphere)
        return -1;
    const bool good = latitude ? (hemisphere == L"N" || hemisphere == L"S") : (hemisphere == L"E" || hemisphere == L"W");
    if (!good)
        return -1;
    const int dot = value.Find(L'.');
    const int whole = dot < 0 ? value.GetLength() : dot;
    const int degreeDigits = latitude ? 2 : 3;
    if (whole != degreeDigits + 2)
        return -1;
    for (int i = 0; i < value.GetLength(); ++i)
        if (i != dot && (value[i] < L'0' || value[i] > L'9'))
            return -1;
    if (dot >= 0 && dot == value.GetLength() - 1)
        return -1;
    const double minutes = std::wcstod(static_cast<const wchar_t*>(value) + degreeDigits, nullptr);
    if (minutes >= 60.0)
        return -1;
    const double degrees = G2Base::ParseNmeaAngle(value, hemisphere);
    if (std::fabs(degrees) > (latitude ? 90.0 : 180.0))
        return -1;
    out = degrees;
    return 1;
}

// "hhmmss" with an optional fraction: 1 good, 0 absent, -1 malformed.
int CheckTime(const CString& s, int n, CString& out)
{
    CString field;
    if (!G2Base::GetField(s, n, field))
        return 0;
    if (field.GetLength() < 6)
        return -1;
    for (int i = 0; i < field.GetLength(); ++i) {
        const wchar_t c = field[i];
        if (i == 6 && c == L'.')
            continue;
        if (c < L'0' || c > L'9')
            return -1;
    }
    if (field.GetLength() > 6 && field[6] != L'.')
        return -1;
    const int hh = (field[0] - L'0') * 10 + (field[1] - L'0');
    const int mm = (field[2] - L'0') * 10 + (field[3] - L'0');
    const int ss = (field[4] - L'0') * 10 + (field[5] - L'0');
    if (hh > 23 || mm > 59 || ss > 60)
        return -1;
    out = field;
    return 1;
}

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

}  // namespace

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

int G2NMEA::PowerOff() { return G2PowerOffByStopOutputs(*this); }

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

void G2NMEA::Reject(const char* frame, int length, const char* why)
{
    m_rejected.fetch_add(1);
    char line[160];
    const int shown = length < 100 ? length : 100;
    std::snprintf(line, sizeof line, "NMEA %s: %.*s", why, shown, frame);
    GetPort().WriteTrace(line, -1, 3);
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
            return 0;
        }
        unsigned x = 0;
        for (int k = 1; k < i; ++k)
            x ^= static_cast<unsigned char>(frame[k]);
        if (x != static_cast<unsigned>(HexValue(frame[n - 2]) * 16 + HexValue(frame[n - 1]))) {
            Reject(frame, n, "checksum failed");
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

    const CString s(frame, n);
    const int fields = CountFields(s) - (hasChecksum ? 1 : 0);
    CString name;
    GetField(s, 1, name);
    // "$ttXXX": any talker but the proprietary 'P' sends the standard kinds.
    CString kind;
    if (name.GetLength() == 6 && name[1] != L'P' && std::iswupper(name[1]) && std::iswupper(name[2]))
        kind = name.Mid(3);

    int result = 0;
    int taken = 0;
    if (kind == L"GGA")
        taken = TakeGGA(s, fields);
    if (taken < 0) {
        Reject(frame, n, "malformed GGA");
        return 0;
    }
    result = taken;
    result = ParseGsaGsv(s, result);
    taken = 0;
    if (kind == L"VTG")
        taken = TakeVTG(s);
    else if (kind == L"RMC")
        taken = TakeRMC(s, fields);
    else if (kind == L"ZDA")
        taken = TakeZDA(s);
    else if (kind == L"GST")
        taken = TakeGST(s, fields);
    else if (name == L"$PASHR")
        taken = TakeVEC(s, fields);
    if (taken < 0) {
        Reject(frame, n, "malformed sentence");
        return result;
    }
    if (taken == 1)
        result = 1;
    if (result == 1) {
        status = 0;
        if (m_replySeen.load() == 0)
            m_replySeen.store(1);
    }
    return result;
}

int G2NMEA::TakeGGA(const CString& s, int fields)
{
    // Every GGA field must be there (empty or not); a short or long line is
    // a cut or run-on one.
    if (fields != 15)
        return -1;
    CString time;
    double latitude = 0.0, longitude = 0.0, hdop = 0.0, altitude = 0.0, separation = 0.0, age = 0.0;
    int quality = -1, used = 0;
    const int hasTime = CheckTime(s, 2, time);
    const int hasLatitude = ReadAngle(s, 3, true, latitude);
    const int hasLongitude = ReadAngle(s, 5, false, longitude);
    const int hasQuality = ReadInteger(s, 7, quality);
    const int hasUsed = ReadInteger(s, 8, used);
    const int hasHdop = ReadNumber(s, 9, hdop);
    const int hasAltitude = ReadNumber(s, 10, altitude);
    const int hasSeparation = ReadNumber(s, 12, separation);
    const int hasAge = ReadNumber(s, 14, age);
    CString station;
    GetField(s, 15, station);
    if (hasTime < 0 || hasLatitude < 0 || hasLongitude < 0 || hasQuality < 0 || hasUsed < 0 || hasHdop < 0 ||
        hasAltitude < 0 || hasSeparation < 0 || hasAge < 0 || (hasLatitude == 1) != (hasLongitude == 1))
        return -1;

    G2Data& w = Work();
    if (hasTime == 1) {
        if (const std::optional<double> t = NmeaDateTime(m_date, time))
            w.position.time = *t;
    }
    if (hasLatitude == 1) {
        w.position.position.latitude = latitude;
        w.position.position.longitude = longitude;
    }
    UINT solutionType = 2;
    double factor = 4.0;
    QualityToSolution(hasQuality == 1 ? quality : -1, solutionType, factor);
    w.position.solutionType = solutionType;
    if (hasUsed == 1)
        w.satellites.satellitesUsed = used;
    if (hasHdop == 1)
        w.satellites.hdop = hdop;
    const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    w.position.antennaHeight = antenna;
    w.position.antennaHeightKind = 1;
    if (hasAltitude == 1)
        w.position.position.height = altitude + (hasSeparation == 1 ? separation : 0.0) - antenna;
    if (hasAge == 1)
        w.correction.age = age;
    if (!station.IsEmpty())
        w.correction.referenceStation = station;
    if (!m_gstSeen) {
        const double h = w.satellites.hdop * factor;
        w.position.position.sdNorth = h;
        w.position.position.sdEast = h;
        w.position.position.sdHeight = w.satellites.vdop != 0.0 ? w.satellites.vdop * factor : h;
    }
    PublishData(1);
    return 1;
}

int G2NMEA::TakeVTG(const CString& s)
{
    double course = 0.0, speed = 0.0;
    const int hasCourse = ReadNumber(s, 2, course);
    const int hasSpeed = ReadNumber(s, 8, speed);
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

int G2NMEA::TakeRMC(const CString& s, int fields)
{
    if (fields < 10)
        return -1;
    double speed = 0.0, course = 0.0;
    CString date;
    const int hasSpeed = ReadNumber(s, 8, speed);
    const int hasCourse = ReadNumber(s, 9, course);
    const int hasDate = ReadDigits(s, 10, 6, date);
    if (hasSpeed < 0 || hasCourse < 0 || hasDate < 0)
        return -1;
    G2Data& w = Work();
    if (hasSpeed == 1)
        w.position.speed = speed * kKnotsToMetresPerSecond;
    if (hasCourse == 1)
        w.position.course = course;
    if (hasDate == 1)
        m_date = date;
    PublishData(0);
    return 1;
}

int G2NMEA::TakeZDA(const CString& s)
{
    int day = 0, month = 0, year = 0;
    const int hasDay = ReadInteger(s, 3, day);
    const int hasMonth = ReadInteger(s, 4, month);
    const int hasYear = ReadInteger(s, 5, year);
    if (hasDay < 0 || hasMonth < 0 || hasYear < 0)
        return -1;
    if (hasDay == 1 && hasMonth == 1 && hasYear == 1) {
        if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1000 || year > 9999)
            return -1;
        CString date;
        date.Format(L"%02d%02d%02d", day, month, year % 100);
        m_date = date;
    }
    PublishData(0);
    return 1;
}

int G2NMEA::TakeGST(const CString& s, int fields)
{
    if (fields < 9)
        return -1;
    double sdLatitude = 0.0, sdLongitude = 0.0, sdHeight = 0.0;
    const int a = ReadNumber(s, 7, sdLatitude);
    const int b = ReadNumber(s, 8, sdLongitude);
    const int c = ReadNumber(s, 9, sdHeight);
    if (a < 0 || b < 0 || c < 0)
        return -1;
    G2Data& w = Work();
    if (a == 1)
        w.position.position.sdNorth = sdLatitude;
    if (b == 1)
        w.position.position.sdEast = sdLongitude;
    if (c == 1)
        w.position.position.sdHeight = sdHeight;
    m_gstSeen = 1;
    PublishData(0);
    return 1;
}

int G2NMEA::TakeVEC(const CString& s, int fields)
{
    CString type;
    if (!GetField(s, 2, type) || type != L"VEC")
        return 0;
    if (fields < 14)
        return -1;
    double v[14] = {};
    for (int f = 6; f <= 14; ++f)
        if (ReadNumber(s, f, v[f - 1]) < 0)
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

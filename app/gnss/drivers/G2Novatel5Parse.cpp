// The OEM4-generation log and reply parser: binary logs (AA 44 12), ASCII
// "#...A" logs, "<OK"/"<ERROR" responses, NMEA GSA/GSV, the pass-through
// logs of a modem behind a receiver port and the BREVIK modem replies.
// Binary layouts follow the receiver maker's published OEM4 log reference.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/coordsys/GPSPosition.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Novatel5.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"
#include "core/timeapi.h"
#include "core/wcrt.h"

namespace {

// Receivers list at most this many ports, beams and satellites per log.
constexpr int kMaxEntries = 64;

UINT SolutionOfType(int type, UINT unchanged)
{
    switch (type) {
    case 16:
    case 1:
        return 8;
    case 17:
        return 32;
    case 18:
        return 64;
    case 20:
        return 512;
    case 64:
    case 65:
        return 1024;
    case 32:
    case 33:
    case 34:
        return 2048;
    case 48:
    case 49:
    case 50:
        return 32768;
    default:
        return unchanged;
    }
}

UINT SolutionOfTypeName(const CString& name)
{
    static const struct {
        const wchar_t* name;
        int type;
    } kTypes[] = {{L"SINGLE", 16},         {L"FIXEDPOS", 1},        {L"PSRDIFF", 17},       {L"WAAS", 18},
                  {L"OMNISTAR", 20},       {L"OMNISTAR_HP", 64},    {L"OMNISTAR_XP", 65},   {L"L1_FLOAT", 32},
                  {L"IONOFREE_FLOAT", 33}, {L"NARROW_FLOAT", 34},   {L"L1_INT", 48},        {L"WIDE_INT", 49},
                  {L"NARROW_INT", 50}};
    for (const auto& t : kTypes)
        if (name == t.name)
            return SolutionOfType(t.type, 2);
    return 2;
}

double Le64Double(const unsigned char* p)
{
    double d;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    std::memcpy(&d, &v, sizeof d);
    return d;
}

float Le32Float(const unsigned char* p)
{
    float f;
    const std::uint32_t v = G2Base::GetUInt32(p, 0, 0);
    std::memcpy(&f, &v, sizeof f);
    return f;
}

CString NoQuotes(CString s)
{
    s.Replace(L"\"", L"");
    return s;
}

bool ReadHexField(const CString& s, int n, unsigned long& out)
{
    CString f;
    if (!G2Base::GetField(s, n, f))
        return false;
    wchar_t* end = nullptr;
    const unsigned long v = std::wcstoul(f, &end, 16);
    if (end == static_cast<const wchar_t*>(f))
        return false;
    out = v;
    return true;
}

CString ServiceStatusText(unsigned long v)
{
    static const struct {
        unsigned long bit;
        const wchar_t* text;
    } kBits[] = {{0x8000, L"Updating"},    {0x1, L"Expired"},          {0x2, L"Region Error"},
                 {0x4, L"Wet Error"},      {0x8, L"Link Error"},       {0x10, L"No Remote Sites"},
                 {0x20, L"No Almanac"},    {0x40, L"No Position"},     {0x80, L"No Time"}};
    for (const auto& b : kBits)
        if (v & b.bit)
            return b.text;
    return L"No Errors";
}

std::string Narrow(const CString& s)
{
    std::string out;
    const wchar_t* p = s;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(p[i] < 256 ? p[i] : '?');
    return out;
}

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

}  // namespace

double G2Novatel5::MakeFileDate(const CString& date, const CString& time)
{
    CString t = time;
    while (t.GetLength() < 6)
        t = L"0" + t;
    if (date.GetLength() < 8)
        return G2DataStatistics::kGpsEpoch;
    auto number = [](const CString& s, int at, int count) { return _wtoi(s.Mid(at, count)); };
    // A listing entry with an impossible date keeps the GPS epoch rather
    // than a made-up day.
    return FrameworkDateTime(number(date, 0, 4), number(date, 4, 2), number(date, 6, 2), number(t, 0, 2),
                             number(t, 2, 2), number(t, 4, 2))
        .value_or(G2DataStatistics::kGpsEpoch);
}

void G2Novatel5::Reject(const char* why, const char* frame, int length)
{
    m_rejected.fetch_add(1);
    char line[200];
    std::snprintf(line, sizeof line, "Receiver log rejected (%s): %.*s", why, length < 100 ? length : 100, frame);
    WriteTrace(line, -1, 3);
}

int G2Novatel5::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(frame);
    if (length > 4 && bytes[0] == 0xAA && bytes[1] == 0x44 && bytes[2] == 0x12)
        return ParseBinary(bytes, length);

    int n = length;
    std::string raw;
    raw.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n && frame[i]; ++i)
        if (frame[i] != '\r' && frame[i] != '\n')
            raw += frame[i];
    // The port prompt in front of a reply or log ("[COM1]") is not part of
    // what the checksum covers.
    std::string body = raw;
    if (!body.empty() && body[0] == '[') {
        const size_t close = body.find(']');
        if (close != std::string::npos)
            body.erase(0, close + 1);
    }
    if (!body.empty() && body[0] == '#') {
        // Every ASCII log carries "*" and eight hex digits of CRC-32.
        const size_t star = body.rfind('*');
        bool formed = star != std::string::npos && body.size() - star == 9;
        for (size_t i = star + 1; formed && i < body.size(); ++i)
            formed = IsHexDigit(static_cast<wchar_t>(body[i]));
        if (!formed || VerifyChecksum(body.c_str(), static_cast<int>(body.size())) != 1) {
            Reject("CRC", raw.c_str(), static_cast<int>(raw.size()));
            return 0;
        }
    } else if (!body.empty() && body[0] == '$' && body.find('*') != std::string::npos) {
        const size_t star = body.rfind('*');
        if (star + 3 != body.size() || VerifyChecksum(body.c_str(), static_cast<int>(body.size())) != 1) {
            Reject("checksum", raw.c_str(), static_cast<int>(raw.size()));
            return 0;
        }
    }
    const CString pending = PendingText();
    return ParseText(CString(raw.c_str()), pending, status);
}

int G2Novatel5::ParseBinary(const unsigned char* f, int length)
{
    if (length < 10)
        return 0;
    const int header = f[3];
    const int message = GetUInt16(f, 8, 0);
    if (header < 20 || length != header + message + 4) {
        Reject("length", reinterpret_cast<const char*>(f), 0);
        return 0;
    }
    if (Crc32(f, header + message) != GetUInt32(f, header + message, 0)) {
        Reject("CRC", "binary", 6);
        return 0;
    }
    const int id = GetUInt16(f, 4, 0);
    const int week = GetUInt16(f, 14, 0);
    const std::uint32_t ms = GetUInt32(f, 16, 0);
    const unsigned char* d = f + header;
    G2Data& w = Work();
    if (id == 42 && message >= 66) {
        w.position.time = GpsWeekToDateTime(week, std::floor(ms * 0.001));
        const std::uint32_t solStatus = GetUInt32(d, 0, 0);
        const int type = static_cast<int>(GetUInt32(d, 4, 0));
        if (solStatus == 0 || solStatus == 13)
            w.position.solutionType = SolutionOfType(type, w.position.solutionType);
        else
            w.position.solutionType = 2;
        const double antenna = AntennaHeightL1();
        w.position.position.latitude = Le64Double(d + 8);
        w.position.position.longitude = Le64Double(d + 16);
        w.position.position.height = Le64Double(d + 24) - antenna;
        w.position.antennaHeight = antenna;
        w.position.antennaHeightKind = 1;
        w.position.position.sdNorth = Le32Float(d + 40);
        w.position.position.sdEast = Le32Float(d + 44);
        w.position.position.sdHeight = Le32Float(d + 48);
        const double age = Le32Float(d + 56);
        w.correction.age = age == 0.0 ? -1.0 : age;
        w.satellites.satellitesUsed = d[65];
        if (d[65] < 4)
            w.position.solutionType = 2;
        PublishData(1);
    } else if (id == 174 && message >= 12) {
        double pdop = Le32Float(d + 4), hdop = Le32Float(d + 8);
        double vdop = pdop * pdop - hdop * hdop > 0.0 ? std::sqrt(pdop * pdop - hdop * hdop) : 0.0;
        if (pdop == 9999.0)
            pdop = hdop = vdop = 0.0;
        w.satellites.pdop = pdop;
        w.satellites.hdop = hdop;
        w.satellites.vdop = vdop;
        PublishData(1);
    } else if (id == 686 && message >= 44) {
        for (int i = 0; i < 3; ++i)
            w.position.vector[i] = Le64Double(d + 8 + 8 * i);
        for (double& c : w.position.covariance)
            c = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double sd = Le32Float(d + 32 + 4 * i);
            w.position.covariance[4 * i] = sd * sd;
        }
        PublishData(0);
    } else if (id == 175 && m_packetLogSet && message >= 44) {
        if (GetUInt32(d, 0, 0) & 1u)
            return 0;
        CGPSPosition geodesy;
        double lat = 0, lon = 0, h = 0;
        if (geodesy.CartesianToGeodetic(Le64Double(d + 4), Le64Double(d + 12), Le64Double(d + 20), &lat, &lon, &h)) {
            w.correction.referencePosition.latitude = lat;
            w.correction.referencePosition.longitude = lon;
            w.correction.referencePosition.height = h;
        }
        static const wchar_t* kFormats[] = {L"No Data", L"RTCM", L"RTCA", L"CMR", L"RTCM3"};
        const std::uint32_t type = GetUInt32(d, 32, 0);
        w.correction.format = kFormats[type <= 4 ? type : 0];
        char id8[9] = {};
        std::memcpy(id8, d + 36, 8);
        w.correction.referenceStation = CString(id8);
    }
    return 0;
}

int G2Novatel5::ParseText(CString s, const CString& pending, int& status)
{
    if (s.Find(L'[') >= 0 && s.Find(L']') >= 0) {
        const int open = s.Find(L'[');
        const int close = s.Find(L']');
        if (close > open)
            s.Delete(open, close - open + 1);
    }
    int sequence = -1;
    CString header;
    if (s.Left(1) == L"#") {
        GetFieldInt(s, 3, sequence);
        const int comma = s.Find(L',');
        const int semi = s.Find(L';');
        if (comma >= 0 && semi > comma) {
            header = s.Mid(comma + 1, semi - comma);
            s.Delete(comma + 1, semi - comma);
        }
    }
    int result = 0;
    auto complete = [&](int st) {
        status = st;
        result = 1;
    };
    if (s == L"<OK" && !pending.IsEmpty() && !(pending.Find(L"log") >= 0 && pending.Find(L"once") >= 0) &&
        pending.Find(L"send") < 0)
        complete(0);
    if (s.Find(L"<ERROR") >= 0) {
        status = 1;
        return 1;
    }

    CString name;
    GetField(s, 1, name);
    const int count = CountFields(s);
    G2Data& w = Work();
    if (m_packetLogSet) {
        static const wchar_t* kTaken[] = {L"#BESTPOSA", L"#PSRDOPA", L"#BSLNXYZA", L"#VERSIONA",
                                          L"#FIXA",     L"#FILECHANNELA", L"#DIRENTA"};
        bool known = name.Left(1) != L"#";
        for (const wchar_t* k : kTaken)
            known = known || name == k;
        if (!known)
            name.Empty();
    }

    if (name == L"#BESTPOSA") {
        if (count == 23)
            ParseBestPos(s, header);
    } else if (name == L"#PSRDOPA") {
        double pdop = 0, hdop = 0;
        if (count > 7 && GetFieldDouble(s, 3, pdop) && GetFieldDouble(s, 4, hdop)) {
            double vdop = pdop * pdop - hdop * hdop > 0.0 ? std::sqrt(pdop * pdop - hdop * hdop) : 0.0;
            if (pdop == 9999.0)
                pdop = hdop = vdop = 0.0;
            w.satellites.pdop = pdop;
            w.satellites.hdop = hdop;
            w.satellites.vdop = vdop;
            PublishData(0);
        }
    } else if (name == L"#BSLNXYZA") {
        for (int i = 0; i < 3; ++i)
            GetFieldDouble(s, 4 + i, w.position.vector[i]);
        for (double& c : w.position.covariance)
            c = 0.0;
        for (int i = 0; i < 3; ++i) {
            double sd = 0.0;
            GetFieldDouble(s, 7 + i, sd);
            w.position.covariance[4 * i] = sd * sd;
        }
        PublishData(0);
    } else if (name == L"#BATSTATUSA") {
        if (count == 16) {
            double a = 0, b = 0;
            if (GetFieldDouble(s, 3, a))
                w.hardware.powerTexts[0].Format(L"%.1fV", a);
            if (GetFieldDouble(s, 4, b))
                w.hardware.powerTexts[1].Format(L"%.1fV", b);
            PublishData(0);
            complete(0);
        }
    } else if (name == L"#RXHWLEVELSA") {
        double v = 0;
        if (count == 12) {
            if (GetFieldDouble(s, 5, v))
                w.hardware.powerTexts[0].Format(L"%.1fV", v);
            PublishData(0);
            complete(0);
        }
    } else if (name == L"#RXSTATUSA") {
        unsigned long v = 0;
        if (ReadHexField(s, 12, v)) {
            if (v & 0x800)
                w.hardware.powerState = 0;
            if (v & 0x1000)
                w.hardware.powerState = 1;
            PublishData(0);
            complete(0);
        }
    } else if (name == L"#VERSIONA") {
        int components = 0;
        if (GetFieldInt(s, 2, components) && components >= 0 && components <= kMaxEntries &&
            count == 8 * components + 3) {
            for (int i = 0; i < components; ++i) {
                CString type, model, serial, version;
                GetField(s, 3 + 8 * i, type);
                GetField(s, 4 + 8 * i, model);
                GetField(s, 5 + 8 * i, serial);
                GetField(s, 7 + 8 * i, version);
                type = NoQuotes(type);
                if (type == L"ENCLOSURE") {
                    w.hardware.infoTexts[0] = NoQuotes(serial);
                } else if (type == L"GPSCARD") {
                    w.hardware.infoTexts[1] = NoQuotes(version);
                    if (model.Find(L'G') >= 0)
                        m_selectedConstellations = 4;
                } else if (type == L"CONTROLLER") {
                    w.hardware.infoTexts[2] = NoQuotes(version);
                } else if (type == L"DB_OMNISTARDSP") {
                    w.hardware.infoTexts[3] = NoQuotes(version);
                }
            }
            PublishData(0);
            complete(0);
        }
    } else if (name == L"#PORTSTATSA") {
        const std::string port = CorrectionPort();
        int ports = 0;
        if (!port.empty() && GetFieldInt(s, 2, ports)) {
            const CString wanted(port.c_str());
            for (int i = 0; i < ports && i < kMaxEntries; ++i) {
                CString portName;
                std::uint32_t received = 0;
                if (GetField(s, 3 + 10 * i, portName) && portName.CompareNoCase(wanted) == 0 &&
                    GetFieldULong(s, 6 + 10 * i, received))
                    w.correction.messages = static_cast<int>(received);
            }
        }
        PublishData(0);
        complete(0);
    } else if (name == L"#REFSTATIONA") {
        double x = 0, y = 0, z = 0;
        if (GetFieldDouble(s, 3, x) && GetFieldDouble(s, 4, y) && GetFieldDouble(s, 5, z)) {
            CGPSPosition geodesy;
            double lat = 0, lon = 0, h = 0;
            if (geodesy.CartesianToGeodetic(x, y, z, &lat, &lon, &h)) {
                w.correction.referencePosition.latitude = lat;
                w.correction.referencePosition.longitude = lon;
                w.correction.referencePosition.height = h;
            }
            CString format, id;
            if (GetField(s, 7, format))
                w.correction.format = format;
            if (GetField(s, 8, id))
                w.correction.referenceStation = NoQuotes(id);
        }
        PublishData(0);
        complete(0);
    } else if (name == L"#FIXA") {
        CString kind;
        if (GetField(s, 2, kind)) {
            if (kind != L"POSITION") {
                complete(1);
            } else {
                std::lock_guard<std::mutex> lock(m_textMutex);
                GetFieldDouble(s, 3, m_fixed.latitude);
                GetFieldDouble(s, 4, m_fixed.longitude);
                GetFieldDouble(s, 5, m_fixed.height);
                complete(0);
            }
        }
    } else if (name == L"#OMNIVISA") {
        CString visible;
        int beams = 0;
        if (GetField(s, 2, visible) && GetFieldInt(s, 3, beams)) {
            G2DataLBandConfig& c = GetLBandConfig();
            c.RemoveAllBeams();
            if (visible == L"TRUE")
                for (int i = 0; i < beams && i < kMaxEntries; ++i) {
                    int flag = -1;
                    if (!GetFieldInt(s, 5 + 10 * i, flag) || flag != 0)
                        continue;
                    G2DataLBandBeamConfig beam;
                    CString beamName;
                    GetField(s, 6 + 10 * i, beamName);
                    beamName = NoQuotes(beamName);
                    beamName.Replace(L"_", L"");
                    beam.name = beamName;
                    GetFieldDouble(s, 9 + 10 * i, beam.frequency);
                    GetFieldInt(s, 10 + 10 * i, beam.dataRate);
                    c.AddBeam(beam);
                }
            complete(0);
        }
    } else if (name == L"#ASSIGNLBANDA") {
        CString mode;
        double frequency = 0;
        int baud = 0;
        if (GetField(s, 2, mode) && GetFieldDouble(s, 3, frequency) && GetFieldInt(s, 4, baud)) {
            G2DataLBandConfig& c = GetLBandConfig();
            c.beamValue = frequency;
            c.rate = baud;
            c.userFrequency = frequency;
            c.dataRateChoice = baud;
            c.firstSetting = mode == L"OMNISTAR" || mode == L"OMNISTARAUTO" ? 1 : 0;
            if (mode == L"OMNISTARAUTO")
                c.beamValue = 0.0;
            complete(0);
        }
    } else if (name == L"#LBANDINFOA") {
        ParseLBandInfo(s);
        PublishData(0);
        complete(0);
    } else if (name == L"#LBANDSTATA") {
        ParseLBandStat(s);
        PublishData(0);
        complete(0);
    } else if (name == L"#HPDEBUGA") {
        int values = 0;
        if (GetFieldInt(s, 6, values)) {
            values = values < 0 ? 0 : values > 12 ? 12 : values;
            for (int i = 0; i < 12; ++i) {
                int v = 0;
                if (i < values)
                    GetFieldInt(s, 7 + 2 * i, v);
                w.lband.tables[0][i] = v;
            }
        }
        PublishData(0);
        complete(0);
    } else if (name == L"#FILECHANNELA") {
        std::uint32_t free = 0, size = 0;
        if (GetFieldULong(s, 2, free))
            GetFileList().SetMemoryFree(static_cast<int>(free / 1024));
        if (GetFieldULong(s, 5, size))
            GetFileList().SetMemorySize(static_cast<int>(size / 1024));
        CString file;
        GetField(s, 12, file);
        {
            std::lock_guard<std::mutex> lock(m_textMutex);
            m_logFileName = NoQuotes(file);
        }
        complete(0);
    } else if (name == L"#DIRENTA") {
        CString file, date, time;
        if (GetField(s, 2, file) && !NoQuotes(file).IsEmpty()) {
            G2DataFile entry;
            entry.name = NoQuotes(file);
            std::uint32_t size = 0;
            if (GetFieldULong(s, 3, size))
                entry.size = static_cast<int>(size / 1024);
            GetField(s, 5, date);
            GetField(s, 6, time);
            entry.time = MakeFileDate(date, time);
            GetFileList().AddFile(entry);
        }
        if (sequence == 0) {
            GetFileList().SetCurrentFile(CurrentLogFileName());
            complete(0);
        }
    } else if (name.Left(5) == L"#PASS") {
        if (pending.Left(4) == L"send" && ParsePass(s, status))
            result = 1;
    }

    if (s.Find(L"$GPGGA") >= 0 && pending.Find(L"log gpgga once") >= 0)
        complete(0);
    if (s.Find(L"$GPGSA") >= 0) {
        {
            std::lock_guard<std::mutex> lock(m_textMutex);
            m_used.clear();
        }
        AddUsed(s);
        complete(0);
    } else if (s.Find(L"$GNGSA") >= 0) {
        const bool seen = m_gngsaSeen;
        if (!seen) {
            std::lock_guard<std::mutex> lock(m_textMutex);
            m_used.clear();
        }
        AddUsed(s);
        m_gngsaSeen = true;
        if (seen)
            complete(0);
    }
    if (s.Find(L"$GPGSV") >= 0 || (s.Find(L"$GLGSV") >= 0 && m_gngsaSeen)) {
        const bool gps = s.Find(L"$GPGSV") >= 0;
        int total = 0, number = 0;
        if (GetFieldInt(s, 2, total) && GetFieldInt(s, 3, number)) {
            if (gps && number == 1)
                w.satellites.RemoveAll();
            AddSatelliteGroups(s);
            if (number == total && (!gps || !m_gngsaSeen)) {
                FinishSatellites();
                complete(0);
            }
        }
    }
    if (pending.Find(L"BREVIK") >= 0 && ParseBrevik(s, pending, status))
        result = 1;
    return result;
}

void G2Novatel5::ParseBestPos(const CString& s, const CString& header)
{
    G2Data& w = Work();
    int week = 0;
    double seconds = 0.0;
    if (GetFieldInt(header, 5, week) && GetFieldDouble(header, 6, seconds))
        w.position.time = GpsWeekToDateTime(week, std::floor(seconds));
    const CString t = NoQuotes(s);
    CString solStatus, type;
    GetField(t, 2, solStatus);
    GetField(t, 3, type);
    if (solStatus == L"SOL_COMPUTED" || solStatus == L"INTEGRITY_WARNING")
        w.position.solutionType = SolutionOfTypeName(type);
    else
        w.position.solutionType = 2;
    GetFieldDouble(t, 4, w.position.position.latitude);
    GetFieldDouble(t, 5, w.position.position.longitude);
    double h = 0.0;
    const double antenna = AntennaHeightL1();
    if (GetFieldDouble(t, 6, h))
        w.position.position.height = h - antenna;
    w.position.antennaHeight = antenna;
    w.position.antennaHeightKind = 1;
    GetFieldDouble(t, 9, w.position.position.sdNorth);
    GetFieldDouble(t, 10, w.position.position.sdEast);
    GetFieldDouble(t, 11, w.position.position.sdHeight);
    double age = 0.0;
    if (GetFieldDouble(t, 13, age))
        w.correction.age = age == 0.0 ? -1.0 : age;
    int used = 0;
    if (GetFieldInt(t, 16, used)) {
        w.satellites.satellitesUsed = used;
        if (used < 4)
            w.position.solutionType = 2;
    }
    PublishData(1);
}

void G2Novatel5::ParseLBandInfo(const CString& s)
{
    G2DataLBand& l = Work().lband;
    const structProfileG2* profile = GetProfile();
    const int mode = profile ? profile->Correction.Mode : 0;
    l.service = mode == 32 ? L"OmniSTAR" : mode == 256 ? L"CDGPS" : L"User";
    GetFieldDouble(s, 2, l.frequency);
    GetFieldInt(s, 3, l.dataRate);
    GetField(s, 4, l.identifierTexts[0]);
    if (GetField(s, 6, l.identifierTexts[1]))
        GetLBandConfig().texts[0] = l.identifierTexts[1];
    GetField(s, 7, l.identifierTexts[2]);
    int week = 0;
    double seconds = 0.0;
    if (GetFieldInt(s, 8, week) && GetFieldDouble(s, 9, seconds))
        l.firstServiceDate = GpsWeekToDateTime(week, seconds);
    GetField(s, 10, l.secondText);
    if (GetFieldInt(s, 11, week) && GetFieldDouble(s, 12, seconds))
        l.secondDate = GpsWeekToDateTime(week, seconds);
}

void G2Novatel5::ParseLBandStat(const CString& s)
{
    G2DataLBand& l = Work().lband;
    GetFieldDouble(s, 2, l.secondFrequency);
    GetFieldDouble(s, 3, l.signal);
    GetFieldDouble(s, 4, l.errorRate);
    unsigned long v = 0;
    if (ReadHexField(s, 6, v)) {
        static const wchar_t* kTracking[] = {L"Searching", L"Pull-in", L"Tracking", L""};
        CString text = kTracking[v & 3];
        if (v & 0x80)
            text += L" - Locked";
        if (v & 0x8000)
            text = L"Error";
        l.lockText = text;
    }
    if (ReadHexField(s, 7, v))
        l.statusTexts[0] = ServiceStatusText(v);
    for (int i = 0; i < 3; ++i)
        GetFieldInt(s, 8 + i, l.values[i]);
    if (ReadHexField(s, 11, v))
        l.statusTexts[1] = ServiceStatusText(v);
    if (ReadHexField(s, 12, v))
        l.thirdText = (v & 0x10) ? L"Not Enabled" : (v & 0x1) ? L"Not Converged" : L"Coverged";
    GetFieldInt(s, 22, l.value);
}

void G2Novatel5::AddUsed(const CString& s)
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    for (int f = 4; f <= 15; ++f) {
        CString field;
        int prn = 0;
        if (!GetField(s, f, field) || !GetFieldInt(s, f, prn))
            continue;
        if (static_cast<int>(m_used.size()) < kMaxUsed)
            m_used.push_back(prn);
    }
}

void G2Novatel5::AddSatelliteGroups(const CString& s)
{
    for (int g = 0; g < 4; ++g) {
        G2DataSatellite sat;
        const int f = 5 + 4 * g;
        if (!GetFieldInt(s, f, sat.id) || !GetFieldInt(s, f + 1, sat.elevation) ||
            !GetFieldInt(s, f + 2, sat.azimuth))
            continue;
        GetFieldDouble(s, f + 3, sat.snr[0]);
        Work().satellites.AddSatellite(sat);
    }
}

void G2Novatel5::FinishSatellites()
{
    G2DataSatelliteList& list = Work().satellites;
    list.ClearUsed();
    for (int prn : UsedSatellites())
        list.SetUsed(prn, 1, 1);
    list.AssignSystemsFromIds();
    list.Sort();
    PublishData(0);
}

int G2Novatel5::ParsePass(const CString& s, int& status)
{
    CString carried;
    const bool read = GetField(s, 3, carried) != 0;
    std::string tested;
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        tested = m_passText;
    }
    if (read)
        tested += Narrow(carried);
    int result = 0;
    if (read) {
        static const char* kSuccess[] = {"PACKET_TYPE_DISCONNECT successful.",
                                         "Setting GPRS Wireless bearer selection successful!",
                                         "SuccessSuccessSuccessSuccess", "TCP Connection request succeeded!"};
        for (const char* k : kSuccess)
            if (tested.find(k) != std::string::npos)
                result = 1;
        if (carried == L"OK")
            result = 1;
        if (result)
            status = 0;
        else if (tested.find("Error") != std::string::npos) {
            status = 1;
            result = 1;
        }
    }
    if (!result) {
        if (s.Find(L"ENDSOURCETABLE") >= 0) {
            status = 0;
            result = 1;
            PublishData(0);
        } else if (s.Find(L"SOURCETABLE") >= 0) {
            GetSourcetable().RemoveAll();
            m_sourcetableState = 1;
            m_tableLine.Empty();
            m_tableLineStarted = false;
        } else if (m_sourcetableState) {
            const bool start = s.Find(L",STR;") >= 0;
            if (start || m_tableLineStarted) {
                CString t = s;
                t.Replace(L";", L"~");
                int commas = 0;
                for (int i = 0; i < t.GetLength(); ++i)
                    commas += t[i] == L',';
                if (commas > 1) {
                    t.Replace(L",", L" ");
                    for (int k = 0, at = 0; k < 2; ++k) {
                        at = t.Find(L' ', at);
                        if (at < 0)
                            break;
                        t.SetAt(at, L',');
                        ++at;
                    }
                }
                CString field;
                GetField(t, 3, field);
                if (start) {
                    m_tableLine = field;
                    m_tableLineStarted = true;
                } else if (m_tableLine.GetLength() < 4096) {
                    m_tableLine += field;
                }
            }
            const int crlf = m_tableLine.Find(L"\\x0d\\x0a");
            if (crlf >= 0) {
                CString line = m_tableLine.Left(crlf);
                m_tableLine.Empty();
                m_tableLineStarted = false;
                line.Replace(L"~", L",");
                line.Replace(L"*", L"-");
                G2DataNTRIPMountpoint m;
                GetField(line, 2, m.mountpoint);
                GetField(line, 3, m.identifier);
                GetField(line, 4, m.format);
                GetField(line, 5, m.formatDetails);
                GetFieldInt(line, 6, m.carrier);
                GetField(line, 7, m.navSystem);
                GetField(line, 8, m.network);
                GetField(line, 9, m.country);
                GetFieldDouble(line, 10, m.latitude);
                GetFieldDouble(line, 11, m.longitude);
                GetFieldInt(line, 12, m.nmea);
                GetFieldInt(line, 13, m.solution);
                if (!m.mountpoint.IsEmpty())
                    GetSourcetable().AddMountpoint(m);
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_passText = result || !read ? std::string() : Narrow(carried);
    return result;
}

int G2Novatel5::ParseBrevik(const CString& s, const CString& pending, int& status)
{
    if ((s.Find(L"BREVIK") >= 0 && s.Find(L",OK") >= 0) || s.Find(L"BREVIK,CLOSE,") >= 0) {
        status = 0;
        return 1;
    }
    int level = 0;
    if (pending.Find(L"CSQ") >= 0 && s.Find(L"CSQ") >= 0 && GetFieldInt(s, 3, level)) {
        status = level < 99 ? 0 : 1;
        return 1;
    }
    if (pending.Find(L"READALL") >= 0 && s.Find(L"ALL") >= 0) {
        const structProfileG2* profile = GetProfile();
        char address[200] = {};
        int port = -1;
        CString apn;
        const bool same = profile && GetFieldText(s, 9, address, sizeof address) &&
                          std::strcmp(address, profile->NTRIP.IPAddress) == 0 && GetFieldInt(s, 10, port) &&
                          port == profile->NTRIP.Port && GetField(s, 15, apn) &&
                          apn == CString(profile->GSM.APN);
        status = same ? 0 : 1;
        return 1;
    }
    return 0;
}

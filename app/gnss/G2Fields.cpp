// Frame checks, sentence fields, byte order, Base64, output rates, GPS time,
// NMEA angles, the time-dependent datum shift and the GSA/GSV satellite
// sentences shared by the receiver drivers.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <utility>
#include <vector>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Base.h"
#include "app/totalstation/LinkEnvironment.h"
#include "core/timeapi.h"

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// count hexadecimal digits at text; false when one is not a digit.
bool ReadHex(const char* text, int count, std::uint32_t& out)
{
    out = 0;
    for (int i = 0; i < count; ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0)
            return false;
        out = (out << 4) | static_cast<std::uint32_t>(d);
    }
    return true;
}

unsigned char RotateLeft2(unsigned char value) { return static_cast<unsigned char>((value << 2) | (value >> 6)); }

// Walks a sentence's fields (separated by ',', ';' or '*' outside quotes and
// braces), handing each one's start and end (exclusive) to visit until it
// returns false; the number of fields walked. No allocation: the parsers ask
// for fields of every sentence a receiver sends.
template <class Visit>
int WalkFields(const CString& sentence, Visit visit)
{
    const int n = sentence.GetLength();
    if (n == 0)
        return 0;
    const wchar_t* s = sentence;
    int depth = 0;
    bool quoted = false;
    int start = 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const wchar_t c = s[i];
        if (depth == 0 && !quoted && (c == L',' || c == L';' || c == L'*')) {
            ++count;
            if (!visit(count, start, i))
                return count;
            start = i + 1;
            continue;
        }
        if (!quoted) {
            if (c == L'{')
                ++depth;
            else if (c == L'}')
                --depth;
        }
        if (depth == 0 && c == L'"')
            quoted = !quoted;
    }
    ++count;
    visit(count, start, n);
    return count;
}

// Satellite-system codes of the satellite lists; QZSS and NavIC have none
// and count as unknown.
constexpr int kSystemUnknown = 1;
constexpr int kSystemGps = 2;
constexpr int kSystemGlonass = 4;
constexpr int kSystemGalileo = 8;
constexpr int kSystemBeidou = 16;
constexpr int kSystemSbas = 32;

// One satellite as the lists keep it: its system and its number there.
struct SatelliteKey {
    int system = kSystemUnknown;
    int id = 0;
    bool operator==(const SatelliteKey&) const = default;
};

// A satellite number of a GSA or GSV sentence in its own system (NMEA 0183
// 4.10). The system comes from the sentence's system id when it has one (0
// none), else from its talker; a "GP" or "GN" sentence without one goes by
// the number's range. SBAS numbers 33-64 become 120-151, GLONASS slots 1-32
// of its own talker 65-96, and BeiDou and Galileo numbers in the 200s, 400s
// and 300s of the older numbering 1-63.
SatelliteKey KeyOf(const CString& talker, int systemId, int number)
{
    int system = 0;
    switch (systemId) {
    case 1: system = kSystemGps; break;
    case 2: system = kSystemGlonass; break;
    case 3: system = kSystemGalileo; break;
    case 4: system = kSystemBeidou; break;
    case 5:
    case 6: return {kSystemUnknown, number};
    default:
        if (talker == L"GL")
            system = kSystemGlonass;
        else if (talker == L"GA")
            system = kSystemGalileo;
        else if (talker == L"GB" || talker == L"BD")
            system = kSystemBeidou;
        else if (talker != L"GP" && talker != L"GN")
            return {kSystemUnknown, number};
        break;
    }
    // The GPS talker has always carried SBAS and GLONASS numbers too.
    if (system == 0 || system == kSystemGps) {
        if (number >= 1 && number <= 32)
            return {kSystemGps, number};
        if (number >= 33 && number <= 64)
            return {kSystemSbas, number + 87};
        if (number >= 120 && number <= 158)
            return {kSystemSbas, number};
        if (system == kSystemGps)
            return {kSystemUnknown, number};
        if (number >= 65 && number <= 96)
            return {kSystemGlonass, number};
        if (number >= 201 && number <= 263)
            return {kSystemBeidou, number - 200};
        if (number >= 301 && number <= 336)
            return {kSystemGalileo, number - 300};
        if (number >= 401 && number <= 463)
            return {kSystemBeidou, number - 400};
        return {kSystemUnknown, number};
    }
    if (system == kSystemGlonass && number >= 1 && number <= 32)
        return {kSystemGlonass, number + 64};
    if (system == kSystemGalileo && number >= 301 && number <= 336)
        return {kSystemGalileo, number - 300};
    if (system == kSystemBeidou && number >= 201 && number <= 263)
        return {kSystemBeidou, number - 200};
    if (system == kSystemBeidou && number >= 401 && number <= 463)
        return {kSystemBeidou, number - 400};
    return {system, number};
}

// The talker of "$ttXXX" ("GP", "GN", ...).
CString TalkerOf(const CString& kind) { return kind.GetLength() == 6 ? kind.Mid(1, 2) : CString(); }

// Fields of a sentence without its checksum field.
int DataFields(const CString& sentence)
{
    const int count = G2Base::CountFields(sentence);
    return sentence.Find(L'*') >= 0 ? count - 1 : count;
}

}  // namespace

// ---------------------------------------------------------------------------
// Frame checks.

unsigned char G2Base::ByteSum(const unsigned char* bytes, int start, int count)
{
    unsigned char sum = 0;
    for (int i = 0; bytes && i < count; ++i)
        sum = static_cast<unsigned char>(sum + bytes[start + i]);
    return sum;
}

std::uint32_t G2Base::Crc32(const unsigned char* bytes, int count)
{
    std::uint32_t crc = 0;
    for (int i = 0; bytes && i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

int G2Base::VerifyChecksum(const char* frame, int length)
{
    if (!frame || length <= 0)
        return 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(frame);
    // STX/ETX packet: an 8-bit sum of the bytes between STX and the sum.
    if (length >= 2 && bytes[0] == 0x02 && bytes[length - 1] == 0x03) {
        if (ByteSum(bytes, 1, length - 3) != bytes[length - 2])
            return 0;
    }
    const int n = static_cast<int>(strnlen(frame, static_cast<size_t>(length)));
    std::uint32_t expected = 0;
    if (n > 9 && frame[0] == '$' && frame[n - 3] == '*') {
        if (!ReadHex(frame + n - 2, 2, expected))
            return 0;
        unsigned char x = 0;
        for (int i = 1; i <= n - 4; ++i)
            x ^= bytes[i];
        return x == expected ? 1 : 0;
    }
    if (n > 9 && frame[5] == ',' && frame[n - 3] == '@') {
        if (!ReadHex(frame + n - 2, 2, expected))
            return 0;
        unsigned char cs = 0;
        for (int i = 0; i <= n - 3; ++i)
            cs = static_cast<unsigned char>(RotateLeft2(cs) ^ bytes[i]);
        cs = RotateLeft2(cs);
        return cs == expected ? 1 : 0;
    }
    if (n >= 31 && frame[0] == '#' && frame[n - 9] == '*') {
        if (!ReadHex(frame + n - 8, 8, expected))
            return 0;
        return Crc32(bytes + 1, n - 10) == expected ? 1 : 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Fields.

int G2Base::CountFields(const CString& sentence)
{
    return WalkFields(sentence, [](int, int, int) { return true; });
}

int G2Base::GetField(const CString& sentence, int n, CString& out)
{
    if (n < 1)
        return 0;
    int start = -1, end = -1;
    WalkFields(sentence, [&](int index, int first, int last) {
        if (index != n)
            return true;
        start = first;
        end = last;
        return false;
    });
    if (start < 0 || end <= start)
        return 0;
    const wchar_t* s = sentence;
    if (end - start >= 2 && s[start] == L'{' && s[end - 1] == L'}') {
        ++start;
        --end;
    }
    out = sentence.Mid(start, end - start);
    return 1;
}

int G2Base::GetFieldText(const CString& sentence, int n, char* out, int size)
{
    CString field;
    if (!out || size <= 0 || !GetField(sentence, n, field))
        return 0;
    CSurveyUtility::ToAnsi(field, out, size);
    out[size - 1] = 0;
    return 1;
}

int G2Base::GetFieldDouble(const CString& sentence, int n, double& out)
{
    CString field;
    if (!GetField(sentence, n, field))
        return 0;
    wchar_t* end = nullptr;
    const double value = std::wcstod(field, &end);
    out = end == static_cast<const wchar_t*>(field) ? 0.0 : value;
    return 1;
}

int G2Base::GetFieldInt(const CString& sentence, int n, int& out)
{
    CString field;
    if (!GetField(sentence, n, field))
        return 0;
    const long long value = std::wcstoll(field, nullptr, 10);
    out = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    return 1;
}

int G2Base::GetFieldULong(const CString& sentence, int n, std::uint32_t& out)
{
    CString field;
    if (!GetField(sentence, n, field))
        return 0;
    const unsigned long long value = std::wcstoull(field, nullptr, 10);
    out = static_cast<std::uint32_t>(std::min<unsigned long long>(value, UINT32_MAX));
    return 1;
}

// ---------------------------------------------------------------------------
// Bytes.

std::uint16_t G2Base::GetUInt16(const unsigned char* b, int p, int bigEndian)
{
    return bigEndian == 1 ? static_cast<std::uint16_t>((b[p] << 8) | b[p + 1])
                          : static_cast<std::uint16_t>(b[p] | (b[p + 1] << 8));
}

void G2Base::PutUInt16(unsigned char* b, int p, unsigned value, int bigEndian)
{
    const auto hi = static_cast<unsigned char>(value >> 8), lo = static_cast<unsigned char>(value);
    b[p] = bigEndian == 1 ? hi : lo;
    b[p + 1] = bigEndian == 1 ? lo : hi;
}

std::uint32_t G2Base::GetUInt32(const unsigned char* b, int p, int bigEndian)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(b[p + i]) << (bigEndian == 1 ? 8 * (3 - i) : 8 * i);
    return v;
}

std::uint64_t G2Base::GetUInt64(const unsigned char* b, int p, int bigEndian)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(b[p + i]) << (bigEndian == 1 ? 8 * (7 - i) : 8 * i);
    return v;
}

void G2Base::PutUInt64(unsigned char* b, int p, std::uint32_t low, std::uint32_t high, int bigEndian)
{
    const std::uint64_t v = (static_cast<std::uint64_t>(high) << 32) | low;
    for (int i = 0; i < 8; ++i)
        b[p + i] = static_cast<unsigned char>(v >> (bigEndian == 1 ? 8 * (7 - i) : 8 * i));
}

double G2Base::GetFloat64(const unsigned char* b, int p, int bigEndian)
{
    unsigned char bytes[8];
    std::memcpy(bytes, b + p, 8);
    if (bigEndian == 1)
        std::reverse(bytes, bytes + 8);
    double value = 0.0;
    std::memcpy(&value, bytes, 8);
    return value;
}

void G2Base::GetBytes(unsigned char* destination, int count, const unsigned char* source, int position, int reverse,
                      int terminate)
{
    for (int i = 0; i < count; ++i)
        destination[i] = source[position + (reverse == 1 ? count - 1 - i : i)];
    if (terminate == 1)
        destination[std::max(count, 0)] = 0;
}

void G2Base::PutBytes(const unsigned char* source, int count, unsigned char* destination, int position, int reverse)
{
    for (int i = 0; i < count; ++i)
        destination[position + i] = source[reverse == 1 ? count - 1 - i : i];
}

int G2Base::ExtractBytes(const unsigned char* source, unsigned char* destination, int size, int position, int count)
{
    if (count < 0 || count >= size)
        return 0;
    std::memset(destination, 0, static_cast<size_t>(size));
    std::memcpy(destination, source + position, static_cast<size_t>(count));
    return 1;
}

// ---------------------------------------------------------------------------
// Text and time.

void G2Base::Base64Encode(const char* input, std::string& out)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.clear();
    if (!input)
        return;
    const auto* in = reinterpret_cast<const unsigned char*>(input);
    const size_t n = std::strlen(input);
    for (size_t i = 0; i < n; i += 3) {
        const unsigned a = in[i];
        const unsigned b = i + 1 < n ? in[i + 1] : 0;
        const unsigned c = i + 2 < n ? in[i + 2] : 0;
        out += kAlphabet[a >> 2];
        out += kAlphabet[((a & 3) << 4) | (b >> 4)];
        out += i + 1 < n ? kAlphabet[((b & 15) << 2) | (c >> 6)] : '=';
        out += i + 2 < n ? kAlphabet[c & 63] : '=';
    }
}

int G2Base::RateToMilliseconds(int rateCode)
{
    switch (rateCode) {
    case 1:
        return 50;
    case 2:
        return 100;
    case 4:
        return 200;
    case 8:
        return 500;
    case 16:
        return 1000;
    case 32:
        return 2000;
    case 64:
        return 5000;
    case 128:
        return 10000;
    case 256:
        return 15000;
    case 512:
        return 30000;
    case 1024:
        return 60000;
    default:
        return 0;
    }
}

double G2Base::GpsWeekToDateTime(int week, double secondsOfWeek)
{
    return G2DataStatistics::kGpsEpoch + week * 7.0 + secondsOfWeek / 86400.0;
}

void G2Base::DateTimeToGpsTime(double date, int& week, int& secondOfWeek)
{
    const double seconds = (date - G2DataStatistics::kGpsEpoch) * 86400.0;
    const double w = std::floor(seconds * (1.0 / 604800.0));
    week = static_cast<int>(std::clamp(w, -1e9, 1e9));
    secondOfWeek = static_cast<int>(std::clamp(seconds - w * 604800.0, -1e9, 1e9));
}

int G2Base::GetGpsWeek(double date)
{
    int week = 0, second = 0;
    DateTimeToGpsTime(date, week, second);
    return week;
}

int G2Base::GetGpsSecondOfWeek(double date)
{
    int week = 0, second = 0;
    DateTimeToGpsTime(date, week, second);
    return second;
}

double G2Base::ParseNmeaAngle(const CString& text, const CString& hemisphere)
{
    CString t = text;
    t.Trim();
    const int dot = t.Find(L'.');
    // Whole minutes are two digits in front of the '.'.
    if (dot < 2 || !std::iswdigit(t[dot - 1]) || !std::iswdigit(t[dot - 2]))
        return 0.0;
    const long long degrees = std::wcstoll(t.Left(dot - 2), nullptr, 10);
    double minutes = (t[dot - 2] - L'0') * 10 + (t[dot - 1] - L'0');
    double scale = 0.1;
    for (int i = dot + 1; i < t.GetLength() && std::iswdigit(t[i]) && scale > 1e-15; ++i, scale *= 0.1)
        minutes += (t[i] - L'0') * scale;
    double angle = static_cast<double>(std::clamp<long long>(degrees, -1000000, 1000000)) + minutes * (1.0 / 60.0);
    if (hemisphere == L"S" || hemisphere == L"W")
        angle = -angle;
    return angle;
}

void G2Base::HelmertTransform(double t0, double tx, double ty, double tz, double txRate, double tyRate,
                              double tzRate, double rx, double ry, double rz, double rxRate, double ryRate,
                              double rzRate, double ds, double dsRate, int reverse, double t, double& x, double& y,
                              double& z)
{
    const double dt = t - t0;
    const double sign = reverse == 1 ? -1.0 : 1.0;
    auto at = [&](double p, double rate) { return (rate * dt + p) * sign; };
    tx = at(tx, txRate);
    ty = at(ty, tyRate);
    tz = at(tz, tzRate);
    rx = at(rx, rxRate);
    ry = at(ry, ryRate);
    rz = at(rz, rzRate);
    ds = at(ds, dsRate);
    const double k = 1.0 + ds;
    const double X = tx + k * (x + rz * y - ry * z);
    const double Y = ty + k * (y - rz * x + rx * z);
    const double Z = tz + k * (z + ry * x - rx * y);
    x = X;
    y = Y;
    z = Z;
}

// ---------------------------------------------------------------------------
// GSA and GSV.

int G2Base::ParseGsaGsv(const CString& sentence, int defaultResult)
{
    CString kind;
    if (!GetField(sentence, 1, kind) || kind.GetLength() != 6 || kind[0] != L'$')
        return defaultResult;
    const CString talker = TalkerOf(kind);
    const CString type = kind.Mid(3);
    if (talker == L"GP" || talker == L"GL" || talker == L"GN" || talker == L"GA" || talker == L"GB" ||
        talker == L"BD" || talker == L"GQ" || talker == L"GI") {
        if (type == L"GSA")
            return ParseGsa(sentence, talker);
        if (type == L"GSV")
            return ParseGsv(sentence, talker, defaultResult);
    }
    return defaultResult;
}

int G2Base::ParseGsa(const CString& sentence, const CString& talker)
{
    std::lock_guard<std::recursive_mutex> work(m_workMutex);
    // NMEA 4.10 ends the sentence with its system's id.
    int systemId = 0;
    if (DataFields(sentence) >= 19)
        GetFieldInt(sentence, 19, systemId);
    std::vector<std::pair<int, int>> keys;
    for (int f = 4; f <= 15; ++f) {
        int number = 0;
        if (GetFieldInt(sentence, f, number)) {
            const SatelliteKey k = KeyOf(talker, systemId, number);
            keys.emplace_back(k.system, k.id);
        }
    }
    // A receiver with one system per sentence sends them one after another:
    // together they are the epoch's. A satellite named again belongs to the
    // next epoch, as does a sentence after the satellites in view.
    const bool again = std::any_of(keys.begin(), keys.end(), [this](const std::pair<int, int>& k) {
        return std::find(m_usedSatellites.begin(), m_usedSatellites.end(), k) != m_usedSatellites.end();
    });
    m_gsaSeen.store(true);
    if (again)
        CloseUsedSatellites();
    if (m_usedClosed)
        m_usedSatellites.clear();
    m_usedClosed = false;
    for (const auto& k : keys)
        if (m_usedSatellites.size() < kMaxUsedSatellites)
            m_usedSatellites.push_back(k);
    G2DataSatelliteList& s = m_work.satellites;
    GetFieldDouble(sentence, 16, s.pdop);
    GetFieldDouble(sentence, 17, s.hdop);
    GetFieldDouble(sentence, 18, s.vdop);
    m_parseStatus = 0;
    PublishData(0);
    return 1;
}

int G2Base::ParseGsv(const CString& sentence, const CString& talker, int defaultResult)
{
    int inView = 0, total = 0, number = 0;
    if (CountFields(sentence) <= 3 || !GetFieldInt(sentence, 4, inView) || !GetFieldInt(sentence, 2, total) ||
        !GetFieldInt(sentence, 3, number))
        return defaultResult;
    std::lock_guard<std::recursive_mutex> work(m_workMutex);
    // NMEA 4.10 ends the sentence with the signal's id: each signal of a
    // system is a group of its own.
    const int fields = DataFields(sentence);
    int signal = 0;
    if (fields > 4 && (fields - 4) % 4 == 1)
        GetFieldInt(sentence, fields, signal);
    const CString group = talker + CString(std::to_wstring(signal).c_str());
    if (number == 1) {
        // The groups of one epoch (a system, a signal) fill one list; a group
        // seen again, or the first after the used satellites, begins the
        // next epoch's.
        const bool closing = !m_usedClosed;
        CloseUsedSatellites();
        const bool again = std::find(m_gsvGroups.begin(), m_gsvGroups.end(), group) != m_gsvGroups.end();
        if (closing || again || m_gsvGroups.empty()) {
            m_satelliteList.RemoveAll();
            m_gsvGroups.clear();
        }
        if (m_gsvGroups.size() < kMaxGsvGroups)
            m_gsvGroups.push_back(group);
    }
    for (int block = 0; block < 4; ++block) {
        const int f = 5 + 4 * block;
        if (f + 2 > fields)
            break;
        G2DataSatellite sat;
        int id = 0;
        if (!GetFieldInt(sentence, f, id))
            continue;
        // A satellite tracked before its place is known comes without
        // elevation or azimuth: listed, but nowhere in the sky.
        if (!GetFieldInt(sentence, f + 1, sat.elevation) || !GetFieldInt(sentence, f + 2, sat.azimuth)) {
            sat.elevation = sat.azimuth = 0;
            sat.positionKnown = 0;
        }
        const SatelliteKey key = KeyOf(talker, 0, id);
        sat.system = key.system;
        sat.id = key.id;
        GetFieldDouble(sentence, f + 3, sat.snr[0]);
        // A satellite of a second signal group is the one already listed.
        G2DataSatellite* listed = nullptr;
        for (G2DataSatellite& e : m_satelliteList.entries)
            if (e.system == sat.system && e.id == sat.id)
                listed = &e;
        if (!listed)
            m_satelliteList.AddSatellite(sat);
        else if (listed->snr[0] == 0.0)
            listed->snr[0] = sat.snr[0];
    }
    if (number != total)
        return defaultResult;
    // Each used satellite in its own system only: the same number means
    // another satellite in another system.
    for (G2DataSatellite& e : m_satelliteList.entries)
        e.used = std::find(m_usedSatellites.begin(), m_usedSatellites.end(), std::make_pair(e.system, e.id)) !=
                         m_usedSatellites.end()
                     ? 1
                     : 0;
    m_work.satellites.Assign(m_satelliteList, 1);
    m_parseStatus = 0;
    PublishData(0);
    return 1;
}

void G2Base::CloseUsedSatellites()
{
    std::lock_guard<std::recursive_mutex> work(m_workMutex);
    if (m_usedClosed)
        return;
    m_usedClosed = true;
    // Published with the epoch's next data, never part of a set on its own.
    m_work.satellites.satellitesUsed = static_cast<int>(m_usedSatellites.size());
}

// ---------------------------------------------------------------------------
// DataGSA and DataGSV.

DataGSA::DataGSA(CLinkEnvironment* clock) : m_clock(clock) { m_time = Now(); }

ULONGLONG DataGSA::Now() const { return m_clock ? m_clock->Now() : ::GetTickCount64(); }

void DataGSA::Reset()
{
    m_count = 0;
    m_time = Now();
}

void DataGSA::Add(int number)
{
    if (m_count >= kMaxNumbers)
        return;
    m_numbers[m_count++] = number;
    m_time = Now();
}

int DataGSA::GetAt(int index) const
{
    if (index < 0 || index >= kMaxNumbers || Now() - m_time >= kFreshMs)
        return 0;
    return m_numbers[index];
}

void DataGSA::MarkUsed(G2DataSatelliteList& list, int constellation) const
{
    for (int i = 0; i < m_count; ++i)
        list.SetUsed(m_numbers[i], 1, constellation);
}

namespace {

constexpr std::array<int, 5> kGsvCodes = {2, 4, 8, 16, 32};

int GsvIndex(int code)
{
    for (size_t i = 0; i < kGsvCodes.size(); ++i)
        if (kGsvCodes[i] == code)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

ULONGLONG DataGSV::Now() const { return m_clock ? m_clock->Now() : ::GetTickCount64(); }

void DataGSV::Mark(int constellation)
{
    ULONGLONG now = Now();
    if (now <= m_lastMark)
        now = m_lastMark + 1;
    const int i = GsvIndex(constellation);
    if (i >= 0)
        m_current[i] = now;
    m_lastMark = now;
}

void DataGSV::NextCycle() { std::copy(std::begin(m_current), std::end(m_current), std::begin(m_previous)); }

bool DataGSV::IsLatest(int constellation) const
{
    if (std::all_of(std::begin(m_previous), std::end(m_previous), [](ULONGLONG t) { return t == 0; }))
        return constellation == 2;
    const ULONGLONG now = Now();
    int best = 0;
    for (int i = 1; i < 5; ++i)
        if (now - m_previous[i] < now - m_previous[best])
            best = i;
    return kGsvCodes[static_cast<size_t>(best)] == constellation;
}

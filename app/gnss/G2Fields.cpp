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

// The used satellites of the last GSA sentence, shared by every driver.
struct UsedList {
    std::mutex mutex;
    int numbers[12] = {};
    int count = 0;
};

UsedList& Used()
{
    static UsedList list;
    return list;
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
    if (!GetField(sentence, 1, kind))
        return defaultResult;
    std::lock_guard<std::recursive_mutex> work(m_workMutex);
    UsedList& used = Used();
    if (kind == L"$GPGSA" || kind == L"$GLGSA" || kind == L"$GNGSA") {
        int count = 0;
        {
            std::lock_guard<std::mutex> lock(used.mutex);
            used.count = 0;
            for (int f = 4; f <= 15; ++f) {
                int number = 0;
                if (!GetFieldInt(sentence, f, number))
                    continue;
                if (number >= 33 && number <= 64)
                    number += 87;
                used.numbers[used.count++] = number;
            }
            count = used.count;
        }
        G2DataSatelliteList& s = m_work.satellites;
        GetFieldDouble(sentence, 16, s.pdop);
        GetFieldDouble(sentence, 17, s.hdop);
        GetFieldDouble(sentence, 18, s.vdop);
        s.satellitesUsed = count;
        m_parseStatus = 0;
        PublishData(0);
        return 1;
    }
    if (kind != L"$GPGSV" && kind != L"$GLGSV" && kind != L"$GNGSV")
        return defaultResult;
    int inView = 0, total = 0, number = 0;
    if (CountFields(sentence) <= 3 || !GetFieldInt(sentence, 4, inView) || !GetFieldInt(sentence, 2, total) ||
        !GetFieldInt(sentence, 3, number))
        return defaultResult;
    if (number == 1)
        m_satelliteList.RemoveAll();
    for (int block = 0; block < 4; ++block) {
        const int f = 5 + 4 * block;
        G2DataSatellite sat;
        if (!GetFieldInt(sentence, f, sat.id) || !GetFieldInt(sentence, f + 1, sat.elevation) ||
            !GetFieldInt(sentence, f + 2, sat.azimuth))
            continue;
        if (sat.id >= 1 && sat.id <= 32) {
            sat.system = 2;
        } else if (sat.id >= 65 && sat.id <= 96) {
            sat.system = 4;
        } else if (sat.id >= 33 && sat.id <= 64) {
            sat.system = 32;
            sat.id += 87;
        } else {
            sat.system = 1;
        }
        GetFieldDouble(sentence, f + 3, sat.snr[0]);
        m_satelliteList.AddSatellite(sat);
    }
    if (number != total)
        return defaultResult;
    {
        std::lock_guard<std::mutex> lock(used.mutex);
        for (int i = 0; i < used.count; ++i)
            m_satelliteList.SetUsed(used.numbers[i], 1, 1);
    }
    m_work.satellites.Assign(m_satelliteList, 1);
    m_parseStatus = 0;
    PublishData(0);
    return 1;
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

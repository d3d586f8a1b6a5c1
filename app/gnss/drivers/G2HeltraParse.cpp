// The Heltra reply parser: the frame dispatch, the completion rules, the
// binary messages and the text replies, including the file-system replies.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/gnss/drivers/G2Heltra.h"
#include "app/totalstation/LinkEnvironment.h"

namespace {

constexpr double kDay1999 = 36161.0;  // 1999-01-01 as a framework date

// Low byte first: bytes 34 12 (hex) give 0x1234. None of these readers checks a length, so the
// caller must have done so.
unsigned U16(const unsigned char* b, int i) { return b[i] | (b[i + 1] << 8); }
std::uint32_t U32(const unsigned char* b, int i)
{
    return static_cast<std::uint32_t>(b[i]) | (static_cast<std::uint32_t>(b[i + 1]) << 8) |
           (static_cast<std::uint32_t>(b[i + 2]) << 16) | (static_cast<std::uint32_t>(b[i + 3]) << 24);
}
std::int32_t S32(const unsigned char* b, int i) { return static_cast<std::int32_t>(U32(b, i)); }
std::int32_t S24(const unsigned char* b, int i)
{
    std::int32_t v = static_cast<std::int32_t>(b[i] | (b[i + 1] << 8) | (b[i + 2] << 16));
    // Extends the sign of a 24-bit value by hand: FF FF FF reads as 16777215, has bit 23 set, and
    // becomes -1.
    return (v & 0x800000) ? v - 0x1000000 : v;
}
float F32(const unsigned char* b, int i)
{
    float f;
    // Copying the bytes avoids reading a float through a misaligned pointer, since fields start at
    // odd offsets in a frame. The host must use the frame's byte order, low byte first.
    std::memcpy(&f, b + i, 4);
    return f;
}
double F64(const unsigned char* b, int i)
{
    double d;
    std::memcpy(&d, b + i, 8);
    return d;
}

CString Trimmed(CString s)
{
    s.Trim();
    return s;
}

CString Field(const CString& r, int n)
{
    CString f;
    G2Heltra::GetReplyField(r, n, f);
    return f;
}
// A field that is there and holds something: "[NAME]" alone has an empty
// second field after its bracket, which is no answer.
bool HasField(const CString& r, int n)
{
    CString f;
    if (G2Heltra::GetReplyField(r, n, f) != 1)
        return false;
    f.Trim();
    return !f.IsEmpty();
}
// A field that is there with something in it besides blanks, trimmed.
bool TrimmedField(const CString& r, int n, CString& f)
{
    if (!G2Heltra::GetReplyField(r, n, f))
        return false;
    f.Trim();
    return !f.IsEmpty();
}
// A field that is a number from its first character to its last.
bool NumberField(const CString& r, int n, double& out)
{
    CString f;
    if (!TrimmedField(r, n, f))
        return false;
    wchar_t* end = nullptr;
    const double v = std::wcstod(f.GetString(), &end);
    // Text such as "12x", "inf" or "nan" is refused. The output is written only on success, so
    // callers can keep a previous or default value by ignoring the result.
    if (end == f.GetString() || *end != 0 || !std::isfinite(v))
        return false;
    out = v;
    return true;
}
bool IntField(const CString& r, int n, int& out)
{
    CString f;
    if (!TrimmedField(r, n, f))
        return false;
    wchar_t* end = nullptr;
    const long v = std::wcstol(f.GetString(), &end, 10);
    // The whole field must be an integer: "12.5" stops at the point and is refused, leaving the
    // output untouched.
    if (end == f.GetString() || *end != 0)
        return false;
    out = static_cast<int>(v);
    return true;
}
std::string Narrow(const CString& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out.push_back(static_cast<char>(s[i] < 256 ? s[i] : '?'));
    return out;
}
CString NoQuotes(CString s)
{
    s.Remove(L'"');
    return s;
}
bool StartsWith(const CString& s, const wchar_t* prefix)
{
    const int n = static_cast<int>(std::wcslen(prefix));
    return s.GetLength() >= n && s.Left(n) == prefix;
}
// Framework date (days from 30 December 1899) of a calendar time.
double FrameworkDate(std::time_t t) { return std::floor(static_cast<double>(t) / 86400.0) + 25569.0; }

const wchar_t* RtkFormatText(int sub)
{
    static const wchar_t* const kTexts[] = {L"Proprietary 5B",     L"Proprietary 5E",    L"RTCM18/19",
                                            L"RTCM20/21",          L"CMR",               L"CMR+",
                                            L"RTCM3 L1-Compact",   L"RTCM3 L1-Full",     L"RTCM3 Dual-Compact",
                                            L"RTCM3 Dual-Full",    L"RTCM3.1"};
    // The bounds must follow the table, which has eleven entries for codes 0 to 10.
    return sub >= 0 && sub <= 10 ? kTexts[sub] : L"Unknown";
}

const wchar_t* NavFailureText(int code)
{
    static const wchar_t* const kTexts[] = {L"Not 3D",
                                            L"Too few measurements for navigation initialization",
                                            L"Initialization failed",
                                            L"Nav initialization completing",
                                            L"Too few measurements for navigation",
                                            L"Navigation PDOP too high",
                                            L"No velocity solution",
                                            L"Navigation update too large",
                                            L"Export height/velocity limits exceeded",
                                            L"Available nav modes disabled or not authorized"};
    // Failure codes start at 1, so code 1 reads entry 0; code 0 and codes above 10 get the
    // fallback text.
    return code >= 1 && code <= 10 ? kTexts[code - 1] : L"Unknown Nav Failure";
}

}  // namespace

// ---------------------------------------------------------------------------
// Dispatch.

int G2Heltra::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    // The bytes are viewed as unsigned so that values above 127 do not turn negative in the
    // comparisons and widenings below.
    const auto* f = reinterpret_cast<const unsigned char*>(frame);
    // The pending command's fields 1 to 5.
    CString command[6];
    {
        const std::string pending = PendingCommand();
        CString c;
        // Line ends are dropped so that the last field of the command compares equal to plain
        // words such as START or ONCE.
        for (char ch : pending)
            if (ch != '\r' && ch != '\n')
                c += static_cast<wchar_t>(static_cast<unsigned char>(ch));
        c.Trim();
        command[0] = c;
        for (int i = 1; i <= 5; ++i)
            GetReplyField(c, i, command[i]);
    }
    CString name;
    int k = 0;
    if (f[0] == '[') {
        const void* found = std::memchr(f, ']', static_cast<size_t>(length));
        if (found) {
            // From here k is the length of the bracketed name including both brackets, and so the
            // offset of whatever follows it.
            k = static_cast<int>(static_cast<const unsigned char*>(found) - f) + 1;
            // A name must be at most 49 characters of printable ASCII. Otherwise a stray bracket
            // among binary bytes would pass for a name; k returns to 0 and the frame is handled as
            // unnamed text.
            bool printable = k <= 49;
            for (int i = 0; printable && i < k; ++i)
                printable = f[i] >= 32 && f[i] <= 126;
            if (printable)
                for (int i = 0; i < k; ++i)
                    name += static_cast<wchar_t>(f[i]);
            else
                k = 0;
        }
        name.Trim();
    }
    // The parsers below write the shared work record, so the lock is held until the whole frame
    // has been handled.
    auto lock = WorkLock();
    // A 'B' just before the closing bracket marks a binary message: for "[PVT1B]" k is 7 and f[5]
    // is 'B'. Other frames are widened character by character and go to the text parser.
    if (length >= 11 && k >= 2 && f[k - 2] == 'B')
        return ParseBinary(f, length, name, k, command, status);
    CString text;
    for (int i = 0; i < length; ++i)
        text += static_cast<wchar_t>(f[i]);
    text.Trim();
    return ParseText(text, name, command, status);
}

// Checks the envelope, then hands the body to its decoder. After the name come n counted bytes
// (length, week, time of week, time status, body), then '*' and four hex digits. For "[PVT1B]"
// with n = 59 the frame is 7 + 59 + 5 = 71 bytes, '*' sits at 66 and the body has 50 bytes.
int G2Heltra::ParseBinary(const unsigned char* f, int length, const CString& name, int k, const CString* command,
                          int& status)
{
    if (length - k < 2 || length - k < 9) {
        status = 1;
        return 0;
    }
    const int n = static_cast<int>(U16(f, k));
    // The count includes its own two bytes and the rest of the nine-byte header, so less than 9 is
    // impossible. Requiring the exact total length lets the code below read up to the checksum
    // without further checks.
    if (n < 9 || length != k + n + 5 || f[k + n] != '*') {
        status = 1;
        return 0;
    }
    char hex[5] = {};
    std::memcpy(hex, f + k + n + 1, 4);
    char* end = nullptr;
    const unsigned long sent = std::strtoul(hex, &end, 16);
    // All four characters must be hex digits, which the end pointer proves. The checksum covers
    // the counted bytes only, not the bracketed name before them.
    if (end != hex + 4 || sent != Crc16(f + k, n)) {
        status = 1;
        return 0;
    }
    const unsigned week = U16(f, k + 2);
    const std::uint32_t tow = U32(f, k + 4);
    const int timeStatus = f[k + 8];
    const unsigned char* body = f + k + 9;
    const int bodySize = n - 9;
    // The same message can arrive as periodic output or as the answer to a request. It is decoded
    // in both cases; this value only decides whether it also ends the pending command.
    const int once = IsOnceReply(name, command[1], command[2], command[3]);
    int ok = 0;
    if (name == L"[PVT1B]") {
        ok = ParsePvt(body, bodySize, week, tow, timeStatus);
        if (ok)
            PublishData(1);
    } else if (name == L"[CHNLSTATUS1B]") {
        ok = ParseChannels(body, bodySize);
        if (ok)
            PublishData(0);
    } else if (name == L"[RTKSTATUS1B]") {
        // This decoder needs the address of the '*' because its baseline fields are located from
        // the end of the body.
        ok = ParseRtkStatus(body, bodySize, f + k + n);
    } else if (name == L"[ZLLICENSEB]") {
        ok = ParseLicense(body, bodySize);
        if (ok)
            PublishData(0);
    } else if (name == L"[ZLSATLIST1B]") {
        ok = ParseSatList(body, bodySize);
        if (ok)
            PublishData(0);
    } else if (name == L"[ZLSTATUS1B]") {
        ok = ParseZlStatus(body, bodySize);
    } else if (name == L"[ECHODGPSB]") {
        // Echoed corrections only update the correction record. They leave status alone and never
        // end a command.
        ParseEcho(body, bodySize);
        return 0;
    } else {
        return 0;
    }
    if (!ok) {
        // A body shorter than the fields it must carry.
        status = 1;
        return 0;
    }
    status = 0;
    return once;
}

// Returns 1 when the reply ends the pending command and 0 when more must come; status carries 0
// for good and 1 for bad. The order matters: acknowledgements and refusals first, then replies
// accepted at any time, then directory lines, and last the replies that must match the command.
int G2Heltra::ParseText(const CString& r, const CString& name, const CString* command, int& status)
{
    const CString& c1 = command[1];
    if (name == L"[PING]" && c1 == L"[PING]") {
        status = 0;
        return 1;
    }
    if (name == L"[OK]") {
        status = 0;
        CString f2;
        if (!GetReplyField(r, 2, f2))
            return 1;
        f2.Trim();
        const CString& c2 = command[2];
        // An OK to a one-time output request is not the end, because the requested message itself
        // is still to come. Outputs aimed at a file (field 5 starting with FH) are excluded:
        // "[OUTPUT]EPHEM1B,ONCE,,FH1" is finished by its OK.
        if (c1 == L"[OUTPUT]" && !StartsWith(command[5], L"FH") && f2 == L"OUTPUT" && !c2.IsEmpty())
            return command[3] != L"ONCE" ? 1 : 0;
        // Starting a log is finished by the later [LOGFILE] line that reports the state, not by
        // the OK.
        if (f2 == L"LOGFILE" && c1 == L"[LOGFILE]" && (c2 == L"A:" || c2 == L"B:") && command[3] == L"START")
            return 0;
        // Formatting goes on after the OK; ParseFormat ends the command when the receiver reports
        // that it is done.
        if (f2 == L"FSFORMAT" && c1 == L"[FSFORMAT]" && (c2 == L"A:" || c2 == L"B:"))
            return 0;
        return 1;
    }
    if (name == L"[??]" || StartsWith(r, L"??")) {
        status = 1;
        return 1;
    }
    int complete = 0;
    // The return value says that the reply was recognised, while complete says whether it ends the
    // command. A recognised but too short reply therefore stops here with complete still 0.
    if (ParseAnyTimeReply(r, name, command, status, complete))
        return complete;
    if ((name == L"[FSDIR]" || name == L"[PIOFSDIR]") && c1 == L"[FSDIR]") {
        CString line = r;
        // These lines never match the listing pattern: kept as the receiver's
        // second directory form that the listing does not read.
        if (name == L"[PIOFSDIR]")
            line = line.Mid(10);
        return ParseDirLine(line, status);
    }
    // From here on only a reply carrying the pending command's own name counts; anything else is
    // ignored and the wait goes on.
    if (name.IsEmpty() || name != c1)
        return 0;
    return ParseAnswer(r, name, command, status);
}

// ---------------------------------------------------------------------------
// Binary messages.

int G2Heltra::ParsePvt(const unsigned char* b, int n, unsigned week, std::uint32_t tow, int timeStatus)
{
    // Bytes 0 to 49 are fixed, and byte 49 says which satellite masks follow, eight bytes each.
    // Flags 00011 mean two masks and at least 66 bytes. Both checks come before the record is
    // touched, so a short message changes nothing.
    if (n < 50)
        return 0;
    const int flags = b[49];
    int masks = 0;
    for (int bit = 0; bit < 5; ++bit)
        masks += (flags >> bit) & 1;
    if (n < 50 + 8 * masks)
        return 0;
    G2Data& w = Work();
    // The time is replaced only when the low four bits of the time status reach 3; below that the
    // previous time stays. Milliseconds are rounded to whole seconds: 345600499 gives 345600 and
    // 345600500 gives 345601.
    if ((timeStatus & 15) >= 3)
        w.position.time = GpsWeekToDateTime(static_cast<int>(week), std::floor(tow * 0.001 + 0.5));
    m_gpsWeek = std::to_string(week);

    // Angles count in 1/2048 of an arc second, so a raw 2048 is 1/3600 degree. The two halves of
    // byte 9 add sixteenths of a unit, the high half to latitude and the low half to longitude.
    const double unit = std::ldexp(1.0, -11) / 3600.0;
    G2DataPosGeod& p = w.position.position;
    p.latitude = (S32(b, 1) + (b[9] >> 4) / 16.0) * unit;
    p.longitude = (S32(b, 5) + (b[9] & 15) / 16.0) * unit;
    p.height = S32(b, 10) * 0.001;
    // Deviations and velocities count in 1/1024, so a raw 1024 is 1.0.
    const double dev = std::ldexp(1.0, -10);
    p.sdNorth = U16(b, 17) * dev;
    p.sdEast = U16(b, 19) * dev;
    p.sdHeight = U16(b, 21) * dev;
    G2DataSatelliteList& s = w.satellites;
    // Three bytes of 255 mean that no values are given, and are stored as zeros rather than as
    // 25.5 each.
    if (b[23] == 255 && b[24] == 255 && b[25] == 255) {
        s.hdop = s.vdop = s.pdop = 0.0;
    } else {
        // The horizontal value is built from two components: 12 and 9 are 1.2 and 0.9, giving 1.5.
        // With a vertical byte of 20 (2.0) the position value becomes 2.5.
        s.hdop = std::sqrt(std::pow(0.1 * b[23], 2) + std::pow(0.1 * b[24], 2));
        s.vdop = 0.1 * b[25];
        s.pdop = std::sqrt(s.hdop * s.hdop + s.vdop * s.vdop);
    }
    const double north = S24(b, 26) * dev, east = S24(b, 29) * dev;
    const int kind = b[36] >> 4, sub = b[36] & 15;
    const unsigned age = U16(b, 37);
    // Tenths of a second, so 25 is 2.5. Zero means no age and is stored as -1, which cannot be
    // mistaken for a fresh correction.
    w.correction.age = age == 0 ? -1.0 : age * 0.1;
    s.satellitesReported = b[41];
    const int failure = b[42];

    // Used satellites: GPS, GLONASS, Galileo, code 1, SBAS masks in that order.
    m_usedCount = 0;
    int at = 50;
    for (int bit = 0; bit < 5; ++bit) {
        if (!((flags >> bit) & 1))
            continue;
        const std::uint32_t mask = U32(b, at);
        // Each mask takes eight bytes although only the low 32 bits are read. The step must come
        // before the skip below, or a mask without an offset would shift all later ones.
        at += 8;
        const int offset = bit == 0 ? 1 : bit == 1 ? 38 : bit == 4 ? 120 : 0;
        if (offset == 0)
            continue;
        // Bit i becomes a satellite number by adding the offset: bit 0 is 1 for GPS, 38 for
        // GLONASS and 120 for SBAS. The bound on the count keeps the writes inside the member
        // array, which ParseChannels reads later.
        for (int i = 0; i < 32 && m_usedCount < kMaxUsedIds; ++i)
            if (mask & (1u << i))
                m_usedIds[m_usedCount++] = i + offset;
    }
    s.satellitesUsed = m_usedCount;
    w.position.speed = std::sqrt(north * north + east * east);
    // Turns the mathematical angle, counted from east, into a course counted from north: moving
    // due east gives 90 - 0 = 90 and due north gives 90 - 90 = 0.
    w.position.course = 90.0 - std::atan2(north, east) * 180.0 / M_PI;
    w.position.antennaHeight = AntennaHeight();
    w.position.antennaHeightKind = 1;

    UINT type = 2;
    // Without one of these two bits there is no solution: type stays 2, the failure text is
    // stored, and the source text and receiver code keep their earlier values.
    if (b[0] & 5) {
        w.correction.solutionModeText = L"3D Solution";
        w.correction.sourceText = L"None";
        w.position.receiverSolutionCode = kind;
        bool datum = false;
        switch (kind) {
        case 0:
            type = 8;
            break;
        case 1: {
            type = 64;
            static const wchar_t* const kDgps[] = {L"(DGPS) WAAS",  L"(DGPS) WAAS Test", L"(DGPS) ZephlarGPS",
                                                   L"(DGPS) RTCM1", L"(DGPS) RTCM9",     L"(DGPS) EGNOS",
                                                   L"(DGPS) MSAS",  L"(DGPS) GAGAN",     L"(DGPS)ZephlarGNSS"};
            w.correction.sourceText = sub <= 8 ? kDgps[sub] : L"(DGPS) Unknown";
            // The subcode refines the type and marks the services whose positions need the datum
            // step. Subcode 2 gives 256 with the datum step, 3, 4 and those above 8 give 32, and 8
            // keeps 64 but still needs the step.
            if (sub == 2) {
                type = 256;
                datum = true;
            } else if (sub == 3 || sub == 4 || sub > 8) {
                type = 32;
            } else if (sub == 8) {
                datum = true;
            }
            break;
        }
        case 2:
            type = 4096;
            w.correction.sourceText = L"Zephlar Dual";
            datum = true;
            break;
        case 3:
            type = 2048;
            w.correction.sourceText = RtkFormatText(sub);
            break;
        case 4:
            type = 0x4000;
            w.correction.sourceText = L"Zephlar RTK-Q";
            break;
        case 5:
            type = 0x10000;
            w.correction.sourceText = RtkFormatText(sub);
            break;
        case 6:
            type = 0x20000;
            w.correction.sourceText = RtkFormatText(sub);
            break;
        case 7:
            type = 0x40000;
            w.correction.sourceText = RtkFormatText(sub);
            break;
        default:
            type = 2;
            w.correction.sourceText = L"Unknown";
            break;
        }
        // Works on the coordinates already stored in the record, so it must come after they are
        // decoded and run once per message.
        if (datum)
            ServiceToLocalDatum(p.latitude, p.longitude, p.height);
    } else {
        w.correction.solutionModeText = NavFailureText(failure);
    }
    // Overrides whatever the switch chose: with fewer than four collected satellites the position
    // is reported as type 2, even if the receiver claims a better solution.
    if (m_usedCount < 4)
        type = 2;
    w.position.solutionType = type;
    return 1;
}

// Rebuilds the satellite list from nothing for each message. After a nine-byte head come entries
// of different lengths: four bytes for the satellite, then six for each signal, so the read
// position has to be carried through the loops.
int G2Heltra::ParseChannels(const unsigned char* b, int n)
{
    if (n < 9)
        return 0;
    const int count = b[8] & 0x3F;
    G2DataSatelliteList& list = Work().satellites;
    list.RemoveAll();
    int at = 9;
    for (int e = 0; e < count; ++e) {
        if (at + 4 > n)
            return 0;
        const int id = b[at];
        const int signals = b[at + 1] & 0x1F;
        const unsigned angles = U16(b, at + 2);
        at += 4;
        // The signals of an entry are checked as a block, which is why the inner loop can read
        // them without a check of its own.
        if (at + 6 * signals > n)
            return 0;
        G2DataSatellite sat;
        sat.id = id;
        // The low seven bits are elevation and the upper nine are azimuth: 23085 is 180 * 128 +
        // 45, so azimuth 180 and elevation 45.
        sat.elevation = static_cast<int>(angles & 0x7F);
        sat.azimuth = static_cast<int>(angles >> 7);
        sat.system = id >= 1 && id <= 32 ? 2 : id >= 38 && id <= 61 ? 4 : 0;
        bool tracked = false;
        // The read position advances in the loop header, so every continue below still steps over
        // the six bytes. Signals of an unsupported satellite are skipped this way without losing
        // the next entry.
        for (int i = 0; i < signals; ++i, at += 6) {
            if (sat.system == 0)
                continue;
            const int type = (b[at + 1] >> 2) & 0x1F;
            const int quality = b[at + 2];
            // Two thresholds apply. Quality 40 is enough for the satellite to be listed, but its
            // strength is stored only from 80 up, so a satellite at 50 appears without a strength.
            if (quality >= 40)
                tracked = true;
            if (quality < 80)
                continue;
            int slot = -1;
            switch (type) {
            case 0: case 3: case 11: case 13: case 15: case 17:
                slot = 0;
                break;
            case 1: case 4: case 12: case 14: case 16:
                slot = 1;
                break;
            case 5: case 6:
                slot = 2;
                break;
            case 2: case 7: case 8:
                slot = 3;
                break;
            case 26:
                slot = 4;
                break;
            case 27:
                slot = 5;
                break;
            default:
                break;
            }
            // Strength counts in quarters: 180 is 45.0. Several types share a slot, and if one
            // satellite reports two of them the later signal overwrites the earlier.
            if (slot >= 0)
                sat.snr[slot] = b[at + 3] * 0.25;
        }
        // Azimuth and elevation both zero are treated as a missing direction, and the satellite is
        // left out.
        if (sat.system != 0 && tracked && !(sat.azimuth == 0 && sat.elevation == 0))
            list.AddSatellite(sat);
    }
    // The list was just emptied, so its used marks are gone. They are set again from the numbers
    // kept by the latest position message.
    for (int i = 0; i < m_usedCount; ++i)
        list.SetUsed(m_usedIds[i], 1, 1);
    list.Sort();
    return 1;
}

// Reads the baseline as east, north and up and stores it as a cartesian vector. Without a solution
// the vector is zeroed so that an old baseline does not linger.
int G2Heltra::ParseRtkStatus(const unsigned char* b, int n, const unsigned char* star)
{
    if (n < 15)
        return 0;
    G2DataPosition& pos = Work().position;
    if (b[0] & 5) {
        // The baseline sits at the end of the body, whatever its length.
        if (star - 14 < b)
            return 0;
        const double unit = std::ldexp(1.0, -11);
        const double east = S32(star, -14) * unit;
        const double north = S32(star, -10) * unit;
        const double up = S32(star, -6) * unit;
        // The conversion depends on the latitude and longitude in the work record, which come from
        // the latest position message and not from this one.
        BaselineToCartesian(pos.position.latitude, pos.position.longitude, east, north, up, pos.vector[0],
                            pos.vector[1], pos.vector[2]);
    } else {
        pos.vector[0] = pos.vector[1] = pos.vector[2] = 0.0;
    }
    return 1;
}

// Picks the licence that ends last and copies its details into the record. The message has a
// six-byte head and 16 bytes per licence, and the whole size is checked before any entry is read.
int G2Heltra::ParseLicense(const unsigned char* b, int n)
{
    if (n < 6)
        return 0;
    const int count = b[0];
    if (n < 6 + 16 * count)
        return 0;
    const double today = FrameworkDate(GetInternet().Host().Now());
    int chosen = -1;
    double best = kDay1999;
    double bestEnd = 0.0;
    for (int i = 0; i < count; ++i) {
        const unsigned char* e = b + 6 + 16 * i;
        if (e[1] & 4)
            continue;
        // A run-time licence gives the days left from today; a calendar licence gives an end date
        // counted from 1 January 1999. A calendar value of 365 is 36161 + 365 = 36526, which is 1
        // January 2000.
        const double end = (e[1] & 2) ? today + U16(e, 14) : kDay1999 + U16(e, 8);
        // The comparison is strict, so of two licences ending on the same day the first is kept,
        // and one ending on the base date itself is never chosen.
        if (std::isfinite(end) && end > best) {
            best = end;
            bestEnd = end;
            chosen = i;
        }
    }
    // Having no usable licence is a valid answer: the message counts as read and the earlier
    // licence details stay.
    if (chosen < 0)
        return 1;
    const unsigned char* e = b + 6 + 16 * chosen;
    G2DataLBand& l = Work().lband;
    l.accuracyText = (e[1] & 1) ? L"Precise" : L"Good";
    l.subscriptionKind = (e[1] & 2) ? L"Run-time" : L"Calendar";
    const unsigned coverage = U16(e, 10);
    l.regionText = coverage == 0x4000 ? L"Land Only" : coverage == 0x8000 ? L"Global License" : L"Reserved";
    l.netsText = e[0] == 0 ? L"All Nets" : e[0] == 1 ? L"Net 1" : e[0] == 2 ? L"Net 2" : L"Undefined";
    l.flag = 1;
    l.subscriptionDates[0] = kDay1999 + U16(e, 6);
    l.subscriptionDates[1] = bestEnd;
    return 1;
}

int G2Heltra::ParseSatList(const unsigned char* b, int n)
{
    if (n < 1)
        return 0;
    // The record has twelve slots; further entries are not kept.
    const int count = b[0] < kLBandSlots ? b[0] : kLBandSlots;
    // The size is checked against the limited count, since only those entries are read. Each takes
    // twelve bytes after the leading count byte.
    if (n < 1 + 12 * count)
        return 0;
    G2DataLBand& l = Work().lband;
    l.satelliteCount = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned char* e = b + 1 + 12 * i;
        l.satelliteTables[0][i] = static_cast<int>(U16(e, 0));
        l.satelliteValues[0][i] = static_cast<float>(F64(e, 2));
        l.satelliteValues[1][i] = static_cast<float>(e[10]);
        l.satelliteTables[3][i] = e[11];
        ++l.satelliteCount;
    }
    return 1;
}

int G2Heltra::ParseZlStatus(const unsigned char* b, int n)
{
    if (n < 35)
        return 0;
    G2DataLBand& l = Work().lband;
    std::uint32_t word = U32(b, 0);
    // The word comes in two forms. A value above 0x200000 carries its number in the top ten bits,
    // so 0x00400000 becomes 1; smaller values are used as they are.
    if (word > 0x200000)
        word >>= 22;
    l.values[0] = static_cast<int>(word);
    static const wchar_t* const kBeams[] = {L"Unknown",       L"PAC-E, 97.65W", L"PAC-W, 143.5E",
                                            L"IND-W, 25E",    L"PAC-C, 142W",   L"IND-E, 109E",
                                            L"AOR-E, 15.5W"};
    const int beam = b[4];
    // The table covers beams 1 to 6 only, so 9 is handled apart and every other number falls back
    // to "Unknown".
    l.text = beam >= 1 && beam <= 6 ? kBeams[beam] : beam == 9 ? L"Manual Override" : L"Unknown";
    static const wchar_t* const kStates[] = {L"Wait for Power",    L"Processing Disabled", L"Wait on AGC Settle",
                                             L"Start of Processing", L"Signal Detection",   L"Signal Detect Fail",
                                             L"Frequency Verify",  L"Acq: AFC&Code-PI",    L"AFC + Costas PI",
                                             L"Locked"};
    const int state = b[5];
    l.lockText = state <= 9 ? kStates[state] : L"";
    l.signal = F32(b, 6) / 4.0;
    l.value = b[30];
    l.statusTexts[0] = (b[30] & 1) ? L"Licensed/Enabled" : L"Not Lic./Enabled";
    const ULONGLONG now = Env().Now();
    // State 9 is "Locked". Only then are the two readings taken and the time of the last lock
    // renewed; in other states the old readings remain.
    if (state == 9) {
        l.reals[0] = F32(b, 14);
        l.reals[1] = F32(b, 18);
        m_lastLockTick.store(now);
    } else {
        const structProfileG2* profile = GetProfile();
        // Failover needs all of this: no lock for longer than the limit, the internal source
        // selected (0, as the [PRDGPSMODE] reply sets it), a profile present, and automatic
        // switching turned on in it.
        if (now - m_lastLockTick.load() > kFailoverMs && GetLBandConfig().Source() == 0 && profile &&
            profile->LBand.SourceAutoSwitch == 1) {
            // Restarting the clock before the switch gives the next service a full period to lock.
            // Without it every following status message would trigger another failover.
            m_lastLockTick.store(now);
            StartServiceFailover();
        }
    }
    return 1;
}

// Takes the reference station number out of an echoed correction. Byte 0 tells the kind of
// correction, and each kind keeps the number in a different place. The message is counted even
// when its body is empty or unknown.
void G2Heltra::ParseEcho(const unsigned char* b, int n)
{
    G2DataCorrection& c = Work().correction;
    ++c.messages;
    if (n < 1)
        return;
    // 65535 stands for no station yet. No branch below can yield it, since the widest number has
    // twelve bits, so the first station found always counts as a change.
    unsigned current = 65535;
    if (!c.referenceStation.IsEmpty())
        current = static_cast<unsigned>(std::wcstoul(c.referenceStation.GetString(), nullptr, 10)) & 0xFFFF;
    // Stays -1 when the body is too short or the kind carries no number; the known station is then
    // left as it is.
    long id = -1;
    switch (b[0]) {
    case 16:
        if (n >= 14)
            id = U16(b, 12) & 0x3FF;
        break;
    case 64:
        if (n >= 4) {
            // Three bits of the byte form the message type and its two lowest bits begin the
            // station number. Bytes 49 05 (hex) give type 0x48 >> 2 = 18 and station 1 * 256 + 5 =
            // 261.
            const int v = (b[2] & 0x4C) >> 2;
            if ((v >= 1 && v <= 3) || (v >= 16 && v <= 19))
                id = (b[2] & 3) * 256 + b[3];
        }
        break;
    case 80:
        if (n >= 6)
            id = U16(b, 4) & 0x3FF;
        break;
    case 96:
        if (n >= 5 && b[2] == 0x93)
            id = b[4] & 0x1F;
        break;
    case 112:
        if (n >= 7) {
            // The message number and the station number are twelve bits each and share byte 5.
            // Bytes 3E D0 07 (hex) give message 62 * 16 + 13 = 1005 and station 0 * 256 + 7 = 7.
            const int m = b[4] * 16 + (b[5] >> 4);
            if ((m >= 1003 && m <= 1008) || m == 1011 || m == 1012 || m == 1033)
                id = (b[5] & 15) * 256 + b[6];
            else if (m == 1017 && n >= 12)
                id = b[10] * 16 + (b[11] >> 4);
        }
        break;
    case 144:
        if (n >= 8)
            id = U16(b, 6) & 0x3FF;
        break;
    default:
        break;
    }
    // Comparing numbers rather than texts leaves the stored text alone while the station is the
    // same, even if another reply wrote it with leading zeros.
    if (id >= 0 && static_cast<unsigned>(id) != current)
        c.referenceStation.Format(L"%ld", id);
}

// ---------------------------------------------------------------------------
// Text replies decoded whatever the last command was.

int G2Heltra::ParseAnyTimeReply(const CString& r, const CString& name, const CString* command, int& status,
                                int& complete)
{
    // For periodic messages this decides whether the reply ends the command; other branches below
    // set complete themselves.
    const int once = IsOnceReply(name, command[1], command[2], command[3]);
    G2Data& w = Work();
    const int count = CountReplyFields(r);
    if (name == L"[MSGPRODUCTINFO]") {
        CString text = r.Mid(name.GetLength());
        text.Replace(L",", L"/");
        w.hardware.infoTexts[0] = text;
        status = 0;
        complete = once;
        PublishData(0);
        return 1;
    }
    if (name == L"[BATSTAT]") {
        // Recognised but too short: the record stays as it was and the wait goes on.
        if (count < 10)
            return 1;
        const CString source = Trimmed(Field(r, 2));
        w.hardware.powerState = source == L"BAT1" ? 1 : source == L"BAT2" ? 2 : 0;
        double v = 0, t = 0;
        if (HasField(r, 3) && NumberField(r, 4, v))
            w.hardware.powerTexts[2].Format(L"%.1fV", v);
        // Each battery text is rebuilt only if its voltage, temperature and third field are all
        // there, so a gap for one battery leaves its earlier text and does not disturb the other.
        if (NumberField(r, 5, v) && NumberField(r, 6, t) && HasField(r, 7))
            w.hardware.powerTexts[0].Format(L"%.1fV %ls %.1f\u00B0C", v, Field(r, 7).GetString(), t);
        if (NumberField(r, 8, v) && NumberField(r, 9, t) && HasField(r, 10))
            w.hardware.powerTexts[1].Format(L"%.1fV %ls %.1f\u00B0C", v, Field(r, 10).GetString(), t);
        status = 0;
        complete = once;
        PublishData(0);
        return 1;
    }
    if (name == L"[RTKMODE]") {
        // The raw reply is kept before the field count is checked, so even a short one replaces
        // the previous text.
        m_lastRtkMode = r;
        if (count <= 3)
            return 1;
        CString source = Trimmed(Field(r, 2));
        source.Replace(L"BASE", L"");
        w.correction.sourceText = source;
        w.correction.referenceStation = Field(r, 4);
        if (HasField(r, 8))
            GetLBandConfig().RtkQ() = Field(r, 8) == L"Q_ON" ? 1 : 0;
        status = 0;
        complete = 1;
        PublishData(0);
        return 1;
    }
    if (name == L"[3RDPARTYRTKQ]") {
        if (!HasField(r, 2))
            return 1;
        const CString f = Field(r, 2);
        if (f.Find(L"ON") >= 0) {
            GetLBandConfig().RtkQThirdParty() = 1;
            status = 0;
        } else if (f.Find(L"OFF") >= 0) {
            GetLBandConfig().RtkQThirdParty() = 0;
            status = 0;
        } else {
            status = 1;
        }
        complete = 1;
        return 1;
    }
    if (name == L"[QUICKRESUME]") {
        status = 0;
        complete = 1;
        if (count < 2 || !HasField(r, 2)) {
            status = 1;
            return 1;
        }
        G2DataLBandConfig& c = GetLBandConfig();
        // Switched off first, so that any answer other than ENABLE reads as off. ENABLE must also
        // bring a whole number in field 3, or the reply counts as failed.
        c.QuickResume() = 0;
        if (Trimmed(Field(r, 2)) == L"ENABLE") {
            c.QuickResume() = 1;
            int fom = 0;
            if (IntField(r, 3, fom))
                c.QuickResumeFom() = fom;
            else
                status = 1;
        }
        return 1;
    }
    if (name == L"[3RDPARTYRTKGLONASS]") {
        status = 0;
        complete = 1;
        // All three values are cleared before reading, so a reply without a source leaves no trace
        // of an earlier one.
        m_biasMode = m_biasSource = 0;
        m_biasValue = 0.0;
        if (count < 2) {
            status = 1;
            return 1;
        }
        const CString mode = Trimmed(Field(r, 2));
        if (mode == L"ON")
            m_biasMode = 1;
        else if (mode == L"AUTO")
            m_biasMode = 2;
        else if (mode != L"OFF")
            status = 1;
        if (status == 0 && HasField(r, 3)) {
            const CString src = Trimmed(Field(r, 3));
            static const wchar_t* const kMakes[] = {L"HLT", L"NOV", L"TRI", L"JVD", L"VLM", L"DVR"};
            // Sources are numbered from 2 in table order: HLT is 2 and DVR is 7. 1 is kept for
            // MANUAL, which also needs a value, and 0 remains for an unknown name.
            for (int i = 0; i < 6; ++i)
                if (src == kMakes[i])
                    m_biasSource = i + 2;
            if (src == L"MANUAL") {
                m_biasSource = 1;
                double v = 0;
                if (NumberField(r, 4, v))
                    m_biasValue = v;
                else
                    status = 1;
            }
        }
        return 1;
    }
    if (name == L"[REFSTNPOS]") {
        if (count != 8)
            return 1;
        // The sign belongs to the text: "-0" degrees is south or west too.
        auto angle = [&](int first, double& out) {
            double d = 0, m = 0, s = 0;
            if (!NumberField(r, first, d) || !NumberField(r, first + 1, m) || !NumberField(r, first + 2, s))
                return;
            // Fields "-0", "30", "0" add up to 0.5, and the leading minus makes it -0.5; the
            // parsed number alone could not be tested with d < 0. If any of the three fields is
            // unreadable, the stored angle is not touched.
            const bool negative = Trimmed(Field(r, first)).Left(1) == L"-";
            const double a = std::fabs(d) + std::fabs(m) / 60.0 + std::fabs(s) / 3600.0;
            out = negative ? -a : a;
        };
        angle(2, w.correction.referencePosition.latitude);
        angle(5, w.correction.referencePosition.longitude);
        double h = 0;
        if (NumberField(r, 8, h))
            w.correction.referencePosition.height = h;
        status = 0;
        complete = 1;
        PublishData(0);
        return 1;
    }
    if (name == L"[PRDGPSMODE]") {
        if (count != 4 || Trimmed(Field(r, 2)) != L"ZLRTG")
            return 1;
        G2DataLBandConfig& c = GetLBandConfig();
        c.ServiceOn() = Trimmed(Field(r, 3)) == L"ON" ? 1 : 0;
        // 0 is the internal source and 1 anything else; ParseZlStatus allows a failover only for
        // 0.
        c.Source() = Trimmed(Field(r, 4)) == L"INTERNAL" ? 0 : 1;
        status = 0;
        complete = 1;
        PublishData(0);
        return 1;
    }
    if (name == L"[BASEINFOA]") {
        if (count != 6)
            return 1;
        double v = 0;
        G2DataPosGeod& ref = w.correction.referencePosition;
        // The number comes without a sign and the next field names the hemisphere: 33.5 with S
        // becomes -33.5. An unreadable number leaves the old coordinate.
        if (NumberField(r, 2, v))
            ref.latitude = Field(r, 3).Find(L"S") >= 0 ? -v : v;
        if (NumberField(r, 4, v))
            ref.longitude = Field(r, 5).Find(L"W") >= 0 ? -v : v;
        if (NumberField(r, 6, v))
            ref.height = v;
        status = 0;
        complete = 1;
        PublishData(0);
        return 1;
    }
    if (name == L"[RADIOSTAT]") {
        // Set before the length check, so a reply that is too short ends the command as failed
        // instead of leaving it to wait.
        complete = 1;
        if (count < 10) {
            status = 1;
            return 1;
        }
        G2DataRadio& radio = w.radio;
        double v = 0;
        if (NumberField(r, 2, v))
            radio.signalLevel = v;
        if (NumberField(r, 3, v))
            radio.frequency = v * 1000000.0;
        if (NumberField(r, 4, v))
            radio.channelSpacing = v;
        if (NumberField(r, 5, v))
            radio.secondLevel = v;
        int i = 0;
        if (IntField(r, 6, i))
            radio.statusNumber = i;
        radio.firstValue = Field(r, 7);
        radio.secondValue = Field(r, 8);
        if (NumberField(r, 9, v))
            radio.transmitPower = v * 1000.0;
        // An unreadable field leaves -1, which matches no protocol and shows as "Unknown".
        int protocol = -1;
        IntField(r, 10, protocol);
        radio.protocol = protocol == 0   ? L"Satel 3AS"
                         : protocol == 1 ? L"Pacific Crest 4-FSK"
                         : protocol == 2 ? L"Pacific Crest GMSK"
                         : protocol == 3 ? L"TRIMTALK GMSK"
                                         : L"Unknown";
        radio.firstLabel = L"Software Version";
        radio.secondLabel = L"Serial Number";
        radio.firstValue.Remove(L' ');
        radio.secondValue.Remove(L' ');
        // Blanks are removed from the protocol name too, so "Satel 3AS" is stored as "Satel3AS";
        // compare against that form.
        radio.protocol.Remove(L' ');
        status = 0;
        PublishData(0);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Replies to the command just sent.

int G2Heltra::ParseAnswer(const CString& r, const CString& name, const CString* command, int& status)
{
    // Only replies whose name equals the pending command's get here. Branches that preset status
    // to 1 clear it once the fields they need have been read.
    G2Data& w = Work();
    const int count = CountReplyFields(r);
    if (name == L"[PRODUCTINFO]") {
        CString text = r.Mid(name.GetLength());
        text.Replace(L",", L"/");
        w.hardware.infoTexts[0] = text;
        m_product1 = Narrow(Field(r, 2));
        m_product2 = Narrow(Field(r, 3));
        status = 0;
        PublishData(0);
        return 1;
    }
    if (name == L"[VERSION]") {
        const CString component = Field(r, 2);
        const CString version = NoQuotes(Field(r, 3));
        if (StartsWith(component, L"NAV")) {
            const int core = version.Find(L"CORE");
            if (core >= 0) {
                const CString corePart = version.Mid(core + 8);
                w.hardware.infoTexts[2] = corePart;
                const int keep = version.GetLength() - corePart.GetLength() - 2;
                w.hardware.infoTexts[1] = version.Left(keep > 0 ? keep : 0);
            } else {
                w.hardware.infoTexts[1] = version;
            }
        } else {
            static const struct {
                const wchar_t* name;
                int slot;
            } kParts[] = {{L"BOOT1", 3}, {L"BOOT2", 4}, {L"PIOBOOT", 5}, {L"PIOAPP", 6}, {L"BLUETOOTH", 7}};
            // The component name is matched by its beginning, so a name with a suffix still finds
            // its slot. An unknown component is accepted and stores nothing.
            for (const auto& part : kParts)
                if (StartsWith(component, part.name))
                    w.hardware.infoTexts[part.slot] = version;
        }
        status = 0;
        PublishData(0);
        return 1;
    }
    if (name == L"[RADIO]") {
        status = 1;
        RadioSettings* record = m_radioRecord.load();
        double mhz = 0, five = 0, watts = 0;
        int a = 0, b = 0, c = 0;
        // There may be no record waiting to be filled. All required fields are read into locals
        // first, so a reply with a bad field leaves the caller's record unchanged.
        if (!record || count < 6 || !HasField(r, 2) || !NumberField(r, 3, mhz) || !IntField(r, 4, a) ||
            !NumberField(r, 5, five) || !IntField(r, 6, b))
            return 0;
        record->frequency = mhz * 1000000.0;
        record->values[0] = a;
        record->minPower = 100;
        record->maxPower = 1000;
        record->values[1] = b;
        // Fields 7 and 8 are optional. The power is rounded after scaling by 1000, so a product
        // such as 499.9999 becomes 500 and not 499.
        if (NumberField(r, 7, watts))
            record->power = static_cast<int>(std::lround(watts * 1000.0));
        if (IntField(r, 8, c))
            record->values[2] = c;
        status = 0;
        PublishData(0);
        return 1;
    }
    if (name == L"[INPUTSWOPTION]") {
        const int from = name.GetLength();
        // The search starts behind the bracketed name, so only the option text itself can match.
        auto has = [&](const wchar_t* key) { return r.Find(key, from) >= 0; };
        auto number = [&](const wchar_t* key) {
            const int at = r.Find(key, from);
            if (at < 0)
                return 0;
            // Reads the digits right after the key, skipping blanks: "OPTION_DATARATE: 20" gives
            // 20, and a missing key gives 0.
            return static_cast<int>(std::wcstol(r.GetString() + at + std::wcslen(key), nullptr, 10));
        };
        auto enabled = [&](const wchar_t* key) { return CString(has(key) ? L"Enabled" : L"Disabled"); };
        CString signals;
        if (has(L"OPTION_L1: 1"))
            signals = L"L1";
        if (has(L"OPTION_L2: 1"))
            signals += L" L2";
        if (has(L"OPTION_L2C: 1"))
            signals += L" L2C";
        if (has(L"OPTION_L5: 1"))
            signals += L" L5";
        CString glonass = L"n/a";
        if (has(L"OPTION_G1: 1")) {
            glonass = L"G1";
            m_glonassOption = 4;
        }
        if (has(L"OPTION_G2: 1")) {
            glonass += L" G2";
            m_glonassOption = 4;
        }
        CString* x = w.hardware.extraTexts;
        x[0] = signals;
        x[1] = glonass;
        x[2] = L"n/a";
        x[3] = enabled(L"OPTION_ZL: 1");
        x[4] = enabled(L"ZEPHLAROVERIP: 1");
        x[5] = enabled(L"OPTION_ONEPPSEVENTLATCH: 1");
        x[6] = enabled(L"OPTION_SBAS: 1");
        x[7] = enabled(L"OPTION_RTK_BASE: 1");
        x[8] = enabled(L"OPTION_RTK_ROVER: 1") + L" / " + enabled(L"OPTION_RTK_EXTEND: 1");
        x[9] = enabled(L"OPTION_NRTK: 1");
        // StartLoggingNamed reads the leading number of this text as the highest data rate, so the
        // data rate has to stay first.
        x[10].Format(L"%dHz / %dHz", number(L"OPTION_DATARATE:"), number(L"OPTION_NAVRATE:"));
        status = 0;
        PublishData(0);
        return 1;
    }
    if (name == L"[LOGFILE]")
        return ParseLogState(r, command, status);
    if (name == L"[FSDRIVE]")
        return ParseDrive(r, command, status);
    if (name == L"[FSDELETE]") {
        status = r.Find(L"UNKNOWN") >= 0 ? 1 : 0;
        return 1;
    }
    if (name == L"[FSFORMAT]")
        return ParseFormat(r, status);
    if (name == L"[RTGQUICKSTART]") {
        status = 1;
        int state = 0;
        double v[5] = {};
        if (count != 7 || !IntField(r, 2, state))
            return 0;
        // All five values must be readable before the record is touched, though only the first two
        // are stored, the second ahead of the first.
        for (int i = 0; i < 5; ++i)
            if (!NumberField(r, 3 + i, v[i]))
                return 0;
        G2DataLBand& l = w.lband;
        l.identifierTexts[0].Format(L"%d", state);
        static const wchar_t* const kStates[] = {L"Idle", L"Initiated", L"In Progress", L"Completed",
                                                 L"Failed:NavProx."};
        l.identifierTexts[1] = state >= 0 && state <= 4 ? kStates[state] : L"";
        l.moreReals[0] = v[1];
        l.moreReals[1] = v[0];
        status = 0;
        PublishData(0);
        return 1;
    }
    if (name == L"[USEPROFILE]") {
        if (!HasField(r, 2))
            return 0;
        m_profileName = Narrow(NoQuotes(Field(r, 2)));
        status = 0;
        return 1;
    }
    if (name == L"[PROFILE]") {
        if (!HasField(r, 2))
            return 0;
        status = 0;
        // A profile line is taken as the answer only while the known name is "NONE"; with another
        // name already set the reply is ignored and the command is not ended.
        if (m_profileName == "NONE") {
            m_profileName = Narrow(NoQuotes(Field(r, 2)));
            return 1;
        }
        return 0;
    }
    if (name == L"[DEFINEZLSAT]") {
        status = 1;
        const CString f2 = Trimmed(Field(r, 2));
        if (f2 != L"DEFINE" && f2 != L"NONE")
            return 0;
        int id = 0;
        double khz = 0;
        structProfileG2* profile = GetProfile();
        if (f2 == L"DEFINE" && IntField(r, 3, id) && NumberField(r, 4, khz) && profile) {
            profile->LBand.UserDefSatID = id;
            // Kilohertz to megahertz: 1535152.5 becomes 1535.1525.
            profile->LBand.UserDefSatFreq = khz * 0.001;
        }
        status = 0;
        return 1;
    }
    if (name == L"[LOGFILEAUTOSTART]") {
        status = 1;
        if (count > 1 && HasField(r, 2)) {
            m_logAutoStart = Field(r, 2).Find(L"ON") >= 0 ? 1 : 0;
            status = 0;
        }
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// File-system replies.

int G2Heltra::ParseDirLine(const CString& r, int& status)
{
    status = 0;
    G2DataFileList& files = GetFileList();
    // A slash is the sign of a date, so this picks dated lines that are not folders. They never
    // end the command, because a listing arrives one line at a time.
    if (r.Find(L"/") >= 0 && r.Find(L"<DIR>") < 0) {
        int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
        long long size = 0;
        wchar_t nameText[201] = {};
        // All eight parts must be read, as in "[FSDIR]05/14/2012 13:30:00 204800 NAME". The width
        // of 200 leaves room for the terminator in the 201-element buffer, and the name ends at
        // the first blank.
        const int got = std::swscanf(r.GetString(), L"[FSDIR]%d/%d/%d %d:%d:%d %lld %200ls", &month, &day, &year,
                                     &hour, &minute, &second, &size, nameText);
        if (got == 8 && month > 0 && day > 0 && month <= 12 && day <= 31) {
            G2DataFile file;
            file.name = nameText;
            // Bytes to whole kilobytes, rounded down: 204800 becomes 200 and 1000 becomes 0.
            file.size = static_cast<int>(size / 1024);
            // Days from 30 December 1899 of the listed date and time.
            std::tm t = {};
            t.tm_year = year - 1900;
            t.tm_mon = month - 1;
            t.tm_mday = day;
            // timegm reads the fields as UTC, so the computer's time zone cannot move the file to
            // another day. The time of day is added below as a fraction: 12:00:00 is 0.5.
            const std::time_t days = timegm(&t);
            file.time = FrameworkDate(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
            files.AddFile(file);
            // Overwritten by each file line, so at the end of the listing it holds the last file,
            // which then becomes the current one.
            m_keptFileName = file.name;
        }
        return 0;
    }
    if (r.Find(L"/") >= 0)
        return 0;
    // This line opens a listing. Forgetting the name here keeps an empty folder from presenting a
    // file of the previous listing as current.
    if (r.Find(L"VOLUME SERIAL NUMBER") >= 0) {
        m_keptFileName.Empty();
        GetFileList().SetCurrentFile(CString());
        return 0;
    }
    // The directory count closes the listing. It is the only line that ends the command with
    // success, and it makes the last file seen the current one.
    if (r.Find(L"DIR(S)") >= 0) {
        files.SetCurrentFile(m_keptFileName);
        status = 0;
        PublishData(0);
        return 1;
    }
    if (r.Find(L"DRIVE NOT SELECTED") >= 0) {
        GetFileList().SetCurrentFile(CString());
        status = 1;
        return 1;
    }
    return 0;
}

int G2Heltra::ParseLogState(CString r, const CString* command, int& status)
{
    // The reply has a blank after the drive where the field reader needs a comma: "A: RUNNING"
    // becomes "A:,RUNNING", which makes the state field 3.
    r.Replace(L"A: ", L"A:,");
    r.Replace(L"B: ", L"B:,");
    status = 1;
    CString drive, state;
    if (!GetReplyField(r, 2, drive) || !GetReplyField(r, 3, state))
        return 0;
    drive.Trim();
    state.Trim();
    // A bare "[LOGFILE]" names no drive and accepts any; a start or stop for "A:" waits for the
    // line about that drive.
    if (!command[2].IsEmpty() && drive != command[2])
        return 0;
    status = 0;
    if (StartsWith(state, L"RUNNING")) {
        return 1;
    }
    if (StartsWith(state, L"STOPPED")) {
        // No log is running, so no file is current. GetCurrentLogFile then gives its placeholder,
        // and DeleteLogFile no longer holds any file back.
        GetFileList().SetCurrentFile(CString());
        return 1;
    }
    if (StartsWith(state, L"ERROR")) {
        GetFileList().SetCurrentFile(CString());
        return 0;
    }
    return 0;
}

int G2Heltra::ParseDrive(CString r, const CString* command, int& status)
{
    // Turning colons into commas separates labels from values, so that a complete reply has
    // exactly seven fields, the size in field 5 and the free space in field 7.
    r.Replace(L":", L",");
    if (CountReplyFields(r) != 7)
        return 0;
    CString drive;
    GetReplyField(r, 2, drive);
    // The command named its drive as "A:", which reads "A" here too.
    CString wanted = command[2];
    wanted.Remove(L':');
    if (!wanted.IsEmpty() && Trimmed(drive) != wanted)
        return 0;
    auto kb = [&](int n, int& out) {
        CString f;
        if (!GetReplyField(r, n, f))
            return false;
        f.Trim();
        if (f.GetLength() < 3)
            return false;
        // The last three characters are taken as the unit: "2048 KB" is cut to "2048". Shorter
        // texts are refused above, so the cut length is never negative.
        out = static_cast<int>(std::wcstol(f.Left(f.GetLength() - 3).GetString(), nullptr, 10));
        return true;
    };
    int size = 0, free = 0;
    G2DataFileList& files = GetFileList();
    if (!kb(5, size))
        return 0;
    files.SetMemorySize(size);
    // The total size is required but the free space is optional; if it cannot be read, the earlier
    // figure stays and the reply still succeeds.
    if (kb(7, free))
        files.SetMemoryFree(free);
    status = 0;
    return 1;
}

int G2Heltra::ParseFormat(CString r, int& status)
{
    r.Replace(L"A: ", L"A:,");
    r.Replace(L"B: ", L"B:,");
    const CString message = NoQuotes(Field(r, 3));
    const CString drive = Trimmed(Field(r, 2));
    if (drive == L"A:" || drive == L"B:")
        Host().UpdateWaitText(message);
    status = 0;
    // Progress lines are shown in the wait text and return 0, so the format command stays pending
    // until the closing message arrives.
    return StartsWith(message, L"FORMATTING DONE") ? 1 : 0;
}

// The second-generation Hemisphere parser: "$BIN" block 1, the replies of the
// receiver and of its relayed devices, and the NMEA and Hemisphere sentences.
#include "app/gnss/drivers/G2Hemisphere2.h"

#include <cmath>
#include <cstring>

#include "app/coordsys/GPSPosition.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/gnss/drivers/G2Hemisphere.h"
#include "app/gnss/drivers/G2NMEA.h"
#include "app/gnss/drivers/NmeaDateTime.h"

namespace {

// The course in ParseBinary uses it to turn the radians of atan2 into degrees.
constexpr double kPi = 3.14159265358979323846;
// "$JRELAY,PORTx," in front of a relayed command and its reply.
constexpr int kRelayPrefix = 14;

bool StartsWith(const CString& s, const wchar_t* prefix) { return s.Find(prefix) == 0; }

// Puts the float together from its four bytes, lowest first, so the result depends neither on the
// byte order of the machine nor on the alignment of p. The bytes 00 00 80 3F give 1.0. The memcpy
// moves the bits across without reading an integer through a float pointer.
float LeFloat(const unsigned char* p)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Files the listing reports carry no date; they get the one the receiver's
// own software shows for them.
double ListingDate() { return FrameworkDateTime(1900, 1, 1, 1, 1, 1).value_or(0.0); }

}  // namespace

// Takes the whole text as field 1 and reads it as seconds; the sign is dropped. 93784 becomes "1D
// 2h 3m 4s" (86400 + 7200 + 180 + 4). Unreadable, zero or non-finite input gives a plain "0".
CString G2Hemisphere2::DurationText(const CString& field)
{
    double seconds = 0.0;
    if (!GetFieldDouble(field, 1, seconds) || seconds == 0.0 || !std::isfinite(seconds))
        return L"0";
    // Far beyond any subscription; keeps the sums inside a long long.
    const double bounded = std::fabs(seconds) > 1e12 ? 1e12 : std::fabs(seconds);
    // Rounds to the nearest second before splitting, so 59.6 becomes "0D 0h 1m 0s" and never shows
    // 60 seconds.
    const long long total = static_cast<long long>(bounded + 0.5);
    CString text;
    text.Format(L"%lldD %lldh %lldm %llds", total / 86400, (total / 3600) % 24, (total / 60) % 60, total % 60);
    return text;
}

// Returns 1 when the line completes the pending command, with status 0 for success and 1 for a
// refusal. A result of 0 does not mean that nothing happened: binary blocks and unasked sentences
// update the shared data and still return 0.
int G2Hemisphere2::ParseMessage(const char* frame, int length, int& status)
{
    status = 0;
    if (!frame || length <= 0)
        return 0;
    // Binary frames are picked out before any trimming, because their payload may hold bytes that
    // look like blanks or line ends.
    if (length >= 4 && std::memcmp(frame, "$BIN", 4) == 0)
        return ParseBinary(reinterpret_cast<const unsigned char*>(frame), length);
    int n = G2Hemisphere::TrimmedLength(frame, length);
    int start = 0;
    while (start < n && frame[start] == ' ')
        ++start;
    // Twelve characters are compared and fourteen skipped; the other two are the port letter and
    // the comma. "$JRELAY,PORTC,$>JI" goes on as "$>JI".
    if (n - start >= kRelayPrefix && std::memcmp(frame + start, "$JRELAY,PORT", 12) == 0)
        start += kRelayPrefix;
    if (n - start < 2 || frame[start] != '$')
        return 0;
    // The device behind the relay checks its own line; the checksum covers
    // the line without the relay's prefix.
    if (!g2text::StarChecksumOk(frame + start, n - start)) {
        m_rejected.fetch_add(1);
        G2Hemisphere::TraceDropped(*this, frame, n, "checksum failed");
        return 0;
    }
    return ParseText(CString(frame + start, n - start), status);
}

// The frame is "$BIN", the block number at 4, the payload length at 6, the payload from 8 and a
// two-byte checksum behind it. Bytes after the checksum are ignored. Nothing is written to the
// shared data until all the checks have passed, so a rejected block leaves the last position
// whole.
int G2Hemisphere2::ParseBinary(const unsigned char* f, int length)
{
    // The length test for the header must stay first: it stops the evaluation before GetUInt16
    // reads beyond a short frame.
    if (length < 8 || GetUInt16(f, 4, 0) != 1 || GetUInt16(f, 6, 0) != kBlock1Data ||
        length < 8 + kBlock1Data + 2) {
        m_rejected.fetch_add(1);
        return 0;
    }
    const unsigned char* d = f + 8;
    unsigned sum = 0;
    for (int i = 0; i < kBlock1Data; ++i)
        sum += d[i];
    // The checksum is the plain sum of the payload bytes, kept to 16 bits. The header is not part
    // of it.
    if ((sum & 0xFFFF) != GetUInt16(f, 8 + kBlock1Data, 0)) {
        m_rejected.fetch_add(1);
        return 0;
    }
    const double seconds = GetFloat64(d, 4, 0);
    const double latitude = GetFloat64(d, 12, 0);
    const double longitude = GetFloat64(d, 20, 0);
    const double height = LeFloat(d + 28);
    const double north = LeFloat(d + 32);
    const double east = LeFloat(d + 36);
    // The finite tests are needed beside the ranges, since a NaN compares false with every limit
    // and would pass them. 604800 is the number of seconds in a week, 7 * 86400.
    if (!std::isfinite(seconds) || !std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(height) ||
        !std::isfinite(north) || !std::isfinite(east) || std::fabs(latitude) > 90.0 || std::fabs(longitude) > 360.0 ||
        seconds < 0.0 || seconds > 604800.0) {
        m_rejected.fetch_add(1);
        return 0;
    }
    G2Data& w = Work();
    w.position.time = GpsWeekToDateTime(GetUInt16(d, 2, 0), std::floor(seconds + 0.5));
    const unsigned extended = GetUInt16(d, 50, 0);
    // The 16-bit age at offset 50 wins when it is set; the single byte at 0 cannot express more
    // than 255.
    const unsigned age = extended != 0 ? extended : d[0];
    // An age that did not grow since the last block means a newer message came in: the ages 4, 5,
    // 1 add one message, at the 1. The comparison has to use the old age, so the new one is stored
    // after it.
    if (age != 0) {
        // The age starts again with each new correction message.
        if (std::lround(w.correction.age) >= static_cast<long>(age))
            ++w.correction.messages;
        w.correction.age = age;
    } else {
        // Minus one stands for "no corrections". It lies below every real age, so the first age
        // after a gap is not counted as a new message.
        w.correction.age = -1.0;
    }
    w.satellites.satellitesUsed = d[1];
    w.position.position.latitude = latitude;
    w.position.position.longitude = longitude;
    const double antenna = AntennaHeight();
    // The stored height is the reported one less the antenna height. The amount taken off is kept
    // beside it, so that the reported height can be worked out again.
    w.position.position.height = height - antenna;
    w.position.antennaHeight = antenna;
    w.position.antennaHeightKind = 1;
    w.position.speed = std::sqrt(north * north + east * east);
    // The angle from atan2 runs counterclockwise from east, a course clockwise from north. Moving
    // east gives 90 - 0 = 90; moving west gives 90 - 180 = -90, which the next step turns into
    // 270.
    double course = 90.0 - std::atan2(north, east) * 180.0 / kPi;
    if (course < 0.0)
        course += 360.0;
    // The raw value never exceeds 270, so this catches one case only: a tiny negative course plus
    // 360 can round to exactly 360, which must read as 0.
    if (course >= 360.0)
        course -= 360.0;
    w.position.course = course;
    const structProfileG2* profile = GetProfile();
    // Without a profile the mode falls back to 1, one of the modes that get no vector.
    const int mode = profile ? profile->Correction.Mode : 1;
    const G2DataPosGeod& ref = w.correction.referencePosition;
    // The reference position comes from the "$>JRTK,17" lines handled in ParseText; until one has
    // been read no vector is worked out.
    if (mode != 1 && mode != 16 && mode != 32 && w.correction.HasReferencePosition()) {
        CGPSPosition geodesy;
        double rx = 0, ry = 0, rz = 0, x = 0, y = 0, z = 0;
        const G2DataPosGeod& p = w.position.position;
        // Both points are turned into Cartesian coordinates first, so the vector is a plain
        // difference in three axes. If either conversion fails, the vector keeps its former value.
        if (geodesy.GeodeticToCartesian(ref.latitude, ref.longitude, ref.height, &rx, &ry, &rz) &&
            geodesy.GeodeticToCartesian(p.latitude, p.longitude, p.height, &x, &y, &z)) {
            // The record keeps rover minus reference.
            w.position.vector[0] = x - rx;
            w.position.vector[1] = y - ry;
            w.position.vector[2] = z - rz;
        }
    }
    PublishData(1);
    return 0;
}

// Matches a checked line against the pending command. The fields f and f2 come from the line, c1
// and c2 from the command, and most branches need both sides to agree, so a late reply to an
// earlier command does not complete the present one. Lines no branch returns for end up in
// ParseSentence.
int G2Hemisphere2::ParseText(const CString& r, int& status)
{
    // The command is stripped of line ends and blanks because some branches compare it as a whole,
    // such as c == "$JAPP".
    CString c(PendingCommand().c_str());
    c.Trim(L"\r\n");
    c.Trim();
    // A relayed command is matched as the device sees it: its replies come
    // back without the relay's prefix.
    if (StartsWith(c, L"$JRELAY,PORT") && c.GetLength() >= kRelayPrefix)
        c = c.Mid(kRelayPrefix);
    CString f, f2, c1, c2;
    GetField(r, 1, f);
    GetField(r, 2, f2);
    GetField(c, 1, c1);
    GetField(c, 2, c2);
    const int count = CountFields(r);
    G2Data& w = Work();
    auto complete = [&](int s) {
        status = s;
        return 1;
    };
    // Publishes first and reports completion second, so the new data is already out when the
    // caller learns that its command is done.
    auto publishAndComplete = [&] {
        PublishData(0);
        return complete(0);
    };

    // A bare prompt names no command, so it only counts for commands listed here. "$JASC" for
    // GPGSV and GLGSV is left out on purpose: those complete in ParseSentence, when the last
    // sentence of the satellite list is in.
    if (r == L"$>") {
        static const wchar_t* const kPrompted[] = {L"$JNP",  L"$JMASK", L"$JDIFF",  L"$JDIFFX", L"$JFREQ", L"$JMODE",
                                                   L"$JAGE", L"$JHP",   L"$JBIN",   L"$JBOOT",  L"$JRELAY", L"$JOFF"};
        bool prompted = c == L"$JOFF" || (c1 == L"$JASC" && c2 != L"GPGSV" && c2 != L"GLGSV");
        for (const wchar_t* name : kPrompted)
            prompted = prompted || c1 == name;
        return prompted ? publishAndComplete() : 0;
    }

    if (f == L"$>JBAUD" && c1 == L"$JBAUD")
        return complete(0);
    if (f == L"$>JSHOW" && c1 == L"$JSHOW") {
        // The buffer starts zeroed and is copied whole, so no tail of a longer, earlier name stays
        // behind in m_thisPort.
        char name[kThisPortSize] = {};
        // Longer names are cut to the 11 characters the receiver uses.
        GetFieldText(r, 3, name, sizeof name);
        std::lock_guard<std::mutex> lock(m_textMutex);
        std::memcpy(m_thisPort, name, sizeof name);
        return complete(0);
    }
    if (StartsWith(r, L"$> REBOOTING TO APPLICATION") && c1 == L"$JAPP")
        return complete(0);
    // Only the query without arguments is meant. Fields 2 and 3 name the two applications, 4 and 5
    // give their numbers, and the first is the running one. "$>JAPP,X,RTKSBAS,1,2" stores 1 as the
    // current application and 2 as the RTKSBAS one.
    if (f == L"$>JAPP" && c == L"$JAPP") {
        CString first, second;
        int a = 0, b = 0;
        if (GetField(r, 2, first) && GetField(r, 3, second) && GetFieldInt(r, 4, a) && GetFieldInt(r, 5, b)) {
            m_currentApp.store(a);
            if (first == L"RTKSBAS")
                m_appRtkSbas.store(a);
            if (second == L"RTKSBAS")
                m_appRtkSbas.store(b);
        }
        return complete(0);
    }
    if (f == L"$>JI" && c1 == L"$JI") {
        G2Hemisphere::TakeIdentity(r, w);
        return publishAndComplete();
    }
    if (f == L"$>JT" && c1 == L"$JT") {
        G2Hemisphere::TakeEngine(r, w);
        return publishAndComplete();
    }
    // The position is taken whichever command is pending, but completes only "$JRTK,17". It is
    // read into a local first, so a partly readable line changes nothing. One copy serves the
    // vector in ParseBinary, the other is kept under the text lock.
    if (f == L"$>JRTK" && f2 == L"17" && count == 5) {
        G2DataPosGeod p;
        if (GetFieldDouble(r, 3, p.latitude) && GetFieldDouble(r, 4, p.longitude) && GetFieldDouble(r, 5, p.height)) {
            w.correction.referencePosition.latitude = p.latitude;
            w.correction.referencePosition.longitude = p.longitude;
            w.correction.referencePosition.height = p.height;
            std::lock_guard<std::mutex> lock(m_textMutex);
            m_savedReference.latitude = p.latitude;
            m_savedReference.longitude = p.longitude;
            m_savedReference.height = p.height;
        }
        if (c1 == L"$JRTK" && c2 == L"17")
            return complete(0);
    } else if (f == L"$>JRTK" && c1 == L"$JRTK" && f2 == c2) {
        CString third;
        if (GetField(r, 3, third) && third == L"FAILED") {
            if (f2 == L"17")
                w.position.vector[0] = w.position.vector[1] = w.position.vector[2] = 0.0;
            return complete(1);
        }
        return complete(0);
    }
    if (f == L"$PSAT" && r.Find(L"RTKSTAT") >= 0) {
        GetField(r, 4, w.correction.format);
        CString line = r;
        // Each bracketed group reads as one field.
        line.Replace(L"(,", L"\"");
        // Traced through the three steps, "(,a,b,)(,c,d,)" becomes "a,b""c,d" and then
        // "a,b","c,d", two quoted fields. The field numbers 8 and 9 below hold only after this
        // grouping.
        line.Replace(L",)", L"\"");
        line.Replace(L"\"\"", L"\",\"");
        CString a, b;
        if (GetField(line, 8, a) && GetField(line, 9, b)) {
            CString text = a + L" / " + b;
            text.Remove(L'"');
            w.correction.solutionModeText = text;
        }
        // There is no return here; none of the later tests matches a "$PSAT" line, so the method
        // ends with 0.
        PublishData(0);
        status = 0;
    }
    if (f == L"$>JLBEAM" && StartsWith(f2, L"SENT")) {
        if (c1 == L"$JLBEAM") {
            // The reply to our own query heads a new list. The table is emptied here because the
            // beam lines that follow only append to it.
            for (auto& table : w.lband.tables)
                for (int& v : table)
                    v = 0;
            w.lband.count = 0;
        }
        CString line = r;
        // With the blanks turned into commas, each word of the sentence can be fetched by its
        // field number.
        line.Replace(L' ', L',');
        CString automatic;
        double value = 0.0;
        // Automatic tuning is recorded as frequency 0. Otherwise the value in MHz is stored in Hz,
        // so 1545.0 becomes 1545000000.
        if (GetField(line, 10, automatic) && automatic == L"AUTO")
            w.lband.frequency = 0.0;
        else if (GetFieldDouble(line, 3, value))
            w.lband.frequency = value * 1000000.0;
        if (GetFieldDouble(line, 5, value))
            w.lband.secondFrequency = value * 1000000.0;
        GetFieldInt(line, 7, w.lband.dataRate);
        w.lband.thirdValue = -1.0;
        return publishAndComplete();
    }
    // The beam lines follow the header that already completed the command, so they are accepted
    // without a look at the pending command and each good one publishes by itself.
    if (f == L"$>JLBEAM" && count == 6) {
        CString line = r;
        line.Replace(L'(', L' ');
        line.Replace(L')', L' ');
        int longitude = 0, baud = 0;
        double mhz = 0.0;
        // The count check keeps the index inside the tables. The limit of 2000 MHz keeps the value
        // in Hz below 2147483647, the largest 32-bit int.
        if (w.lband.count >= 0 && w.lband.count < kMaxBeams && GetFieldInt(line, 6, longitude) && longitude >= -180 &&
            longitude <= 180 && GetFieldDouble(line, 2, mhz) && mhz > 0.0 && mhz < 2000.0) {
            const int hz = static_cast<int>(mhz * 1000000.0 + 0.5);
            GetFieldInt(line, 5, baud);
            bool known = false;
            // Frequency and longitude together identify a beam, so a repeated line adds no second
            // row. The baud rate is not compared.
            for (int i = 0; i < w.lband.count; ++i)
                known = known || (w.lband.tables[0][i] == hz && w.lband.tables[2][i] == longitude);
            if (!known) {
                const int i = w.lband.count++;
                w.lband.tables[0][i] = hz;
                w.lband.tables[1][i] = baud;
                w.lband.tables[2][i] = longitude;
            }
            PublishData(0);
        }
        return 0;
    }
    if (f == L"$>JOMS" && c1 == L"$JOMS") {
        CString date6, date7;
        if (count == 11 && GetField(r, 6, date6) && GetField(r, 7, date7)) {
            // Reads month/day/year by turning the slashes into commas. A date that cannot be read
            // or does not exist leaves the stored one as it was.
            auto date = [](CString text, double& out) {
                text.Replace(L'/', L',');
                int month = 0, day = 0, year = 0;
                if (GetFieldInt(text, 1, month) && GetFieldInt(text, 2, day) && GetFieldInt(text, 3, year)) {
                    if (const std::optional<double> when = FrameworkDateTime(year, month, day, 0, 0, 0))
                        out = *when;
                }
            };
            date(date6, w.lband.secondDate);
            date(date7, w.lband.firstServiceDate);
            GetField(r, 2, w.lband.service);
            GetField(r, 4, w.lband.identifierTexts[2]);
            if (w.lband.identifierTexts[2] == L"VBS")
                GetField(r, 3, w.lband.identifierTexts[0]);
            else
                w.lband.identifierTexts[0] = L"n/a";
            CString duration;
            GetField(r, 8, duration);
            w.lband.statusTexts[0] = DurationText(duration);
            // Emptied so that the text of field 8 cannot show up again as the second duration.
            duration.Empty();
            GetField(r, 9, duration);
            w.lband.statusTexts[1] = DurationText(duration);
            GetField(r, 11, w.lband.text);
        }
        return publishAndComplete();
    }
    if (StartsWith(r, L"$> Save Complete") && c1 == L"$JSAVE")
        return complete(0);
    // While a listing runs, every file line counts as a reply of its own. These two branches stand
    // before the general "$>JFLASH" and "$>JSD" handling so that file lines are collected first.
    if (f == L"$>JFLASH" && m_listing.load() == 1) {
        G2DataFile file;
        if (GetField(r, 2, file.name)) {
            // These lines carry a name only, so -1 marks the size as unknown; the "$>JSD" lines
            // below do give one.
            file.size = -1;
            file.time = ListingDate();
            GetFileList().AddFile(file);
            return complete(0);
        }
    }
    if (f == L"$>JSD" && m_listing.load() == 1) {
        G2DataFile file;
        if (count == 4 && GetField(r, 3, file.name) && GetFieldInt(r, 4, file.size)) {
            file.time = ListingDate();
            GetFileList().AddFile(file);
            return complete(0);
        }
    }
    if ((f == L"$>JFLASH" && c1 == L"$JFLASH") || (f == L"$>JSD" && c1 == L"$JSD")) {
        CString c3;
        GetField(c, 3, c3);
        if (c2 == L"QUERYCONNECT") {
            m_storageConnected.store(f2 == L"CONNECTED" ? 1 : 0);
            return publishAndComplete();
        }
        if (c2 == L"FREESPACE") {
            // The byte count needs the unsigned type, as it may exceed an int. Divided by 1024 it
            // is at most 4194303 and fits the cast.
            std::uint32_t bytes = 0;
            if (GetFieldULong(r, 3, bytes))
                GetFileList().SetMemoryFree(static_cast<int>(bytes / 1024));
            return complete(0);
        }
        if (c2 == L"FILE" && c3 == L"NAME") {
            if (f2.Find(L"MASS_STORAGE") >= 0) {
                // The backslash becomes a comma so that the file name is field 2:
                // "MASS_STORAGE\LOG1" gives "LOG1".
                CString path = f2;
                path.Replace(L'\\', L',');
                char name[256] = {};
                GetFieldText(path, 2, name, sizeof name);
                std::lock_guard<std::mutex> lock(m_textMutex);
                m_logName = name;
                return complete(0);
            }
            return complete(1);
        }
        if (c2 == L"FILE" && c3 == L"CLOSE") {
            if (f2.Find(L"CLOSE MASS_STORAGE") >= 0)
                return complete(0);
            status = 1;
            return 0;
        }
    }
    if (f == L"$>POWERSTATE" && c1 == L"$POWERSTATE")
        return complete(0);
    if (f == L"$>GSMCFG" && c1 == L"$GSMCFG") {
        if (f2 == L"IDLE")
            return complete(0);
        // The reply echoes the settings. Besides the mode, one later field must equal the one
        // sent, field 5 for NTRIP and field 4 for DIRECT, so an echo of older settings does not
        // complete the command.
        CString mine, theirs;
        if (f2 == L"NTRIP" && f2 == c2 && GetField(r, 5, mine) && GetField(c, 5, theirs) && mine == theirs)
            return complete(0);
        if (f2 == L"DIRECT" && f2 == c2 && GetField(r, 4, mine) && GetField(c, 4, theirs) && mine == theirs)
            return complete(0);
    }
    if (f == L"$>APNCFG" && c1 == L"$APNCFG")
        return complete(0);
    if (f == L"$>GSM" && c1 == L"$GSM") {
        if (f2 == L"STATUS") {
            int value = -1;
            for (int i = 0; i < 3; ++i) {
                static const int kFields[3] = {3, 5, 6};
                value = -1;
                // A field that cannot be read leaves the stored value of the last status in place.
                if (GetFieldInt(r, kFields[i], value))
                    m_gsm[i].store(value);
            }
        }
        return complete(0);
    }
    // The source table arrives as many lines under one pending "$GSMCFG". The heading clears the
    // list, each "STR;" line adds an entry, and only the end line publishes and completes.
    if (f == L"$>NTRIP" && c1 == L"$GSMCFG") {
        if (StartsWith(f2, L"SOURCETABLE")) {
            GetSourcetable().RemoveAll();
        } else if (r.Mid(8).Find(L"STR;") == 0) {
            // "$>NTRIP," is eight characters long. The rest is taken whole rather than as field 2,
            // because a record may contain commas itself.
            const std::string line = r.Mid(8).ToUtf8();
            G2DataNTRIPMountpoint mountpoint;
            if (G2Internet::ParseSourcetableRecord(line.c_str(), mountpoint))
                GetSourcetable().AddMountpoint(mountpoint);
        } else if (StartsWith(f2, L"ENDSOURCETABLE")) {
            return publishAndComplete();
        }
        return 0;
    }
    if (f == L"$>JRADIO" && c1 == L"$JRADIO" && f2 == c2) {
        if (ParseRadioReply(r, f2, c, status))
            return 1;
    }

    // No reply matched or finished, so the line is tried as a sentence; it completes a command
    // only when that command asked for this very sentence.
    int completed = 0;
    ParseSentence(r, c1, c2, completed);
    if (completed)
        return complete(0);
    return 0;
}

// Returns 1 when the reply finishes the pending "$JRADIO" command. A query writes into the record
// m_radioQuery points to, which may be null; a reply to a setting only confirms and needs no
// record.
int G2Hemisphere2::ParseRadioReply(const CString& r, const CString& f2, const CString& c, int& status)
{
    RadioSettings* record = m_radioQuery.load();
    // More than two fields in the command mean that it carries a value: "$JRADIO,POWER" asks,
    // "$JRADIO,POWER,30" sets.
    const bool setting = CountFields(c) > 2;
    const bool waiting = r.Find(L"WAIT") >= 0;
    auto done = [&] {
        PublishData(0);
        status = 0;
        return 1;
    };
    if (f2 == L"VERSION") {
        if (CountFields(r) <= 4)
            return 0;
        if (record) {
            CString model;
            GetField(r, 5, model);
            record->band = model.Find(L"400") >= 0 ? 400 : 900;
        }
        return done();
    }
    if (f2 == L"MODE")
        return done();
    // The radio's answer to the reference station's output choice.
    if (f2 == L"BASEOUTPUT")
        return waiting ? 0 : done();
    if (f2 == L"MODES") {
        if (!record)
            return 0;
        // Starts from zero so that a repeated query replaces the list. Names other than PC1 and
        // PC2 take no slot.
        record->protocolCount = 0;
        CString value;
        for (int i = 3; GetField(r, i, value); ++i) {
            // The record holds kProtocolSlots modes; further ones are dropped.
            if (record->protocolCount >= RadioSettings::kProtocolSlots)
                break;
            if (value == L"PC1")
                record->protocols[record->protocolCount++] = 1;
            else if (value == L"PC2")
                record->protocols[record->protocolCount++] = 2;
        }
        return done();
    }
    if (waiting)
        return 0;
    if (f2 == L"POWER") {
        if (setting)
            return done();
        int dbm = 0;
        // Turns dBm into milliwatts, cut to whole ones: 30 gives 1000 and 27 gives 501. The
        // accepted range ends at 60, which is 1000000 and well inside an int.
        if (record && GetFieldInt(r, 3, dbm) && dbm >= -50 && dbm <= 60) {
            record->power = static_cast<int>(std::pow(10.0, (dbm - 30) * 0.1) * 1000.0);
            record->minPower = 10;
            record->maxPower = 1000;
            return done();
        }
        return 0;
    }
    if (f2 == L"FREQUENCY") {
        if (setting)
            return done();
        double mhz = 0.0, spacing = 0.0;
        if (record && GetFieldDouble(r, 3, mhz) && GetFieldDouble(r, 4, spacing) && mhz > 0.0 && mhz < 10000.0 &&
            spacing >= 0.0 && spacing < 1000.0) {
            // The radio reports MHz (and kHz of spacing); the record keeps Hz.
            record->frequency = mhz * 1000000.0;
            // Rounded to the nearest Hz; a spacing of 12.5 kHz is stored as 12500. The frequency
            // limits below are fixed values, not taken from the reply.
            record->channelSpacing = static_cast<int>(spacing * 1000.0 + 0.5);
            record->highestFrequency = 480000000.0;
            record->lowestFrequency = 406100000.0;
            return done();
        }
        return 0;
    }
    if (f2 == L"CHANNEL") {
        if (setting)
            return done();
        if (record && GetFieldInt(r, 3, record->currentChannel))
            return done();
        return 0;
    }
    return 0;
}

// Closes a satellite round: clears the old marks, sets those of the ids gathered from the GSA
// sentences, and sorts. Call it only once the list is complete. Resetting m_firstGsa makes the
// next GSA open a new pair.
void G2Hemisphere2::MarkUsedAndSort()
{
    G2DataSatelliteList& list = Work().satellites;
    list.ClearUsed();
    for (int i = 0; i < m_usedCount; ++i)
        list.SetUsed(m_usedIds[i], 1, 1);
    list.Sort();
    m_firstGsa = 0;
}

// Builds the satellite view over several sentences. The first "$GNGSA" opens a pair and the second
// closes it; the "$GPGSV" series then refills the list, and "$GLGSV" extends it if a second GSA
// was seen. The two GSA flags carry this state from call to call, so the order of the sentences
// matters.
void G2Hemisphere2::ParseSentence(const CString& r, const CString& c1, const CString& c2, int& complete)
{
    G2Data& w = Work();
    CString name;
    GetField(r, 1, name);
    const int count = CountFields(r);
    if (name == L"$RD1") {
        G2Hemisphere::TakeTracking(r, w);
        PublishData(0);
    } else if (name == L"$GPGGA" && count == 16) {
        int quality = -1;
        GetFieldInt(r, 7, quality);
        UINT type = 2;
        double factor = 0.0;
        G2NMEA::QualityToSolution(quality, type, factor);
        w.position.solutionType = type;
        GetField(r, 15, w.correction.referenceStation);
        PublishData(0);
    } else if (name == L"$GPGST" && count == 10) {
        GetFieldDouble(r, 7, w.position.position.sdNorth);
        GetFieldDouble(r, 8, w.position.position.sdEast);
        GetFieldDouble(r, 9, w.position.position.sdHeight);
        PublishData(0);
    } else if (name == L"$GNGSA") {
        // During such a request no new pair is opened, so the ids already gathered stay; the
        // second half of an open pair is still taken.
        if (m_satelliteRequest.load() == 1 && m_firstGsa == 0)
            return;
        if (m_firstGsa == 1) {
            m_firstGsa = 0;
            m_secondGsa = 1;
        } else {
            // The first of a pair starts the id list afresh and supplies the DOP values; the
            // second only adds its ids.
            m_usedCount = 0;
            m_firstGsa = 1;
            m_secondGsa = 0;
            GetFieldDouble(r, 16, w.satellites.pdop);
            GetFieldDouble(r, 17, w.satellites.hdop);
            GetFieldDouble(r, 18, w.satellites.vdop);
            PublishData(0);
        }
        // Fields 4 to 15 are the twelve satellite slots. Empty slots do not read as a number and
        // are skipped.
        for (int i = 4; i <= 15; ++i) {
            int id = 0;
            if (m_usedCount < kMaxUsedIds && GetFieldInt(r, i, id))
                m_usedIds[m_usedCount++] = id;
        }
    } else if (name == L"$GPGSV" || (name == L"$GLGSV" && m_secondGsa == 1)) {
        const bool gps = name == L"$GPGSV";
        int total = 0, number = 0;
        if (!GetFieldInt(r, 2, total) || !GetFieldInt(r, 3, number))
            return;
        // Only the first GPS sentence empties the list. The GLONASS series comes later and must
        // keep the GPS satellites.
        if (gps && number == 1)
            w.satellites.RemoveAll();
        for (int g = 0; g < 4; ++g) {
            G2DataSatellite satellite;
            // Each satellite takes four fields, so the groups start at 5, 9, 13 and 17. A group
            // lacking id, elevation or azimuth is skipped; a missing signal strength does not keep
            // the satellite out.
            const int at = 5 + 4 * g;
            if (GetFieldInt(r, at, satellite.id) && GetFieldInt(r, at + 1, satellite.elevation) &&
                GetFieldInt(r, at + 2, satellite.azimuth)) {
                GetFieldDouble(r, at + 3, satellite.snr[0]);
                satellite.system = gps ? 2 : 4;
                w.satellites.AddSatellite(satellite);
            }
        }
        if (number != total)
            return;
        if (gps) {
            if (c1 == L"$JASC" && c2 == L"GPGSV")
                complete = 1;
            // Without a second GSA no GLONASS series is awaited, and the round ends here.
            // Otherwise the last "$GLGSV" ends it, so that both systems are marked together.
            if (m_secondGsa == 0) {
                MarkUsedAndSort();
                PublishData(0);
            }
        } else {
            MarkUsedAndSort();
            PublishData(0);
            if (c1 == L"$JASC" && c2 == L"GLGSV")
                complete = 1;
        }
    }
}

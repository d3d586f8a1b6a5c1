// The Tarvel reply and data parser: "@GNSS" replies to SET/GET/LOG, NMEA
// sentences, "@GEREF"/"@GEVCV", the modem's "-GPRS-" lines, the memory
// report after logging, source-table lines, and binary BESTPOS/REFSTATION.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "app/coordsys/GPSPosition.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Tarvel.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"
#include "core/wcrt.h"

namespace {

double Le64Double(const unsigned char* p)
{
    // Builds the value from p[7], the most significant byte, down to p[0], so the result does not
    // depend on the host's byte order or on the alignment of p inside the frame.
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    double d;
    // Copies the bit pattern; reading v through a double pointer would break the aliasing rules.
    std::memcpy(&d, &v, sizeof d);
    return d;
}

float Le32Float(const unsigned char* p)
{
    const std::uint32_t v = G2Base::GetUInt32(p, 0, 0);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// Maps the position type of a binary position log to the solution code kept in the working data. A
// type outside the listed ones returns the caller's own value: with 32 passed in, type 19 gives 32
// again, while type 50 gives 0x8000.
UINT SolutionOfType(std::uint32_t type, UINT unchanged)
{
    if (type == 1 || type == 16)
        return 8;
    if (type == 17)
        return 32;
    if (type == 18)
        return 64;
    if (type == 20)
        return 512;
    if (type >= 32 && type <= 34)
        return 2048;
    if (type >= 48 && type <= 50)
        return 0x8000;
    if (type == 64 || type == 65)
        return 1024;
    return unchanged;
}

// Copies text into a fixed profile field, always cut to fit with its zero.
template <size_t N>
void CopyBounded(char (&field)[N], const CString& text)
{
    // Stops at N - 1 characters, so a 16-byte field takes at most 15. Characters from 256 up have
    // no single-byte form here and become '?'.
    std::string narrow;
    const wchar_t* p = text;
    for (int i = 0; i < text.GetLength() && narrow.size() + 1 < N; ++i)
        narrow += static_cast<char>(p[i] < 256 ? p[i] : '?');
    // Zeroing the whole field supplies the terminator and removes the tail of a longer earlier
    // value.
    std::memset(field, 0, N);
    std::memcpy(field, narrow.data(), narrow.size());
}

}  // namespace

double G2Tarvel::ParseDegrees(const CString& number, const CString& hemisphere)
{
    if (number.IsEmpty())
        return 0.0;
    // Without a decimal point the end of the text counts as the point, so "3723" still splits into
    // 37 degrees and 23 minutes.
    const int point = number.Find(L'.') >= 0 ? number.Find(L'.') : number.GetLength();
    if (point < 2)
        return 0.0;
    // The two digits before the point belong to the minutes and whatever stands left of them is
    // degrees. "3723.2475" has its point at 4: 37 degrees plus 23.2475 / 60 gives 37.387458. With
    // the point at 2 there is no degrees part and the degrees are 0.
    const double degrees = point > 2 ? _wtoi(number.Left(point - 2)) : 0;
    const double minutes = std::wcstod(number.Mid(point - 2), nullptr);
    const double value = degrees + minutes / 60.0;
    return hemisphere == L"S" || hemisphere == L"W" ? -value : value;
}

// Counts the dropped line and traces at most its first 100 characters. The precision in the format
// bounds the read, so frame needs no terminating zero as long as length is right.
void G2Tarvel::Reject(const char* why, const char* frame, int length)
{
    m_rejected.fetch_add(1);
    char line[200];
    std::snprintf(line, sizeof line, "Receiver line rejected (%s): %.*s", why, length < 100 ? length : 100, frame);
    WriteTrace(line, -1, 3);
}

// Counts a correction epoch whenever the rounded age has not grown since the previous call,
// because fresh corrections set the age back. Ages 1, 2, 3, 1 add one epoch, at the last value.
// The first age after the initial -1 is not counted, since 1 is greater than -1. Counting also
// needs a profile with Mode 4 and a Correction.Mode other than 1, but the age is remembered in
// every case.
void G2Tarvel::CountEpoch(double age)
{
    const structProfileG2* profile = GetProfile();
    if (profile && profile->Correction.Mode != 1 && profile->Mode == 4 && age != -1.0 &&
        std::lround(age) <= std::lround(m_previousAge))
        m_correctionEpochs.fetch_add(1);
    m_previousAge = age;
}

// Takes one frame, stores its content in the working data and returns 1 when the frame completes
// the pending command, with status 0 for success and 1 for a refusal. It returns 0 for data that
// answers no command and for dropped frames; status may have been written even then, so the return
// value has to be tested first.
int G2Tarvel::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(frame);
    // Binary frames are split off before the text is built, because the loop below ends at the
    // first zero byte and a binary log may contain zeros anywhere.
    if (length >= 3 && b[0] == 0xAA && b[1] == 0x44 && b[2] == 0x12)
        return ParseBinary(b, length);
    std::string text;
    for (int i = 0; i < length && frame[i]; ++i)
        if (frame[i] != '\r' && frame[i] != '\n')
            text += frame[i];
    // The checksum rule of NMEA 0183 for "$" sentences and "@" lines alike.
    const size_t star = text.rfind('*');
    // The test applies where '*' is followed by exactly two characters at the end of the line.
    // Lines of another shape, such as the modem's "-GPRS-" lines, go on without it.
    if (!text.empty() && (text[0] == '$' || text[0] == '@') && star != std::string::npos &&
        star + 3 == text.size()) {
        // The checksum is the XOR of the characters between the leading '$' or '@' and the '*',
        // both excluded, hence the start at index 1.
        unsigned x = 0;
        for (size_t i = 1; i < star; ++i)
            x ^= static_cast<unsigned char>(text[i]);
        unsigned expected = 0;
        if (std::sscanf(text.c_str() + star + 1, "%2x", &expected) != 1 || x != expected) {
            Reject("checksum", text.c_str(), static_cast<int>(text.size()));
            return 0;
        }
    }
    // The command is compared as plain text further down, so its line end and outer blanks must go
    // first; "LOG,GSA,ONCE" with a CR LF still attached would match nothing.
    CString pending(PendingCommand().c_str());
    pending.Remove(L'\r');
    pending.Remove(L'\n');
    pending.Trim();
    const CString s(text.c_str());
    CString f1;
    GetField(s, 1, f1);
    const int count = CountFields(s);
    G2Data& w = Work();
    const bool model2 = static_cast<unsigned>(m_modelCode) == 0x2000002u;

    if (f1.Left(1) != L"@") {
        if (s.Left(6) == L"-GPRS-") {
            if (s.Find(L"INIT OK") >= 0)
                m_modemReady.store(1);
            return 0;
        }
        if (f1 == L"$GPVTG" || f1 == L"$GNVTG") {
            double speed = 0;
            GetFieldDouble(s, 2, w.position.course);
            // Field 8 of VTG is the speed in km/h, and the working data takes m/s: 36 becomes 10.
            // An empty field leaves the previous speed.
            if (GetFieldDouble(s, 8, speed))
                w.position.speed = speed / 3.6;
            PublishData(0);
            return 0;
        }
        // GGA, GST and ZDA are used for the model 0x2000002 alone; on other models these sentences
        // fall through and return 0.
        if (model2 && (f1 == L"$GPGGA" || f1 == L"$GNGGA")) {
            // A GGA sentence has 15 fields including its name, and the checksum counts as one
            // more, so any other count means a cut or merged line. GST with 10 and ZDA with 8
            // follow the same rule.
            if (count != 16)
                return 0;
            CString a, h;
            if (GetField(s, 3, a) && GetField(s, 4, h))
                w.position.position.latitude = ParseDegrees(a, h);
            if (GetField(s, 5, a) && GetField(s, 6, h))
                w.position.position.longitude = ParseDegrees(a, h);
            int q = 0;
            GetFieldInt(s, 7, q);
            w.position.solutionType = q == 1              ? 8
                                      : q == 2            ? 32
                                      : q == 3 || q == 4  ? 0x8000
                                      : q == 5            ? 2048
                                      : q == 7            ? 4
                                      : q == 9            ? 64
                                                          : 2;
            GetFieldInt(s, 8, w.satellites.satellitesUsed);
            double height = 0, separation = 0;
            // GGA gives the height above the geoid and the geoid separation. Their sum is the
            // ellipsoidal height of the antenna, and taking off the antenna height brings it down
            // to the ground point: 100.0 + 40.0 - 1.8 = 138.2.
            if (GetFieldDouble(s, 10, height)) {
                if (GetFieldDouble(s, 12, separation))
                    height += separation;
                const double antenna = AntennaHeight();
                w.position.position.height = height - antenna;
                w.position.antennaHeight = antenna;
                w.position.antennaHeightKind = model2 ? 1 : 2;
            }
            int age = 0;
            // An empty or zero age means no corrections and is stored as -1. CountEpoch is then
            // not called, so its remembered age stays as it was.
            if (!GetFieldInt(s, 14, age) || age == 0) {
                w.correction.age = -1.0;
            } else {
                CountEpoch(age);
                w.correction.age = age;
            }
            GetField(s, 15, w.correction.referenceStation);
            // The baseline is worked out from the position and correction data stored just above,
            // so it must come after them and before the publishing.
            ComputeBaseline();
            PublishData(1);
            return 0;
        }
        if (model2 && (f1 == L"$GPGST" || f1 == L"$GNGST")) {
            if (count == 10) {
                GetFieldDouble(s, 7, w.position.position.sdNorth);
                GetFieldDouble(s, 8, w.position.position.sdEast);
                GetFieldDouble(s, 9, w.position.position.sdHeight);
                PublishData(1);
            }
            return 0;
        }
        if (model2 && (f1 == L"$GPZDA" || f1 == L"$GNZDA")) {
            CString t;
            int day = 0, month = 0, year = 0;
            if (count == 8 && GetField(s, 2, t) && GetFieldInt(s, 3, day) && GetFieldInt(s, 4, month) &&
                GetFieldInt(s, 5, year)) {
                int hh = 0, mm = 0;
                double ss = 0;
                char narrow[40] = {};
                GetFieldText(s, 2, narrow, sizeof narrow);
                // The time is split by width: "123519.00" gives 12, 35 and 19.0. The stored time
                // is replaced only when all three parts are read and a date can be built from
                // them.
                if (std::sscanf(narrow, "%02d%02d%lf", &hh, &mm, &ss) == 3) {
                    if (auto when = FrameworkDateTime(year, month, day, hh, mm, static_cast<int>(std::lround(ss))))
                        w.position.time = *when;
                }
                PublishData(0);
            }
            return 0;
        }
        const bool gsa = f1.Right(3) == L"GSA";
        const bool gsv = f1.Right(3) == L"GSV";
        const int variant = m_variant.load();
        if (gsa && (f1 == L"$GNGSA" || f1 == L"$GPGSA")) {
            auto dops = [&] {
                double pdop = 0, hdop = 0, vdop = 0;
                GetFieldDouble(s, 16, pdop);
                GetFieldDouble(s, 17, hdop);
                GetFieldDouble(s, 18, vdop);
                // A PDOP above 9999 is taken as no usable geometry, and all three values are
                // cleared together.
                if (pdop > 9999)
                    pdop = hdop = vdop = 0;
                w.satellites.pdop = pdop;
                w.satellites.hdop = hdop;
                w.satellites.vdop = vdop;
            };
            if (variant == 2) {
                dops();
                int system = 0;
                if (GetFieldInt(s, 20, system) && system >= 1 && system <= 4) {
                    // Each constellation has its own list, at index 0 to 3, replaced as a whole by
                    // every new sentence. The last GSV sentence of that constellation reads it to
                    // mark the used satellites.
                    DataGSA& list = m_gsa[system - 1];
                    list.Reset();
                    for (int f = 4; f <= 15; ++f) {
                        int id = 0;
                        CString field;
                        if (GetField(s, f, field) && GetFieldInt(s, f, id))
                            list.Add(id);
                    }
                }
                // For the one-time GSA request the sentence itself is the answer that ends the
                // command; ParseGnssReply leaves it pending at the acknowledgement.
                status = 0;
                return pending == L"LOG,GSA,ONCE" ? 1 : 0;
            }
            if (variant == 1 || f1 == L"$GNGSA") {
                int used = 0;
                int mode = 0;
                GetFieldInt(s, 3, mode);
                for (int f = 4; f <= 15; ++f) {
                    CString field;
                    used += GetField(s, f, field);
                }
                // Fewer than four filled satellite fields cannot make a position, so the used list
                // is emptied instead of extended.
                if (used < 4) {
                    // While m_satellitesRequest is set, a sentence that would begin a new list is
                    // passed over, and the list being used for that request stays unchanged.
                    m_used.clear();
                } else if (!(m_satellitesRequest && m_gngsaCounter == 0)) {
                    // Two GNGSA sentences form a pair. The first empties the list, stores the DOPs
                    // and sets the counter; the second finds the counter at 1, resets it and
                    // appends its ids. With 8 and 6 ids m_used ends at 14. The second one also
                    // sets m_glonassGsaSeen, which makes the GSV part wait for the GLGSV
                    // sentences.
                    if (m_gngsaCounter != 0) {
                        m_gngsaCounter = 0;
                        m_glonassGsaSeen = true;
                    } else {
                        m_used.clear();
                        if (f1 == L"$GNGSA")
                            m_gngsaCounter = 1;
                        m_glonassGsaSeen = false;
                        dops();
                        status = 0;
                        PublishData(0);
                    }
                    for (int f = 4; f <= 15; ++f) {
                        int id = 0;
                        CString field;
                        if (GetField(s, f, field) && GetFieldInt(s, f, id) &&
                            static_cast<int>(m_used.size()) < kMaxUsedIds)
                            m_used.push_back(id);
                    }
                }
                status = 0;
                return pending == L"LOG,GSA,ONCE" ? 1 : 0;
            }
            return 0;
        }
        if (gsv) {
            int total = 0, number = 0;
            if (!GetFieldInt(s, 2, total) || !GetFieldInt(s, 3, number))
                return 0;
            if (variant == 2) {
                const int system = f1 == L"$GPGSV"   ? 2
                                   : f1 == L"$GLGSV" ? 4
                                   : f1 == L"$GAGSV" ? 8
                                   : f1 == L"$BDGSV" ? 16
                                                     : 0;
                if (system == 0)
                    return 0;
                // Sentence number 1 lets AddGroups empty the list, which it does for GPS only. The
                // other constellations append, so GPS has to come first in a cycle.
                AddGroups(s, system, number == 1);
                status = 0;
                // Marking waits for the last sentence of the constellation, when its satellites
                // are all in the list.
                if (number != total)
                    return 0;
                const int index = system == 2 ? 0 : system == 4 ? 1 : system == 8 ? 2 : 3;
                m_gsa[index].MarkUsed(w.satellites, system);
                m_gsv.Mark(system);
                w.satellites.Sort();
                if (pending != L"LOG,GSV,ONCE")
                    return 0;
                // A one-time GSV request ends, and the list is published, at the constellation
                // that m_gsv names as the latest, not at the first complete one.
                const int last = m_gsv.IsLatest(system) ? 1 : 0;
                if (last)
                    PublishData(0);
                return last;
            }
            if (variant == 1 && f1 == L"$GPGSV") {
                if (number == 1)
                    w.satellites.RemoveAll();
                AddGroups(s, 2, false);
                // Without a second GSA sentence no GLGSV is awaited and the last GPGSV completes
                // the list. Otherwise the GLGSV branch below finishes it.
                if (number == total && !m_glonassGsaSeen) {
                    FinishVariant1();
                    status = 0;
                    return pending == L"LOG,GSV,ONCE" ? 1 : 0;
                }
                return 0;
            }
            if (variant == 1 && f1 == L"$GLGSV" && m_glonassGsaSeen) {
                AddGroups(s, 4, false);
                if (number == total) {
                    FinishVariant1();
                    status = 0;
                    return pending == L"LOG,GSV,ONCE" ? 1 : 0;
                }
            }
            return 0;
        }
        if (s.Left(21) == L"WRITE FILE SUCCESSFUL") {
            CString t = s;
            // With the blanks turned into commas, the three words of the message are fields 1 to 3
            // and the number after them is field 4.
            t.Replace(L" ", L",");
            std::uint32_t used = 0;
            if (GetFieldULong(t, 4, used)) {
                // The subtraction is done in signed 64 bits: a used value of 4000000 gives -62232,
                // where unsigned arithmetic would wrap to a huge number.
                GetFileList().SetMemoryFree(static_cast<int>(3937768 - static_cast<long long>(used)));
                GetFileList().SetMemorySize(3859968);
            }
            status = 0;
            return 1;
        }
        if (pending == L"GET,NETWORK.MOUNTPOINTLIST") {
            // The header line of the source table empties the old list, and each "STR;" line after
            // it adds one mountpoint. These lines return 0; the command ends with its "@GNSS"
            // reply.
            if (s.Find(L"SOURCETABLE") >= 0 && s.Find(L"OK") >= 0) {
                GetSourcetable().RemoveAll();
            } else if (s.Left(4) == L"STR;") {
                G2DataNTRIPMountpoint m;
                if (G2Internet::ParseSourcetableRecord(text.c_str(), m) == 1)
                    GetSourcetable().AddMountpoint(m);
            }
        }
        return 0;
    }

    if (f1 == L"@GEREF") {
        GetFieldDouble(s, 2, w.correction.referencePosition.latitude);
        GetFieldDouble(s, 3, w.correction.referencePosition.longitude);
        GetFieldDouble(s, 4, w.correction.referencePosition.height);
        PublishData(0);
        status = 0;
        return 0;
    }
    if (f1 != L"@GNSS") {
        // This reply does not begin with "@GNSS", so ParseGnssReply would never see it; it is
        // matched here as literal text.
        if (s.Left(21) == L"@SET,NETWORK.RESET,OK" && pending == L"SET,NETWORK.RESET") {
            status = 0;
            return 1;
        }
        if (f1 == L"@GEVCV") {
            for (int i = 0; i < 9; ++i)
                GetFieldDouble(s, 2 + i, w.position.covariance[i]);
            PublishData(0);
            status = 0;
        }
        return 0;
    }
    return ParseGnssReply(s, pending, status);
}

void G2Tarvel::AddGroups(const CString& s, int system, bool emptyFirst)
{
    G2DataSatelliteList& list = Work().satellites;
    int current = system;
    for (int g = 0; g < 4; ++g) {
        // Each satellite takes four fields (id, elevation, azimuth, SNR) from field 5 on, so the
        // groups start at 5, 9, 13 and 17. A group lacking one of the first three is skipped; a
        // missing SNR does not drop the satellite.
        const int f = 5 + 4 * g;
        G2DataSatellite sat;
        if (!GetFieldInt(s, f, sat.id) || !GetFieldInt(s, f + 1, sat.elevation) ||
            !GetFieldInt(s, f + 2, sat.azimuth))
            continue;
        GetFieldDouble(s, f + 3, sat.snr[0]);
        // NMEA reports SBAS satellites in the GPS sentence as 33 to 64. They are stored as system
        // 32 under their PRN, 87 higher: 33 becomes 120.
        if (system == 2 && sat.id >= 33 && sat.id <= 64)
            current = 32;
        if (current == 32)
            sat.id += 87;
        sat.system = current;
        if (emptyFirst && g == 0 && current == 2)
            list.RemoveAll();
        list.AddSatellite(sat);
    }
}

// Closes a variant 1 cycle: the used flags are cleared and set again from the ids the GSA
// sentences gathered in m_used. Resetting the counter makes the next GNGSA start a new list.
void G2Tarvel::FinishVariant1()
{
    G2DataSatelliteList& list = Work().satellites;
    list.ClearUsed();
    for (int id : m_used)
        list.SetUsed(id, 1, 1);
    list.Sort();
    m_gngsaCounter = 0;
    PublishData(0);
}

int G2Tarvel::ParseBinary(const unsigned char* f, int length)
{
    // Ten bytes are needed before the header length at offset 3 and the message length at offsets
    // 8 and 9 can be read.
    if (length < 10)
        return 0;
    const int header = f[3];
    const int message = GetUInt16(f, 8, 0);
    // The frame must hold header, message and four CRC bytes before the CRC is computed, or the
    // reads would pass its end. A 28-byte header and a 72-byte message need 104 bytes, with the
    // CRC at offset 100. The minimum header of 20 also covers the week and time fields read below.
    if (header < 20 || length < header + message + 4) {
        Reject("binary length", "binary", 6);
        return 0;
    }
    if (Crc32(f, header + message) != GetUInt32(f, header + message, 0)) {
        Reject("binary CRC", "binary", 6);
        return 0;
    }
    const int id = GetUInt16(f, 4, 0);
    const unsigned char* d = f + header;
    G2Data& w = Work();
    if (id == 42 && message >= 66) {
        // The header carries milliseconds of the GPS week, rounded here to whole seconds:
        // 345599800 becomes 345600.
        w.position.time = GpsWeekToDateTime(GetUInt16(f, 14, 0), std::round(GetUInt32(f, 16, 0) * 0.001));
        const std::uint32_t st = GetUInt32(d, 0, 0);
        if (st == 0 || st == 13)
            w.position.solutionType = SolutionOfType(GetUInt32(d, 4, 0), w.position.solutionType);
        else
            w.position.solutionType = 2;
        w.position.position.latitude = Le64Double(d + 8);
        w.position.position.longitude = Le64Double(d + 16);
        const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightARP) : 0.0;
        // As with GGA, height plus undulation gives the ellipsoidal height, less the antenna
        // height, which is 0 without a configuration.
        w.position.position.height = Le64Double(d + 24) + Le32Float(d + 32) - antenna;
        w.position.antennaHeight = antenna;
        w.position.antennaHeightKind = 2;
        w.position.position.sdNorth = Le32Float(d + 40);
        w.position.position.sdEast = Le32Float(d + 44);
        w.position.position.sdHeight = Le32Float(d + 48);
        double age = Le32Float(d + 56);
        // Position type 18 arrives here as 64 and is stored as 32 without an age, whereas type 17
        // is also 32 but keeps its age. An age of exactly 0 counts as no corrections, as in GGA.
        if (w.position.solutionType == 64) {
            w.position.solutionType = 32;
            age = -1.0;
        } else if (age == 0.0) {
            age = -1.0;
        } else {
            CountEpoch(age);
        }
        w.correction.age = age;
        w.satellites.satellitesUsed = d[65];
        // Placed after the other assignments so that fewer than four satellites override any
        // solution code chosen above.
        if (d[65] < 4)
            w.position.solutionType = 2;
        ComputeBaseline();
        PublishData(1);
    } else if (id == 175 && message >= 41) {
        if (IsBinaryModel()) {
            // The station id fills up to five bytes with no guaranteed terminator; the sixth,
            // zeroed byte ends the string.
            char station[6] = {};
            std::memcpy(station, d + 36, 5);
            w.correction.referenceStation = CString(station);
        }
        const std::uint32_t st = GetUInt32(d, 0, 0);
        const std::uint32_t health = GetUInt32(d, 28, 0);
        // The old reference position is cleared before a new one may be stored, so a station
        // reported invalid or not working leaves no outdated coordinates behind.
        if (st != 0 || health == 7)
            w.correction.referencePosition.Clear();
        if (st != 0) {
            w.correction.solutionModeText = L"INVALID";
        } else {
            if (health != 7) {
                CGPSPosition geodesy;
                double lat = 0, lon = 0, h = 0;
                // The log holds earth-centred X, Y and Z, converted here to latitude, longitude
                // and height. If the conversion fails, the previous position stays.
                if (geodesy.CartesianToGeodetic(Le64Double(d + 4), Le64Double(d + 12), Le64Double(d + 20), &lat, &lon,
                                                &h)) {
                    w.correction.referencePosition.latitude = lat;
                    w.correction.referencePosition.longitude = lon;
                    w.correction.referencePosition.height = h;
                }
            }
            static const int kPercent[] = {100, 75, 50, 33, 20, 10};
            // The codes 6 and 7 go first, then a correction age of 60 seconds or more, and only
            // then the percentage: code 2 reads "Health: 50%". Codes above 7 show 0%, which also
            // keeps the index inside the table.
            if (health == 6)
                w.correction.solutionModeText = L"Un-monitored";
            else if (health == 7)
                w.correction.solutionModeText = L"Not Working";
            else if (w.correction.age >= 60.0)
                w.correction.solutionModeText = L"Suspect";
            else
                w.correction.solutionModeText.Format(L"Health: %d%%", health <= 5 ? kPercent[health] : 0);
        }
        static const wchar_t* kFormats[] = {L"None", L"RTCMv2", L"RTCA", L"CMR", L"RTCMv3", L"Novatel X"};
        const std::uint32_t type = GetUInt32(d, 32, 0);
        w.correction.format = type <= 5 ? kFormats[type] : L"Unknown";
        PublishData(0);
    }
    // Binary logs only update the working data; they never complete a command.
    return 0;
}

int G2Tarvel::ParseGnssReply(const CString& s, const CString& pending, int& status)
{
    CString word, key, f4, f5;
    GetField(s, 2, word);
    GetField(s, 3, key);
    const int count = CountFields(s);
    // The last field is the checksum, so the receiver's "OK" stands one before it, however many
    // values the reply repeats.
    auto nextToLast = [&] {
        CString v;
        GetField(s, count - 1, v);
        return v;
    };
    if (word == L"GET") {
        // A reply lacking its result or value field is ignored and the command stays pending.
        if (!GetField(s, 4, f4) || !GetField(s, 5, f5))
            return 0;
        if (f4 != L"OK") {
            status = 1;
            int list = 0;
            if (key == L"NETWORK.MOUNTPOINTLIST" && GetFieldInt(s, 5, list))
                m_listStatus.store(list);
        } else {
            // The value is stored before the reply is compared with the pending command, so
            // answers to other queries are kept too.
            StoreGet(key, f5);
            status = 0;
            PublishData(0);
        }
        // A GETALL command is ended by whichever GET reply comes first; a plain GET needs the same
        // key.
        return pending.Left(6) == L"GETALL" || pending == L"GET," + key ? 1 : 0;
    }
    if (word == L"SET") {
        CString c1, c2, c3, r4;
        GetField(pending, 1, c1);
        GetField(pending, 2, c2);
        const bool value = GetField(pending, 3, c3) != 0;
        GetField(s, 4, r4);
        // The reply must repeat the command's key and, if the command had one, its value.
        // "SET,GPS.GLONASS,ENABLE" is not ended by a reply for DISABLE, while a command without a
        // value matches on the key alone.
        if (c1 != word || c2 != key || (value && c3 != r4))
            return 0;
        status = nextToLast() == L"OK" ? 0 : 1;
        int code = 0;
        // The code of a refused recording start goes into the same field that the
        // DEVICE.RECORD.STATUS query fills.
        if (status == 1 && pending == L"SET,DEVICE.RECORD.STARTRECORD" && GetFieldInt(s, 5, code))
            m_recordStatus.store(code);
        return 1;
    }
    if (word == L"LOG" || word == L"UNLOG") {
        if (!GetField(s, 3, key) || !GetField(s, 4, f4) || !GetField(s, 5, f5))
            return 0;
        // Rebuilds the command from the reply to compare it with the pending one.
        // "@GNSS,LOG,GGA,ONTIME,1000,OK" plus checksum gives "LOG,GGA,ONTIME,1000". With five
        // fields or fewer, field 4 is already the result and is left out.
        CString rebuilt = word + L"," + key;
        if (count > 5) {
            rebuilt += L"," + f4;
            if (f4 == L"ONTIME")
                rebuilt += L"," + f5;
        }
        if (rebuilt != pending)
            return 0;
        // For one-time GSA and GSV requests this is just the acknowledgement; the data sentence
        // that follows ends the command.
        if (f4 == L"ONCE" && (key == L"REFSTATIONB" || key == L"GSA" || key == L"GSV"))
            return 0;
        status = nextToLast() == L"OK" ? 0 : 1;
        return 1;
    }
    if (word == L"UNLOGALL") {
        if (pending != L"UNLOGALL")
            return 0;
        CString r;
        status = GetField(s, 3, r) && r == L"OK" ? 0 : 1;
        return 1;
    }
    return 0;
}

void G2Tarvel::StoreGet(const CString& key, const CString& value)
{
    G2Data& w = Work();
    G2DataHardware& h = w.hardware;
    if (key == L"DEVICE.INFO.SERIAL") {
        h.infoTexts[0] = value;
    } else if (key == L"DEVICE.INFO.HARDWARE_VER") {
        h.infoTexts[1] = value;
        // The variant decides how GSA and GSV sentences are read. While it is 0, GSV sentences are
        // ignored.
        m_variant.store(value.Find(L"TVS20") >= 0 ? 2 : value.Find(L"TVS10") >= 0 ? 1 : 0);
    } else if (key == L"DEVICE.INFO.FIRMWARE_VER") {
        h.infoTexts[2] = value;
    } else if (key == L"GPS.INFO.MODEL") {
        h.infoTexts[3] = value;
    } else if (key == L"GPS.INFO.HARDWARE_VER") {
        h.infoTexts[4] = value;
    } else if (key == L"GPS.INFO.FIRMWARE_VER") {
        h.infoTexts[5] = value;
    } else if (key == L"ANTENNA.TYPE") {
        h.infoTexts[6] = value;
    } else if (key == L"DEVICE.POWER_SOURCE") {
        h.powerTexts[0] = value;
    } else if (key == L"DEVICE.POWER_LEVEL") {
        h.powerTexts[1] = value;
    } else if (key == L"RADIO.INFO.MODEL") {
        h.infoTexts[7] = value;
    } else if (key == L"NETWORK.INFO.MODEL") {
        h.infoTexts[8] = value;
    } else if (key == L"GPS.BASE.POSITION") {
        CString t = value;
        t.Replace(L"|", L",");
        // The value lists longitude first: "11.5|48.1|520" puts 11.5 in field 6, 48.1 in field 7
        // and 520 in field 8.
        t = L"X,X,X,X,X," + t;  // the value's fields counted from 6
        std::lock_guard<std::mutex> lock(m_textMutex);
        GetFieldDouble(t, 7, m_basePosition.latitude);
        GetFieldDouble(t, 6, m_basePosition.longitude);
        GetFieldDouble(t, 8, m_basePosition.height);
    } else if (key == L"DEVICE.SYS_MODE") {
        m_systemMode.store(value == L"STATIC" ? 0 : value == L"BASE" ? 1 : value == L"ROVER" ? 2 : -1);
    } else if (key == L"DEVICE.CUR_DATALINK") {
        m_dataLink.store(value == L"NETWORK" ? 1
                         : value == L"UHF"   ? 2
                         : value == L"EXT"   ? 3
                         : value == L"BLUE"  ? 4
                         : value == L"DUAL"  ? 5
                                             : -1);
    } else if (key == L"DEVICE.RECORD.STATUS") {
        m_recordStatus.store(_wtoi(value));
    } else if (key == L"NETWORK.STATUS") {
        m_networkStatus.store(_wtoi(value));
    } else if (key == L"NETWORK.LOCAL_IP" || key == L"NETWORK.LOCAL_NUMBER") {
        structProfileG2* profile = GetProfile();
        if (profile) {
            if (key == L"NETWORK.LOCAL_IP")
                CopyBounded(profile->PPP.IPAddress, value);
            else
                CopyBounded(profile->Mobile.DialNumber, value);
        }
    } else if (key == L"NETWORK.MOUNTPOINTLIST") {
        m_listStatus.store(0);
    } else if (key == L"DEVICE.LOGLIST") {
        // "GGA:1000|GSA:0|..." read as name, rate pairs; a pair is taken only
        // where its name stands in the receiver's fixed order.
        CString t = value;
        t.Replace(L":", L",");
        t.Replace(L"|", L",");
        static const wchar_t* kNames[8] = {L"GGA", L"GSA", L"GSV", L"ZDA", L"GST", L"GLL", L"RMC", L"VTG"};
        // Where each of those goes among ZDA, GGA, GSA, GSV, VTG, GLL, GST, RMC.
        static const int kSlot[8] = {1, 2, 3, 0, 6, 5, 7, 4};
        std::lock_guard<std::mutex> lock(m_nmeaMutex);
        for (int i = 0; i < 8; ++i) {
            CString name;
            int ms = 0;
            // Name and rate of pair i are fields 2i + 1 and 2i + 2. In "GGA:1000|GSA:0" pair 1 is
            // fields 3 and 4, and its rate goes to slot 2. A pair that is missing or out of place
            // leaves the stored rate alone.
            if (GetField(t, 2 * i + 1, name) && name == kNames[i] && GetFieldInt(t, 2 * i + 2, ms))
                m_nmeaRates[kSlot[i]] = MsToLogRate(ms);
        }
    } else if (key == L"EXTERNAL.BAUD") {
        std::lock_guard<std::mutex> lock(m_nmeaMutex);
        m_nmeaBaud = value == L"9600"     ? 2048
                     : value == L"19200"  ? 8192
                     : value == L"38400"  ? 0x4000
                     : value == L"57600"  ? 0x40000
                     : value == L"115200" ? 0x20000
                                          : 0;
    } else if (key == L"GPS.GLONASS" || key == L"GPS.BEIDOU" || key == L"GPS.SBAS") {
        // Bits are only added here; a value other than ENABLE clears nothing, so the mask has to
        // be zeroed before a new round of queries.
        if (value == L"ENABLE")
            m_enabled.fetch_or(key == L"GPS.GLONASS" ? 4 : key == L"GPS.BEIDOU" ? 0x10 : 0x20);
    } else if (key == L"GPS.REFSTATION.ANTENNA_TYPE") {
        w.correction.sourceText = value;
    } else if (key == L"RADIO.CHANNEL" && m_radioBlock) {
        m_radioBlock->currentChannel = _wtoi(value);
    } else if (key == L"RADIO.FREQUENCY" && m_radioBlock) {
        CString t = value;
        t.Remove(L'"');
        t.Replace(L"|", L",");
        // The count restarts at 0 and always ends at 8, because a channel without a value in the
        // reply is stored with frequency 0.
        m_radioBlock->channelCount = 0;
        for (int c = 1; c <= 8; ++c) {
            double f = 0;
            GetFieldDouble(t, c, f);
            RadioSettings::Channel& ch = m_radioBlock->channels[c - 1];
            ch.frequency = f;
            ch.label.Format(L"%d", c);
            ++m_radioBlock->channelCount;
        }
    }
}

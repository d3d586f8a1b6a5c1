// The GREIS line parser: split replies, acknowledgements, text messages,
// parameter replies, NMEA satellite sentences and the answers of the links.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Greis.h"
#include "app/gnss/drivers/G2Novatel3.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"
#include "ui/CLoadStr.h"

namespace {

bool StartsWith(const CString& s, const wchar_t* prefix)
{
    const int n = static_cast<int>(std::wcslen(prefix));
    return s.GetLength() >= n && s.Left(n) == prefix;
}
bool EndsWith(const CString& s, const wchar_t* suffix)
{
    const int n = static_cast<int>(std::wcslen(suffix));
    return s.GetLength() >= n && s.Right(n) == suffix;
}
bool Has(const CString& s, const wchar_t* part) { return s.Find(part) >= 0; }
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

CString Without(CString s, wchar_t c)
{
    s.Remove(c);
    return s;
}

CString Voltage(double volts)
{
    CString t;
    t.Format(L"%.1fV", volts);
    return t;
}

// The value after key in a brace group read as key, value, key, value...;
// everyKey: every field is tried as a key, not only the odd ones.
bool GroupValue(const CString& group, const wchar_t* key, CString& out, bool everyKey = false)
{
    const int n = G2Base::CountFields(group);
    // In a,b,b,7 with the key b, stepping by two compares fields 1 and 3 and returns 7, while
    // everyKey meets the b in field 2 first and returns the b after it. The last field is not
    // tried, as nothing follows it.
    for (int i = 1; i < n; i += everyKey ? 1 : 2) {
        CString k;
        if (G2Base::GetField(group, i, k) && k == key)
            return G2Base::GetField(group, i + 1, out) == 1;
    }
    return false;
}

}  // namespace

int G2Greis::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    const int n = static_cast<int>(strnlen(frame, static_cast<size_t>(length)));
    if (VerifyChecksum(frame, n) == 0) {
        m_rejected.fetch_add(1);
        char line[160];
        std::snprintf(line, sizeof line, "GREIS checksum failed: %.*s", n < 100 ? n : 100, frame);
        WriteTrace(line, -1, 3);
        return 0;
    }
    CString line;
    // Going through unsigned char keeps a byte above 127 at 128 to 255 instead of sign-extending
    // it.
    for (int i = 0; i < n; ++i)
        line += static_cast<wchar_t>(static_cast<unsigned char>(frame[i]));
    // A text message or NMEA sentence that carries its own checksum is whole:
    // it neither continues nor ends a split reply.
    const bool whole = (n > 9 && frame[5] == ',' && frame[n - 3] == '@') || (n > 0 && frame[0] == '$');
    return ParseLine(line, whole, status);
}

// Joins split replies, tests for an acknowledgement and then offers the line to the handlers by
// the marks it contains, so several may act on one line and a later one can replace the status of
// an earlier. done is returned after they have stored their values.
int G2Greis::ParseLine(CString line, bool whole, int& status)
{
    const std::string pending = PendingCommand();
    const bool javad = IsJavad();

    // A split reply whose command's wait has ended is stale.
    if (!m_pendingReply.IsEmpty() && m_pendingGeneration != m_sendGeneration.load())
        m_pendingReply.Empty();

    // For a whole line the collected part is set aside in held, which makes m_pendingReply look
    // empty to the joining steps, and is put back after them. Without this a NAVPOS arriving
    // between two parts of a file list would be glued into it.
    CString held;
    if (whole)
        std::swap(held, m_pendingReply);
    // A continuation repeats the header and the tag, which have to go before the parts are joined:
    // RE040%req%/log={a,{1}, followed by RE00A%req%b,{2}} gives RE040%req%/log={a,{1},b,{2}}. With
    // no closing per cent sign the rest of the line is dropped.
    if (StartsWith(line, L"RE") && !m_pendingReply.IsEmpty()) {
        line.Delete(0, 5);
        line.TrimLeft();
        if (StartsWith(line, L"%")) {
            const int close = line.Find(L'%', 1);
            line.Delete(0, close < 0 ? line.GetLength() : close + 1);
            line.TrimLeft();
        }
    }
    if (!whole && (EndsWith(line, L",") || (javad && EndsWith(line, L"{")))) {
        // A reply that never ends must not grow without bound.
        if (m_pendingReply.GetLength() + line.GetLength() > 64 * 1024)
            m_pendingReply.Empty();
        else
            m_pendingReply += line;
        // Ties the held part to the latest command sent; the next one changes the counter, and the
        // part is dropped when another line arrives.
        m_pendingGeneration = m_sendGeneration.load();
        return 0;
    }
    if (!m_pendingReply.IsEmpty()) {
        line = m_pendingReply + line;
        m_pendingReply.Empty();
    }
    if (whole)
        std::swap(held, m_pendingReply);
    // Fields are separated by commas, so adjacent groups would otherwise not be read as separate
    // fields.
    if (javad)
        line.Replace(L"}{", L"},{");

    int done = 0;
    if (javad) {
        // The pending command must itself begin with %ack%, so a late acknowledgement does not
        // complete a %req% query. For this family a query is completed by the handler that
        // recognises its parameter.
        if (EndsWith(line, L"%ack%") && pending.rfind("%ack%", 0) == 0) {
            status = StartsWith(line, L"RE") ? 0 : 1;
            done = 1;
        }
    } else if (line.GetLength() >= 10) {
        // The tag follows the five header characters. A poll such as %req-connected% gives %req-
        // here and is left to ParseLinks, which compares the state; a plain %req% is complete at
        // once, and its values are still stored below.
        const CString tag = line.Mid(5, 5);
        if (tag == L"%ack%" || tag == L"%req%") {
            status = StartsWith(line, L"RE") ? 0 : 1;
            done = 1;
        }
    }

    CString kind;
    GetField(line, 2, kind);
    if (kind == L"NAVPOS")
        ParseNavPos(line);
    if (kind == L"BASLIN") {
        G2Data& w = Work();
        CString v;
        // Anything but V in field 5 publishes a zero vector, so an old baseline does not stay in
        // the data.
        const bool valid = GetField(line, 5, v) && v == L"V";
        for (int i = 0; i < 3; ++i) {
            w.position.vector[i] = 0.0;
            if (valid)
                GetFieldDouble(line, 7 + i, w.position.vector[i]);
        }
        PublishData(0);
    }
    if (kind == L"POSCOV") {
        G2Data& w = Work();
        CString v;
        double c[9] = {};
        if (GetField(line, 5, v) && v == L"V") {
            double d[8] = {};
            // The matrix is symmetric: fields 7, 8 and 9 go to the diagonal c[0], c[4] and c[8].
            // Field 11 lands in d[4] and fills c[1] and c[3], field 12 fills c[2] and c[6], field
            // 14 fills c[5] and c[7]. Fields 10 and 13 are not used.
            for (int f : {7, 8, 9, 11, 12, 14})
                GetFieldDouble(line, f, d[f - 7]);
            c[0] = d[0], c[4] = d[1], c[8] = d[2];
            c[1] = c[3] = d[4];
            c[2] = c[6] = d[5];
            c[5] = c[7] = d[7];
        }
        std::memcpy(w.position.covariance, c, sizeof c);
        PublishData(0);
    }
    if (Has(line, L"$GPGSA") || Has(line, L"$GNGSA") || Has(line, L"$GPGSV") || Has(line, L"$GLGSV"))
        ParseGsaGsvSentence(line, status, done);
    if (kind == L"DLINK")
        ParseDlink(line, status, done);
    if (Has(line, L"%/"))
        ParseParameter(line, status, done);
    if (Has(line, javad ? L"%req%/par/net/tcpcl/ntrip/table" : L"%req-sourcetable%/par/ntrip/caster/table"))
        ParseSourcetableLine(line, status, done);
    if (javad)
        ParseRadioReply(line, status, done);
    ParseLinks(line, pending, status, done);
    // The radio module's answers are recognised by the command that is pending, not by a GREIS
    // tag, so with none pending there is nothing to match.
    if (!javad && !pending.empty())
        ParseRadioModule(line, pending, status, done);
    return done;
}

void G2Greis::ParseNavPos(const CString& original)
{
    const CString line = Without(original, L'"');
    G2Data& w = Work();
    CString time;
    if (GetField(line, 4, time)) {
        // The older family's time of a position follows the OEM3 rule (no
        // time without six digits); the newer one keeps the clock's time of
        // day for a short text.
        const double t = IsJavad() ? G2Novatel3::MakeFixTime(CString(), time) : MakeDateTime(CString(), time);
        if (t >= 0.0)
            w.position.time = t;
    }
    int flag = 1;
    // A missing flag counts as bad, like a value other than 0: the solution is reset and published
    // at once, and the position fields of such a line are not read.
    if (!GetFieldInt(line, 5, flag) || flag != 0) {
        w.ResetSolution();
        PublishData(1);
        return;
    }
    CString type;
    GetField(line, 6, type);
    // The first letter decides; an empty or unknown type stays at 2. C and D share 32, the code
    // SetElevationMask compares with the profile.
    UINT solution = 2;
    const wchar_t c = type.IsEmpty() ? L' ' : type[0];
    if (c == L'A')
        solution = 8;
    else if (c == L'C' || c == L'D')
        solution = 32;
    else if (c == L'F')
        solution = 2048;
    else if (c == L'R')
        solution = 32768;
    w.position.solutionType = solution;

    CString group;
    int a = 0, b = 0;
    // Both counts have to be readable, else the old total stays; {8,6} gives 14.
    if (GetField(line, 7, group) && GetFieldInt(group, 1, a) && GetFieldInt(group, 2, b))
        w.satellites.satellitesUsed = a + b;
    CString lat, lon;
    if (GetField(line, 9, lat))
        w.position.position.latitude = ParseGreisAngle(lat);
    if (GetField(line, 10, lon))
        w.position.position.longitude = ParseGreisAngle(lon);
    double height = 0.0;
    if (GetFieldDouble(line, 11, height)) {
        const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
        // A height of 105.000 with an antenna of 2.000 is stored as 103.000. The antenna height
        // and its kind are kept beside it, which allows the subtraction to be undone.
        w.position.position.height = height - antenna;
        w.position.antennaHeight = antenna;
        w.position.antennaHeightKind = CGPSConfig::HeightL1;
    }
    double hdop = 0.0, vdop = 0.0;
    const bool h = GetFieldDouble(line, 14, hdop) == 1, v = GetFieldDouble(line, 15, vdop) == 1;
    if (h)
        w.satellites.hdop = hdop;
    if (v)
        w.satellites.vdop = vdop;
    // Combined from the two parts, for example 0.6 and 0.8 to 1.0; with one missing the old value
    // stays.
    if (h && v)
        w.satellites.pdop = std::sqrt(hdop * hdop + vdop * vdop);
    double sd = 0.0;
    if (GetFieldDouble(line, 16, sd))
        w.position.position.sdNorth = w.position.position.sdEast = sd;
    if (GetFieldDouble(line, 17, sd))
        w.position.position.sdHeight = sd;
    double value = 0.0;
    // Kilometres per hour to metres per second: 36 becomes 10.
    if (GetFieldDouble(line, 18, value))
        w.position.speed = value / 3.6;
    if (GetFieldDouble(line, 20, value))
        w.position.course = value;
    if (GetFieldDouble(line, 26, value))
        w.correction.age = value;

    // A new solution type makes this family's messages be requested again. The type is recorded,
    // so one change causes one request, and the running flag keeps stopped outputs from being
    // started here.
    if (!IsJavad() && static_cast<int>(solution) != m_lastSolution && m_outputsRunning.load() == 1) {
        m_lastSolution = static_cast<int>(solution);
        StartOutputs();
    }
    PublishData(1);
}

// A $GPGSA fills the used list and completes the GSA command, and the last $GPGSV then completes
// the GSV one. With $GNGSA the first sentence sets m_gsaFlag and waits for a second; the GSV
// command is then complete at the last $GLGSV, after the GPS sentences have gone into the same
// list.
void G2Greis::ParseGsaGsvSentence(const CString& line, int& status, int& done)
{
    G2Data& w = Work();
    auto appendUsed = [&] {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        for (int f = 4; f <= 15; ++f) {
            int id = 0;
            if (GetFieldInt(line, f, id) && static_cast<int>(m_used.size()) < kMaxUsedSatellites)
                m_used.push_back(id);
        }
    };
    if (Has(line, L"$GPGSA")) {
        {
            // This scope ends the lock before appendUsed takes the same mutex, which is not
            // recursive.
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_used.clear();
        }
        appendUsed();
        status = 0;
        done = 1;
        return;
    }
    if (Has(line, L"$GNGSA")) {
        if (m_gsaFlag.load() == 0) {
            m_gsaFlag.store(1);
            {
                std::lock_guard<std::mutex> lock(m_stateMutex);
                m_used.clear();
            }
            appendUsed();
        } else {
            appendUsed();
            status = 0;
            done = 1;
        }
        return;
    }
    const bool gps = Has(line, L"$GPGSV");
    if (!gps && m_gsaFlag.load() != 1)
        return;
    int count = 0, number = 0;
    if (!GetFieldInt(line, 2, count) || !GetFieldInt(line, 3, number))
        return;
    G2DataSatelliteList& list = w.satellites;
    // The first GPS sentence empties the list; GLONASS sentences add to it and never clear it.
    if (gps && number == 1)
        list.RemoveAll();
    for (int k = 0; k < 4; ++k) {
        G2DataSatellite s;
        // Four fields per satellite from field 5 on, so the third one (k = 2) has id, elevation,
        // azimuth and signal in 13 to 16. A missing signal does not drop the satellite, a missing
        // angle does.
        const int f = 5 + 4 * k;
        if (!GetFieldInt(line, f, s.id) || !GetFieldInt(line, f + 1, s.elevation) ||
            !GetFieldInt(line, f + 2, s.azimuth))
            continue;
        GetFieldDouble(line, f + 3, s.snr[0]);
        s.system = IsJavad() ? (gps ? 2 : 4) : 1;
        list.AddSatellite(s);
    }
    if (number != count || (gps && m_gsaFlag.load() != 0))
        return;
    // The marks are set once the list is complete, because GSA came before the satellites it names
    // were in the list.
    list.ClearUsed();
    for (int id : UsedSatellites())
        list.SetUsed(id, 1, 1);
    if (!IsJavad())
        list.AssignSystemsFromIds();
    list.Sort();
    status = 0;
    PublishData(0);
    done = 1;
}

void G2Greis::ParseDlink(CString line, int& status, int& done)
{
    // Makes the checksum a field of its own; it would otherwise cling to the last one.
    line.Replace(L'@', L',');
    G2Data& w = Work();
    int links = 0;
    if (!GetFieldInt(line, 3, links) || links <= 0) {
        if (IsJavad())
            w.correction.referenceStation.Empty();
        w.correction.age = -1.0;
        w.correction.format = L"None";
        w.correction.messages = 0;
        w.correction.linkQuality = 0;
    } else {
        const int fields = CountFields(line);
        int chosen = 4;
        bool haveFourth = false;
        double best = 0.0;
        // Picks the link group with the smallest fourth value: 3, 1 and 1 in fields 4 to 6 choose
        // field 5, as a tie keeps the earlier. haveFourth is needed because best starts at 0,
        // which no positive value would beat. With none readable, field 4 is used.
        for (int f = 4; f < 4 + links && f <= fields; ++f) {
            CString group;
            double fourth = 0.0;
            if (!GetField(line, f, group) || !GetFieldDouble(group, 4, fourth))
                continue;
            if (!haveFourth || fourth < best) {
                haveFourth = true;
                best = fourth;
                chosen = f;
            }
        }
        CString group, format, id;
        if (GetField(line, chosen, group)) {
            GetField(group, 2, format);
            const wchar_t c = format.IsEmpty() ? L' ' : format[0];
            w.correction.format = c == L'R'   ? L"RTCM2"
                                  : c == L'T' ? L"RTCM3"
                                  : c == L'C' ? L"CMR"
                                  : c == L'J' ? L"JPS"
                                              : L"Unknown";
            if (GetField(group, 3, id))
                w.correction.referenceStation = id;
            std::uint32_t messages = 0;
            if (GetFieldULong(group, 5, messages))
                w.correction.messages = static_cast<int>(messages);
            GetFieldInt(group, 7, w.correction.linkQuality);
        }
        // Exactly zero for both angles counts as no reference position, and this family then names
        // no station. The reply to QueryReferenceStation fills the position.
        if (!IsJavad() && w.correction.referencePosition.latitude == 0.0 &&
            w.correction.referencePosition.longitude == 0.0)
            w.correction.referenceStation.Empty();
    }
    PublishData(0);
    if (IsJavad()) {
        status = 0;
        done = 1;
    }
}

void G2Greis::ReadGeo(const CString& group, G2DataPosGeod& out, bool& w84)
{
    CString datum, lat, lon;
    w84 = GetField(group, 1, datum) && datum == L"W84";
    // Cleared before the datum test, so another datum leaves no old coordinates behind. The group
    // has the layout that ReferencePositionGroup writes.
    out.Clear();
    if (!w84)
        return;
    if (GetField(group, 2, lat))
        out.latitude = ParseGreisAngle(lat);
    if (GetField(group, 3, lon))
        out.longitude = ParseGreisAngle(lon);
    GetFieldDouble(group, 4, out.height);
}

void G2Greis::ParseParameter(const CString& original, int& status, int& done)
{
    CString line = original;
    // With the equals sign as a comma the reply becomes two fields, path and value, a brace group
    // counting as one value however many entries it has; two is the test for that.
    line.Replace(L'=', L',');
    const int fields = CountFields(line);
    CString second;
    const bool two = fields == 2 && GetField(line, 2, second);
    G2Data& w = Work();
    const bool javad = IsJavad();
    auto complete = [&](bool publish) {
        status = 0;
        done = 1;
        if (publish)
            PublishData(0);
    };

    if (Has(line, L"%req%/par/pwr") && two) {
        CString value, nested;
        double volts = 0.0;
        if (GroupValue(second, L"ext", value) && GetFieldDouble(value, 1, volts))
            w.hardware.powerTexts[2] = Voltage(volts);
        auto batteries = [&](const CString& group) {
            CString v;
            double x = 0.0;
            if (GroupValue(group, L"a", v) && GetFieldDouble(v, 1, x))
                w.hardware.powerTexts[0] = Voltage(x);
            if (GroupValue(group, L"b", v) && GetFieldDouble(v, 1, x))
                w.hardware.powerTexts[1] = Voltage(x);
        };
        if (GroupValue(second, L"bat", nested))
            batteries(nested);
        // In the answer to /par/pwr/bat, which also matches this block, the keys a and b stand at
        // the top level without a bat group around them.
        if (!javad)
            batteries(second);
        complete(true);
    }
    if (Has(line, L"%req%/par/rcv") && two) {
        CString value, nested;
        if (GroupValue(second, L"id", value, true) || GroupValue(second, L"sn", value, true))
            w.hardware.infoTexts[1] = value;
        if (GroupValue(second, L"model", value, true))
            w.hardware.infoTexts[0] = value;
        if (GroupValue(second, L"ver", nested, true) && GroupValue(nested, L"main", value, true))
            w.hardware.infoTexts[2] = Without(value, L'"');
        complete(true);
    }
    if (Has(line, L"%req%/par/opts") && two) {
        CString nested;
        int current = 0;
        CString value;
        // A current value of 0 or an absent option leaves the mask as it was.
        if (GroupValue(second, L"_GLO", nested, true) && GroupValue(nested, L"cur", value, true) &&
            GetFieldInt(value, 1, current) && current > 0)
            m_availableConstellations.store(4);
        complete(false);
    }
    if (Has(line, L"%req%/par/pos/pd/ref/pos/geo") && two) {
        bool w84 = false;
        ReadGeo(second, w.correction.referencePosition, w84);
        complete(true);
    }
    if (Has(line, L"%req%/par/ref/pos/gps/geo") && two) {
        bool w84 = false;
        G2DataPosGeod geo;
        ReadGeo(second, geo, w84);
        {
            // The position and its datum flag change together under the lock, after the text has
            // been read into locals.
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_baseReference = geo;
            m_baseReferenceW84 = w84;
        }
        complete(false);
    }
    if (Has(line, L"%req%/par/base/mode")) {
        // The original text is searched, as line has a comma where the equals sign was.
        m_baseMode.store(Has(original, L"=on") ? 1 : 0);
        complete(false);
    }
    if (Has(line, L"%req%/par/dev/blk/a") && two) {
        CString value;
        std::uint32_t bytes = 0;
        // Bytes to units of 1024: 2097152 becomes 2048. A size of 0 is ignored and the old one
        // stays.
        if (GroupValue(second, L"size", value, true) && GetFieldULong(value, 1, bytes) && bytes > 0)
            GetFileList().SetMemorySize(static_cast<int>(bytes >> 10));
        if (GroupValue(second, L"free", value, true) && GetFieldULong(value, 1, bytes) && bytes > 0)
            GetFileList().SetMemoryFree(static_cast<int>(bytes >> 10));
        complete(false);
    }
    if (Has(line, L"%req%/log") && two) {
        G2DataFileList& files = GetFileList();
        files.RemoveAll();
        const int n = CountFields(second);
        // Names and their {size,date} groups alternate. A name without its group is kept with size
        // 0 for Javad and skipped for the other family.
        for (int i = 1; i <= n; i += 2) {
            G2DataFile file;
            if (!GetField(second, i, file.name))
                continue;
            CString nested;
            const bool hasNested = GetField(second, i + 1, nested) == 1;
            if (!hasNested && !javad)
                continue;
            file.size = 0;
            int size = 0;
            if (hasNested && GetFieldInt(nested, 1, size))
                file.size = size != 0 ? size / 1000 : 0;
            CString date;
            if (hasNested && GetField(nested, 2, date)) {
                // Turns 2024Y05M06D07h08m09s into 2024,05,06,07,08,09, so that the six parts can
                // be read as fields. Case matters: M is the month and m the minute. If a part is
                // missing the file is added without this time.
                for (const wchar_t* c : {L"Y", L"M", L"D", L"h", L"m", L"s"})
                    date.Replace(c, L",");
                int p[6] = {};
                bool all = true;
                for (int k = 0; k < 6; ++k)
                    all = all && GetFieldInt(date, k + 1, p[k]);
                if (all)
                    if (const auto d = FrameworkDateTime(p[0], p[1], p[2], p[3], p[4], p[5]))
                        file.time = *d;
            }
            files.AddFile(file);
        }
        complete(false);
    }
    const bool currentLog = Has(line, L"%req%/cur/log") || (!javad && Has(line, L"%req%/cur/file"));
    if (currentLog && fields >= 1) {
        if (two) {
            // Drops the five characters of /log/, so /log/abc gives abc; a value of five or fewer
            // characters means no current file.
            GetFileList().SetCurrentFile(second.GetLength() > 5 ? second.Mid(5) : CString());
            complete(false);
        } else if (!javad && fields == 1) {
            GetFileList().SetCurrentFile(CString());
            complete(false);
        }
    }
    if (!javad && Has(line, L"%req%/cur/term") && two) {
        CString path = second;
        path.Replace(L'/', L',');
        CString letter;
        // The leading slash makes field 1 empty, so /dev/ser/a has its port letter in field 4.
        if (GetField(path, 4, letter)) {
            for (const wchar_t* p : {L"a", L"b", L"c", L"d"})
                if (Has(letter, p)) {
                    SetTerminalPort(letter.ToUtf8());
                    break;
                }
        }
        complete(true);
    }
}

// The table arrives line by line over several calls: the header empties it, STR records add to it
// and the end mark completes the command. ENDSOURCETABLE does not begin with SOURCETABLE, so the
// end does not clear what was collected.
void G2Greis::ParseSourcetableLine(const CString& line, int& status, int& done)
{
    const int eq = line.Find(L'=');
    if (eq < 0)
        return;
    const CString rest = line.Mid(eq + 1);
    G2DataNTRIPSourcetable& table = GetSourcetable();
    if (StartsWith(rest, L"SOURCETABLE"))
        table.RemoveAll();
    if (Has(rest, L"STR;")) {
        G2DataNTRIPMountpoint mountpoint;
        if (G2Internet::ParseSourcetableRecord(rest.ToUtf8().c_str(), mountpoint))
            table.AddMountpoint(mountpoint);
    }
    if (Has(rest, L"ENDSOURCETABLE")) {
        status = 0;
        PublishData(0);
        done = 1;
    }
}

void G2Greis::ParseRadioReply(const CString& original, int& status, int& done)
{
    if (!Has(original, L"%req%/par/modem/c/uhf/"))
        return;
    // Held to the end, so SetRadioQuery cannot withdraw the record while it is written. Code that
    // PublishData runs on this thread must therefore not take m_stateMutex.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    RadioSettings* r = m_radioQuery;
    if (!r)
        return;
    CString line = original;
    line.Replace(L'=', L',');
    CString value;
    if (CountFields(line) != 2 || !GetField(line, 2, value))
        return;
    bool read = false;
    if (Has(line, L"/link/freq,")) {
        read = GetFieldDouble(value, 1, r->frequency) == 1;
    } else if (Has(line, L"/link/pwr,")) {
        int dbm = 0;
        if (GetFieldInt(value, 1, dbm)) {
            // From dBm to milliwatts, cut to a whole number: 30 gives 1000, 27 gives 501.
            r->power = static_cast<int>(std::pow(10.0, (dbm - 30) * 0.1) * 1000.0);
            r->minPower = 100;
            r->maxPower = 1000;
            read = true;
        }
    } else if (Has(line, L"/link/prot,")) {
        static const std::pair<const wchar_t*, int> kProtocols[] = {{L"simrx", 1}, {L"simtx", 2}, {L"trmrx", 7},
                                                                     {L"trmtx", 8}, {L"tmorx", 12}, {L"tmotx", 13},
                                                                     {L"stlrx", 14}, {L"stltx", 15}};
        // An unknown name leaves 0. The list that follows offers six codes; 14 and 15 are
        // recognised as the current protocol but not offered.
        r->protocol = 0;
        for (const auto& [name, code] : kProtocols)
            if (value == name)
                r->protocol = code;
        r->protocolCount = 0;
        for (int p : {1, 2, 7, 8, 12, 13})
            r->protocols[r->protocolCount++] = p;
        read = true;
    } else if (Has(line, L"link/protst/sim/scr,") || Has(line, L"link/protst/trm/scr,") ||
               Has(line, L"link/protst/tmo/scr,")) {
        read = GetFieldInt(value, 1, r->scrambling) == 1;
    } else if (Has(line, L"link/protst/sim/space,") || Has(line, L"link/protst/trm/space,") ||
               Has(line, L"link/protst/tmo/space,") || Has(line, L"link/protst/stl/space,")) {
        read = GetFieldInt(value, 1, r->channelSpacing) == 1;
    }
    // A value that could not be read does not complete the command here.
    if (read) {
        status = 0;
        PublishData(0);
        done = 1;
    }
}

void G2Greis::ParseLinks(const CString& original, const std::string& pending, int& status, int& done)
{
    (void)pending;
    CString line = original;
    line.Replace(L'=', L',');
    CString state;
    const bool two = CountFields(line) == 2 && GetField(line, 2, state);
    G2Data& w = Work();
    // A poll names in its tag the state it hopes for; the status is 0 when the receiver reports a
    // matching one, else 1. So %req-connect%/par/modem/c/state=detect ends with status 1 and
    // updates the wait text, and the sender knows the link is not there yet.
    auto tagged = [&](const wchar_t* tag, const wchar_t* value) { return Has(line, tag) && state == value; };

    if (IsJavad()) {
        if (Has(line, L"%/par/modem/c/state") && two) {
            const bool good = tagged(L"%req-ready%", L"ready") || tagged(L"%req-connect%", L"connect") ||
                              tagged(L"%req-off%", L"off") || tagged(L"%req-detect%", L"detect");
            if (Has(line, L"%req-connect%")) {
                if (state == L"detect")
                    Host().UpdateWaitText(CString(CLoadStr(15157)));
                else if (Has(state, L"registration"))
                    Host().UpdateWaitText(CString(CLoadStr(15158)));
            }
            status = good ? 0 : 1;
            done = 1;
        }
        if (Has(line, L"%/par/net/tcpcl/state") && two) {
            status = tagged(L"%req-connected%", L"connected") || tagged(L"%req-off%", L"off") ? 0 : 1;
            done = 1;
        }
        // A reported error is still a successful answer to this query, so the status is 0 and the
        // text goes to sourceText.
        if (Has(line, L"%req%/par/modem/c/err") || Has(line, L"%req%/par/net/tcpcl/error")) {
            CString text;
            GetField(line, 2, text);
            w.correction.sourceText.Format(L"Errors: %s", Without(text, L'"').GetString());
            status = 0;
            PublishData(0);
            done = 1;
        }
        return;
    }
    if ((Has(line, L"%req%/par/ntrip/error") || Has(line, L"%req%/par/mobile/error") ||
         Has(line, L"%req%/par/ppp/error")) &&
        two) {
        CString text = Without(state, L'"');
        w.correction.sourceText = text == L"none" ? CString(L"Connected to internet") : text;
        status = 0;
        PublishData(0);
        done = 1;
    }
    if (Has(line, L"%/par/ppp/state") && two) {
        status = tagged(L"%req-off%", L"off") || tagged(L"%req-off%", L"disconnected") ||
                         tagged(L"%req-connected%", L"connected")
                     ? 0
                     : 1;
        if (Has(line, L"%req-connected%") && state == L"connecting")
            Host().UpdateWaitText(L"Connecting GSM modem");
        done = 1;
    }
    if (Has(line, L"%/par/ntrip/state") && two) {
        status = tagged(L"%req-off%", L"off") || tagged(L"%req-data%", L"data") ? 0 : 1;
        done = 1;
    }
    if (Has(line, L"%/par/mobile/state") && two) {
        status = tagged(L"%req-off%", L"off") || tagged(L"%req-available%", L"available") ? 0 : 1;
        done = 1;
    }
}

void G2Greis::ParseRadioModule(const CString& original, const std::string& pending, int& status, int& done)
{
    // Order matters for link rfsw: a bare 1 first gets status 1 here, as it holds neither @00 nor
    // C, and the next block then stores the position and turns the status to 0.
    if (Has(pending, "++++") || Has(pending, "save") || Has(pending, "link rfsw") || Has(pending, "state temp")) {
        status = Has(original, L"@00") || Has(original, L"C") ? 0 : 1;
        done = 1;
    }
    if (Has(pending, "link rfsw") && (StartsWith(original, L"0") || StartsWith(original, L"1"))) {
        int position = 0;
        if (GetFieldInt(original, 1, position)) {
            m_radioSwitch.store(position);
            status = 0;
            done = 1;
        }
    }
    if (Has(original, L"OK") && (Has(pending, "+++") || Has(pending, "ate"))) {
        status = 0;
        done = 1;
    }
    if (Has(pending, "at+csq")) {
        if (Has(original, L"+CSQ:")) {
            CString line = original;
            line.Replace(L':', L',');
            int quality = 0;
            // With the colon as a comma, +CSQ: 17,99 has 17 in field 2. It is stored now because
            // the OK that ends the command can come on a later line.
            if (GetFieldInt(line, 2, quality))
                m_signalQuality.store(quality);
        }
        if (Has(original, L"OK")) {
            // 99 is the AT answer for a signal that is not known or not detectable, so the command
            // fails although the module said OK.
            if (m_signalQuality.load() == 99) {
                status = 1;
                Work().correction.sourceText = L"No signal";
                PublishData(0);
            } else {
                status = 0;
            }
            done = 1;
        }
    }
}

// E-command replies: comma lists repeating the command letters ("Ea"
// distance and angles, "Ee" angles and tilt, "A" identification, "B"
// settings, "C" target modes), ACK and NAK; the robotic variant's '*'
// commands and tracking lines, the slash variant's fast measurements and
// settings queries, and the three-number lines of the simplest models.
// Angles are packed DDD.MMSS numbers.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2ReplyText.h"
#include "framework/winuser.h"

using namespace t2reply;

namespace {

constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
// ParseEReply, ParseSlashReply and ParseTripleReply treat a pending command that begins with this
// byte like no pending command: they let a line of bare readings through, told by its field count
// or its numbers instead of by command letters.
constexpr char kDc1 = 0x11;
// The total-station bar's measure command, posted by the instrument's key.
constexpr WPARAM kMeasureCommand = 2587;

std::string CutLine(const char* frame) { return FirstLine(frame); }

// The family's own preparation: blanks around commas go, the rest become
// commas.
std::string PrepareE(const char* frame)
{
    std::string s = CutLine(frame);
    // Runs of blanks must shrink to one before the commas are cleaned, and one pass can leave a
    // pair behind, as four blanks become two. "Ea, 1  2" goes to "Ea, 1 2", then "Ea,1 2" and at
    // last "Ea,1,2". A second blank left after a comma would end as an extra comma and shift the
    // fields behind it.
    while (s.find("  ") != std::string::npos)
        ReplaceAll(s, "  ", " ");
    ReplaceAll(s, ", ", ",");
    ReplaceAll(s, " ,", ",");
    // Outer blanks are cut before blanks become commas, since a leading one would push each field
    // up by one index. A line of blanks alone gives the empty string, which ParseEReply answers
    // with 0.
    const size_t a = s.find_first_not_of(' ');
    const size_t b = s.find_last_not_of(' ');
    s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    for (char& c : s)
        if (c == ' ')
            c = ',';
    return s;
}

// Each blank becomes its own comma here, without trimming or joining, so two blanks in a row
// enclose an empty field. The star and slash parsers count their indexes on this form; using
// PrepareE instead would move the fields of a line that holds a run of blanks.
std::string PrepareStar(const char* frame)
{
    std::string s = CutLine(frame);
    for (char& c : s)
        if (c == ' ')
            c = ',';
    return s;
}

// A packed angle field: DDD.MMSS, or DDDMMSS when scaled by 0.0001.
bool PackedField(const std::string& s, int index, double scale, double* out)
{
    double v = 0.0;
    if (!T2::GetFieldNumber(s, ',', index, &v))
        return false;
    *out = Ddms(v * scale);
    return true;
}

// A plain decimal read, as the tilt fields are taken; empty or with an
// exponent refused.
bool PlainNumber(const std::string& s, int index, double* out)
{
    std::string f;
    if (!T2::GetField(s, ',', index, &f) || f.empty() || f.find_first_of("Ee") != std::string::npos ||
        f.size() > 64)
        return false;
    // strtod takes its decimal point from LC_NUMERIC, which setlocale changes for the whole
    // process, so "C" is set around this single call. The old name is copied first because the
    // returned pointer may not outlive the next setlocale call.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "C");
    char* end = nullptr;
    const double v = std::strtod(f.c_str(), &end);
    std::setlocale(LC_NUMERIC, saved.c_str());
    // An end pointer still at the start means that no number was found. The isfinite test drops
    // "inf" and "nan", which strtod accepts.
    if (end == f.c_str() || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

CString Field(const std::string& s, int index)
{
    std::string f;
    T2::GetField(s, ',', index, &f);
    return Widen(f);
}

}  // namespace

// Matches the line against the last command sent and returns 1 when it completes that command, 0
// when it is a refusal, unreadable or unrelated. Readings are stored under m_dataMutex, and
// m_status tells which part of them can be used.
int T2::ParseEReply(char* frame)
{
    if (!frame)
        return 0;
    const std::string s = PrepareE(frame);
    const std::string pending = GetLastCommand();
    if (s.empty())
        return 0;
    if (s[0] == kAck)
        return 1;
    if (s[0] == kNak) {
        // A refused "*GLOFF" is taken to mean that the model has no guide light, so both of its
        // commands are disabled.
        if (pending == "*GLOFF\r\n") {
            m_row.guideLightOff.Disable();
            m_row.guideLightHigh.Disable();
        }
        return 0;
    }
    const int fields = CountFields(s, ',');
    // A line without a matching command is taken as angles alone: zenith in field 1, horizontal in
    // field 2. Both are read into locals first, so one bad field leaves the stored pair untouched.
    if ((pending.empty() || pending[0] == kDc1) && fields >= 3) {
        double v = 0.0, hz = 0.0;
        if (!PackedField(s, 1, 0.0001, &v) || !PackedField(s, 2, 0.0001, &hz))
            return 0;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_zenith = v;
        m_hz = hz;
        m_status = kStatusOk;
        return 1;
    }
    if (pending == "Ea\r\n" && StartsWith(s, "Ea") && fields >= 8) {
        // A unique_lock is used because the mutex has to be released by hand before WriteTrack
        // below.
        std::unique_lock<std::mutex> lock(m_dataMutex);
        int status = kStatusOk;
        // The angles start from the stored values, so a field that cannot be read writes the
        // earlier angle back.
        double slope = 0.0, v = m_zenith, hz = m_hz;
        const bool haveSlope = GetFieldNumber(s, ',', 5, &slope) == 1;
        if (!haveSlope)
            status = kStatusNoDistance;
        // Tested after the distance, so unreadable angles override kStatusNoDistance.
        if (!PackedField(s, 6, 1.0, &v) || !PackedField(s, 7, 1.0, &hz))
            status = kStatusNoAngles;
        if (status == kStatusOk) {
            std::string units;
            GetField(s, ',', 1, &units);
            const char length = units.size() > 0 ? units[0] : 0, angle = units.size() > 1 ? units[1] : 0;
            // The first unit character scales the distance: '1' is the US survey foot, '2' the
            // international foot and '0' metres. A reading of 1000 becomes 304.8006 m with '1' and
            // 304.8 m with '2'. Other characters leave the number unscaled and set kStatusError.
            if (length == '1')
                slope *= 1200.0 / 3937.0;
            else if (length == '2')
                slope *= 0.3048;
            else if (length != '0')
                status = kStatusError;
            if (angle == '1') {
                v *= 0.9;
                hz *= 0.9;
            } else if (angle != '0') {
                status = kStatusError;
            }
        }
        // Without a distance the earlier m_slope stays, and the status alone shows that it does
        // not belong to this reading.
        if (haveSlope)
            m_slope = slope;
        m_zenith = v;
        m_hz = hz;
        m_status = status;
        // The values are copied while the lock is held, so the track gets one consistent reading
        // although WriteTrack runs after the unlock.
        const double track[3] = {m_hz, m_zenith, m_slope};
        lock.unlock();
        WriteTrack(&track[0], &track[1], &track[2], 1);
        return 1;
    }
    if (pending == "Ee\r\n" && StartsWith(s, "Ee") && fields == 9) {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        int status = kStatusOk;
        double t = 0.0;
        // Both tilts keep the instrument's sign here, whereas ParseStarReply negates both and
        // ParseSlashReply negates the length tilt alone. Each tilt is stored on its own, so one
        // readable field is kept even when the other sets kStatusNoAngles.
        if (PlainNumber(s, 8, &t))
            m_lengthTilt = Normalise180(Ddms(t));
        else
            status = kStatusNoAngles;
        if (PlainNumber(s, 7, &t))
            m_crossTilt = Normalise180(Ddms(t));
        else
            status = kStatusNoAngles;
        m_status = status;
        return 1;
    }
    if (pending == "A\r\n" && StartsWith(s, "A") && fields >= 4) {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_info[0] = Text(35517) + Field(s, 1);
        m_info[1] = Text(35512) + Field(s, 2);
        // Four fields are enough for this reply, so the last two texts are replaced when their
        // fields hold something and otherwise keep what they had.
        if (!Field(s, 3).IsEmpty())
            m_info[2] = Text(35519) + Field(s, 3);
        if (!Field(s, 4).IsEmpty())
            m_info[3] = Text(35520) + Field(s, 4);
        return 1;
    }
    if (pending == "B\r\n" && StartsWith(s, "B") && fields >= 13) {
        // The settings are sent back as read, except that reply fields 4 to 7 and 12 become zero.
        // "B,0,0,0,5,5,5,5,1,2,0,0,0" yields "/B 0,0,0,0,0,0,0,1,2,0,0,0". Without the profile's
        // flag the reply is accepted and edmSetup stays as it is.
        if (m_profile && m_profile->m_prismOffsetApply) {
            int f[7] = {};
            const int index[7] = {1, 2, 3, 8, 9, 10, 11};
            // All seven numbers must be read before edmSetup is touched, so a damaged reply cannot
            // leave a half-built command.
            for (int i = 0; i < 7; ++i)
                if (!GetFieldInt(s, ',', index[i], &f[i]))
                    return 0;
            char text[160];
            std::snprintf(text, sizeof text,
                          m_row.code == 0x80000001 ? "/B %d,%d,%d,  0,0,0,0,%d,%d,%d,%d,0\r\n"
                                                   : "/B %d,%d,%d,0,0,0,0,%d,%d,%d,%d,0\r\n",
                          f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
            m_row.edmSetup.Set(text);
            // f[4] is reply field 9; the level can be read only while it is 2.
            if (f[4] != 2)
                m_row.levelRead.Disable();
        }
        return 1;
    }
    if (pending == "C\r\n" && StartsWith(s, "C,")) {
        m_row.edmModes[0].command.text = "/C 0\r\nXa\r\n";
        m_row.edmModes[1].command.text = "/C 0\r\nXc\r\n";
        // Ten is the size of the two texts above: four characters, CR LF, two characters, CR LF.
        // SetEdmMode refuses a mode of length 0, so setting the lengths is what makes modes 0 to 5
        // selectable.
        for (int i = 0; i <= 5; ++i)
            m_row.edmModes[i].command.length = 10;
        return 1;
    }
    return 0;
}

int T2::ParseStarReply(char* frame)
{
    if (!frame)
        return 0;
    const std::string s = PrepareStar(frame);
    const std::string pending = GetLastCommand();
    if (s.empty())
        return 0;
    // For these four commands the ACK merely confirms receipt and the real answer follows on a
    // line of its own, so 0 keeps the command open. Other commands are finished by it.
    if (s[0] == kAck)
        return StartsWith(pending, "B\r\n") || StartsWith(pending, "*DHA") || StartsWith(pending, "*SJ") ||
                       StartsWith(pending, "*TBON")
                   ? 0
                   : 1;
    if (s[0] == kNak) {
        if (pending == "*GLOFF\r\n") {
            m_row.guideLightOff.Disable();
            m_row.guideLightHigh.Disable();
        }
        // A refusal of "*ST0" or "*ST1" still completes the command, unlike other refusals.
        return pending == "*ST0\r\n" || pending == "*ST1\r\n" ? 1 : 0;
    }
    // The reply repeats the two letters, while the command must have them followed by a blank, so
    // "T1" does not match a command such as "T1C".
    for (const char* two : {"T1", "T2", "Ts"})
        if (StartsWith(s, two) && StartsWith(pending, (std::string(two) + " ").c_str()))
            return 1;
    const int fields = CountFields(s, ',');
    if (StartsWith(pending, "Ea") && StartsWith(s, "Ea") && fields >= 8) {
        std::unique_lock<std::mutex> lock(m_dataMutex);
        double slope = 0.0, v = 0.0, hz = 0.0;
        if (GetFieldNumber(s, ',', 5, &slope)) {
            std::string units;
            GetField(s, ',', 1, &units);
            // Feet are told by '1' alone and scaled by 0.3048; an empty or different unit field
            // leaves the number as metres.
            m_slope = !units.empty() && units[0] == '1' ? slope * 0.3048 : slope;
            m_status = kStatusOk;
        } else {
            m_status = kStatusNoDistance;
        }
        if (PackedField(s, 6, 1.0, &v) && PackedField(s, 7, 1.0, &hz)) {
            m_zenith = v;
            m_hz = hz;
        } else {
            // Angles that cannot be read are cleared as a pair, where ParseEReply would keep the
            // earlier ones. This status also replaces the one set for the distance.
            m_zenith = m_hz = kUnset;
            m_status = kStatusNoAngles;
        }
        const double track[3] = {m_hz, m_zenith, m_slope};
        lock.unlock();
        WriteTrack(&track[0], &track[1], &track[2], 1);
        return 1;
    }
    if (StartsWith(pending, "Ee") && StartsWith(s, "Ee") && fields >= 9) {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        double v = 0.0, hz = 0.0, cross = 0.0, length = 0.0;
        // This "Ee" reply carries the angles in fields 5 and 6 besides the tilts in 7 and 8. A
        // tilt that cannot be read keeps its earlier value and does not change the status.
        if (PackedField(s, 5, 1.0, &v) && PackedField(s, 6, 1.0, &hz)) {
            m_zenith = v;
            m_hz = hz;
            m_status = kStatusOk;
        } else {
            m_zenith = m_hz = kUnset;
            m_status = kStatusNoAngles;
        }
        if (PackedField(s, 7, 1.0, &cross))
            m_crossTilt = Normalise180(-cross);
        if (PackedField(s, 8, 1.0, &length))
            m_lengthTilt = Normalise180(-length);
        return 1;
    }
    if (StartsWith(s, "OK") && StartsWith(pending, "*DHA"))
        return 1;
    // These commands end with "OK" or with E575, which is recorded as no target but still counts
    // as an answer. Other lines go on to the tests below.
    if (StartsWith(pending, "*SJ") || StartsWith(pending, "*TBON")) {
        if (StartsWith(s, "OK")) {
            m_status = kStatusOk;
            return 1;
        }
        if (StartsWith(s, "E575")) {
            m_status = kStatusNoTarget;
            return 1;
        }
    }
    // Tracking lines also arrive with no command pending. They are then used in the same way, but
    // the result is 0 because nothing was waiting for them.
    if ((pending == "*ST1\r\n" || pending == "*ST3\r\n" || pending.empty()) && StartsWith(s, "*ST") && fields >= 6) {
        int lock = 0, battery = 0;
        GetFieldInt(s, ',', 1, &lock);
        // The local starts at 0, so of the lock states only 5 sets m_locked.
        m_locked = lock == 5 ? 1 : 0;
        std::unique_lock<std::mutex> data(m_dataMutex);
        if (GetFieldInt(s, ',', 2, &battery)) {
            // Kept as text for the identification reply "A", which shows it as its fifth line.
            m_replies.starBattery.Format(L"Battery: %d%%", battery);
        }
        double hz = kUnset, v = kUnset, slope = kUnset;
        if (PackedField(s, 3, 1.0, &hz) && PackedField(s, 4, 1.0, &v)) {
            m_status = kStatusOk;
        } else {
            hz = v = kUnset;
            m_status = kStatusNoAngles;
        }
        // The line itself names no unit. It relies on starDistanceUnit, which the "B" reply sets
        // to 2 for feet, so "B" has to be answered before feet are converted here.
        if (GetFieldNumber(s, ',', 5, &slope) && m_replies.starDistanceUnit == 2)
            slope *= 0.3048;
        data.unlock();
        WriteTrack(&hz, &v, &slope, 1);
        return pending.empty() ? 0 : 1;
    }
    if (pending == "A\r\n" && StartsWith(s, "A") && fields >= 5) {
        int serial = 0;
        GetFieldInt(s, ',', 2, &serial);
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_info[0] = Text(35517) + Field(s, 1);
        m_info[1] = TextFormat(35518, serial);
        m_info[2] = Text(35519) + Field(s, 3);
        m_info[3] = Text(35520) + Field(s, 4);
        m_info[4] = m_replies.starBattery;
        return 1;
    }
    if (pending == "B\r\n" && StartsWith(s, "B")) {
        int unit = 0;
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            // 2 stands for feet and 1 for the rest, including a unit field that cannot be read.
            // The inner block releases the mutex before the command row is changed.
            m_replies.starDistanceUnit = GetFieldInt(s, ',', 1, &unit) && unit == 1 ? 2 : 1;
        }
        if (m_profile && m_profile->m_prismOffsetApply) {
            int f[7] = {};
            const int index[7] = {1, 2, 3, 8, 9, 10, 11};
            // A bad number still returns 1, because the distance unit has already been taken from
            // the reply; edmSetup is left alone.
            for (int i = 0; i < 7; ++i)
                if (!GetFieldInt(s, ',', index[i], &f[i]))
                    return 1;
            char text[160];
            std::snprintf(text, sizeof text, "*ST0\r\n/B %d,%d,%d,0,0,0,0,%d,%d,%d,%d,0\r\n", f[0], f[1], f[2], f[3],
                          f[4], f[5], f[6]);
            m_row.edmSetup.Set(text);
        }
        return 1;
    }
    if (StartsWith(s, "*RCA")) {
        // The handle is loaded once, so the test and the call use the same value. PostMessage
        // queues the command and returns, so parsing does not wait for the window.
        if (const HWND bar = m_barWindow.load())
            ::PostMessage(bar, WM_COMMAND, kMeasureCommand, 0);
        return 0;
    }
    return 0;
}

int T2::ParseSlashReply(char* frame)
{
    if (!frame)
        return 0;
    const std::string s = PrepareStar(frame);
    const std::string pending = GetLastCommand();
    if (s.empty())
        return 0;
    if (s[0] == kAck)
        return 1;
    if (s[0] == kNak)
        return 0;
    const int fields = CountFields(s, ',');
    // Shared end of both "Ef" forms. One tick is taken for the stored observation and for the
    // track, so the two carry the same time.
    auto finish = [this](double hz, double v, double slope) {
        const DWORD now = Now();
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_hz = hz;
            m_zenith = v;
            m_slope = slope;
            m_replies.observationTick = now;
            m_status = kStatusOk;
        }
        WriteTrack(&hz, &v, &slope, 1, &now);
        return 1;
    };
    // The short form has integers: distance in tenths of a millimetre and angles in tenths of an
    // arc second, the factor being 0.1 / 3600. So 123456 gives 12.3456 m and 3240000 gives 90
    // degrees. No pending command is required, since a loop mode streams these lines.
    if (StartsWith(s, "Ef") && fields == 5) {
        double d = 0.0, v = 0.0, hz = 0.0;
        if (GetFieldNumber(s, ',', 1, &d) && GetFieldNumber(s, ',', 2, &v) && GetFieldNumber(s, ',', 3, &hz))
            return finish(hz * 2.777777777777778e-05, v * 2.777777777777778e-05, d * 0.0001);
        return 0;
    }
    // The long form is told apart by its 11 fields and has its values ready for use, so they are
    // neither scaled nor unpacked.
    if (StartsWith(s, "Ef") && fields == 11) {
        double d = 0.0, v = 0.0, hz = 0.0;
        if (!GetFieldNumber(s, ',', 7, &d) || !GetFieldNumber(s, ',', 5, &v) || !GetFieldNumber(s, ',', 6, &hz))
            return 0;
        return finish(hz, v, d);
    }
    if ((pending.empty() || pending[0] == kDc1) && fields >= 3) {
        double v = 0.0, hz = 0.0;
        if (!PackedField(s, 1, 0.0001, &v) || !PackedField(s, 2, 0.0001, &hz))
            return 0;
        const DWORD now = Now();
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_zenith = v;
            m_hz = hz;
            m_replies.observationTick = now;
            m_status = kStatusOk;
        }
        // Angles alone go to the track: the slope pointer is null and m_slope keeps its last
        // value.
        WriteTrack(&hz, &v, nullptr, 0, &now);
        return 1;
    }
    if (pending == "Ea\r\n" && StartsWith(s, "Ea") && fields >= 8) {
        std::unique_lock<std::mutex> lock(m_dataMutex);
        double slope = 0.0, v = 0.0, hz = 0.0;
        const DWORD now = Now();
        int status = kStatusOk;
        if (GetFieldNumber(s, ',', 5, &slope)) {
            m_slope = slope;
            m_replies.observationTick = now;
        } else {
            status = kStatusNoDistance;
        }
        if (PackedField(s, 6, 1.0, &v) && PackedField(s, 7, 1.0, &hz)) {
            m_zenith = v;
            m_hz = hz;
        } else {
            status = kStatusNoAngles;
        }
        // The flag comes from the last "Ee" reply with both tilts. While it is set, even a
        // complete measurement ends as kStatusNoAngles, although its values are stored.
        if (m_replies.slashTiltOut)
            status = kStatusNoAngles;
        m_status = status;
        const double track[3] = {m_hz, m_zenith, m_slope};
        lock.unlock();
        WriteTrack(&track[0], &track[1], &track[2], 1, &now);
        return 1;
    }
    if (StartsWith(pending, "Ee") && StartsWith(s, "Ee") && fields >= 9) {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        double v = 0.0, hz = 0.0, cross = 0.0, length = 0.0;
        if (PackedField(s, 5, 1.0, &v) && PackedField(s, 6, 1.0, &hz)) {
            m_zenith = v;
            m_hz = hz;
            m_status = kStatusOk;
        } else {
            m_zenith = m_hz = kUnset;
            m_status = kStatusNoAngles;
        }
        // Both results are remembered because the tilt flag changes only when both tilts were
        // read. The limit of 0.05 degrees applies to the combined tilt: 0.04 in each axis passes
        // singly but gives 0.057 and sets the flag.
        const bool haveCross = PackedField(s, 7, 1.0, &cross);
        const bool haveLength = PackedField(s, 8, 1.0, &length);
        if (haveCross)
            m_crossTilt = Normalise180(cross);
        if (haveLength)
            m_lengthTilt = Normalise180(-length);
        // Tilt the instrument cannot compensate spoils the angles of every
        // measurement until it is level again.
        if (haveCross && haveLength)
            m_replies.slashTiltOut = std::sqrt(m_crossTilt * m_crossTilt + m_lengthTilt * m_lengthTilt) > 0.05 ? 1 : 0;
        return 1;
    }
    if (pending == "A\r\n" && StartsWith(s, "A") && fields >= 2) {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_info[1] = L"Serial Number: " + Field(s, 1);
        return 1;
    }
    int a = 0, b = 0, c = 0;
    if (pending == "Dq\r\n" && StartsWith(s, "Dq")) {
        // The fields differ in sense: 0 in the first removes EDM modes 3 to 8, while 1 in the
        // second or third disables the level or guide light commands. A field that cannot be read
        // disables nothing.
        if (GetFieldInt(s, ',', 1, &a) && a == 0)
            for (int i = 3; i <= 8; ++i)
                RemoveEdmMode(i);
        if (GetFieldInt(s, ',', 2, &b) && b == 1) {
            m_row.levelModeOn.Disable();
            m_row.levelModeOff.Disable();
        }
        if (GetFieldInt(s, ',', 3, &c) && c == 1) {
            m_row.guideLightOff.Disable();
            m_row.guideLightLow.Disable();
            m_row.guideLightMid.Disable();
            m_row.guideLightHigh.Disable();
        }
        return 1;
    }
    if (pending == "De\r\n" && StartsWith(s, "De")) {
        double t = 0.0, p = 0.0, ppm = 0.0;
        // All three numbers are needed before one is stored, so temperature, pressure and ppm stay
        // a matching set.
        if (!GetFieldNumber(s, ',', 3, &t) || !GetFieldNumber(s, ',', 4, &p) || !GetFieldNumber(s, ',', 5, &ppm))
            return 0;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_replies.temperature = t;
        m_replies.pressure = p;
        m_replies.ppm = ppm;
        return 1;
    }
    if (StartsWith(pending, "/Dm ") && StartsWith(s, "Dm")) {
        double v = 0.0;
        if (!GetFieldInt(s, ',', 1, &a) || !GetFieldNumber(s, ',', 2, &v))
            return 0;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // Converting a double outside the range of int is undefined, so such values, and NaN,
        // become 0. Number 9 uses v itself to keep its decimal: 123 is shown as 12.3.
        const int value = std::fabs(v) < 2147483647.0 ? static_cast<int>(v) : 0;
        if (a == 3)
            m_replies.slashDo[0] = value;
        else if (a == 4)
            m_replies.slashDo[1] = value;
        else if (a == 6)
            m_replies.slashDo[2] = value;
        else if (a == 8)
            m_info[4] = TextFormat(35009, value);
        else if (a == 9)
            m_info[2] = TextFormat(35010, v * 0.1);
        return 1;
    }
    if (StartsWith(pending, "/Dp ") && StartsWith(s, "Dp")) {
        if (!GetFieldInt(s, ',', 1, &a) || !GetFieldInt(s, ',', 4, &b))
            return 0;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // Numbers 0, 1, 3 and 4 are packed into slots 0 to 3. Number 2 has no slot; like other
        // numbers it is accepted without being stored.
        if (a == 0 || a == 1)
            m_replies.slashDn[a] = b;
        else if (a == 3 || a == 4)
            m_replies.slashDn[a - 1] = b;
        return 1;
    }
    return 0;
}

int T2::ParseTripleReply(char* frame)
{
    if (!frame)
        return 0;
    const std::string pending = GetLastCommand();
    if (!pending.empty() && pending[0] != kDc1)
        return 0;
    // The blanks separate the fields here, so the line is cut but not turned into a comma list,
    // and the distance is field 0.
    const std::string s = CutLine(frame);
    double d = 0.0, v = 0.0, hz = 0.0;
    if (!GetFieldNumber(s, ' ', 0, &d) || !GetFieldNumber(s, ' ', 1, &v) || !GetFieldNumber(s, ' ', 2, &hz))
        return 0;
    // The distance comes in thousandths of the current unit, so 12345 is 12.345 before
    // CurrentToMetres. The angle digits 903000 become 90.3000, which is 90.5 degrees.
    const double slope = CurrentToMetres(d * 0.001);
    v = Ddms(v * 0.0001);
    hz = Ddms(hz * 0.0001);
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_slope = slope;
        m_zenith = v;
        m_hz = hz;
        m_status = kStatusOk;
    }
    WriteTrack(&hz, &v, &slope, 0);
    return 1;
}

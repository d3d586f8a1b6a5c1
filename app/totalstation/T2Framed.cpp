// Checksum-framed replies: fixed-width records whose first character tells
// their kind, "006" acknowledgements and "021" refusals; the robotic models'
// 'Q' records told apart by length, their remote unit on the second link,
// and the identification texts of the CR LF variant.
#include <cstdio>
#include <string>

#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2ReplyText.h"

using namespace t2reply;

namespace {

const std::string kEtx = "\x03";
// The literal is split because a hex escape takes in all hex digits that follow: "\x0608" would be
// read as one character. The same holds for kAck below.
const std::string kRobotAck = "\x02\x06" "08\x03";
const std::string kAck = "\x06" "006\x03";

// The record without its line end and closing ETX.
std::string Record(const char* frame)
{
    // A null frame gives an empty record. A leading STX is kept, so tests on the remote unit's
    // replies have to allow for it.
    std::string s = frame ? frame : "";
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == '\x03'))
        s.pop_back();
    return s;
}

// An angle of digit groups; a unit letter 'd' groups, 'g' gon and 'm' mils
// of the digits.
bool UnitAngle(const std::string& r, char unit, int d0, int tenthsSeconds, int digits0, double* out)
{
    // In degrees, "09030155" with tenths is 90 degrees 30 minutes 15.5 seconds. The other units
    // read eight digits as one number: 10000000 is 100 gon and 16000000 is 1600 mils, both 90
    // degrees. Letters other than 'd' and 'g' are taken as mils, so callers check the letter
    // first.
    if (unit == 'd')
        return GroupAngle(r, d0, d0 + 2, d0 + 3, d0 + 4, d0 + 5, d0 + (tenthsSeconds ? 7 : 6),
                          tenthsSeconds ? 0.1 : 1.0, out);
    double v = 0.0;
    if (!SliceNumber(r, digits0, digits0 + 7, &v))
        return false;
    *out = unit == 'g' ? v * 0.00001 * 0.9 : v * 0.0001 * 0.05625;
    return true;
}

// A negative direction is turned into the full circle, so -10 becomes 350. Zero is left out, as it
// would otherwise become 360.
double SignedHz(char sign, double hz) { return sign == '-' && hz != 0.0 ? 360.0 - hz : hz; }

int LockDigit(char c)
{
    switch (c) {
    case '1': return 1;
    case '2':
    case '6': return 2;
    default: return 0;
    }
}

// A slope distance of digits at [d0, d1] times factor, 'f' after them feet.
bool RecordDistance(const std::string& r, int d0, int d1, double factor, double* out)
{
    // Both ends are included. "0000123456" times 0.0001 is 12.3456, and with 'f' behind it 3.7629
    // m. A record that ends at the digits counts as metres.
    double v = 0.0;
    if (!SliceNumber(r, d0, d1, &v))
        return false;
    *out = v * factor * (static_cast<int>(r.size()) > d1 + 1 && r[d1 + 1] == 'f' ? 0.3048 : 1.0);
    return true;
}

}  // namespace

// Recognises a reply by the pending command together with the record's first character and length,
// as many records begin with 'Q'. Several blocks use a record and then fall through, so an
// unrequested record updates the state and still returns 0. The order of the tests matters for
// that reason.
int T2::ParseFramedRobotReply(char* frame, int fromSecondLink)
{
    if (!frame)
        return 0;
    // Some replies of the remote unit are compared with their STX and ETX, which Record would
    // partly remove, so the full text is kept as well.
    const std::string raw = frame;
    const std::string r = Record(frame);
    const std::string pending = GetLastCommand();
    const int radio = m_profile ? m_profile->GetRadio().GetEffectiveConnection(m_row.code) : 0;
    const int length = static_cast<int>(r.size());
    // The acknowledgement goes back on the link that delivered the frame.
    auto ack = [&] { WriteToLink(kRobotAck, fromSecondLink); };

    if (StartsWith(pending, "@REG") || StartsWith(pending, "@RST"))
        return StartsWith(r, "P0") ? 1 : 0;
    if (r == "006") {
        if (StartsWith(pending, "ZB")) {
            // An accepted "ZBA1" shows that the model has these modes: their commands are filled
            // in and modes 5 and 6 enabled. Radio type 3 skips this and keeps the row as it is.
            if (StartsWith(pending, "ZBA1") && radio != 3) {
                // The prism mode goes before each, so the instrument can
                // measure without a prism.
                const char* modes[4] = {"ZBA0105\x03ZB23025\x03", "ZBA0105\x03ZB24030\x03", "ZBA0105\x03ZB21027\x03",
                                        "ZBA0105\x03ZB22024\x03"};
                for (int i = 0; i < 4; ++i)
                    m_row.edmModes[i].command.Set(modes[i]);
                EnableEdmMode(5);
                EnableEdmMode(6);
            } else if (StartsWith(pending, "ZBA2") && radio != 3) {
                EnableEdmMode(7);
                EnableEdmMode(8);
            }
            return 1;
        }
        // The pointer commands are put into the row once the instrument has accepted a "ZH0"
        // command, each with its checksum appended.
        if (StartsWith(pending, "ZH0")) {
            std::string on = "ZH01", off = "ZH00";
            AppendXorChecksum(on);
            AppendXorChecksum(off);
            m_row.laserPointerOn.Set(on);
            m_row.laserPointerOff.Set(off);
            return 1;
        }
        for (const char* p : {"ZD", "ZP", "ZC4", "T1C", "T10", "T1a", "T3", "T40", "N"})
            if (StartsWith(pending, p))
                return 1;
        // Commands starting with 'C', like "F103" below, ask for a record. The acknowledgement
        // comes ahead of it, so 0 keeps the command open.
        if (StartsWith(pending, "C"))
            return 0;
        if (StartsWith(pending, "F"))
            return StartsWith(pending, "F103") ? 0 : 1;
    }
    if (r == "021") {
        // A refused "C56064" changes search mode 4096 to 1024 in the profile and counts as
        // answered, without an error status.
        if (pending == "C56064\x03") {
            if (m_profile && m_profile->GetSearchSettings().searchMode == 4096)
                m_profile->GetSearchSettings().searchMode = 1024;
            return 1;
        }
        // While "Angle" is pending a refusal is passed over: it matches nothing below, and the
        // next 'Q' record can still complete the command.
        if (pending != "Angle\x03") {
            m_status = kStatusError;
            return 1;
        }
    }
    const bool idle = radio == 3 && pending.empty();
    // Both flags are read once, so the whole record is handled under one view of them.
    const bool tracking = m_trackingActive.load() == 1;
    const bool continuous = m_continuousEdm.load() == 1;
    // Layout: distance at 1 to 10 with its unit at 11, V at 12 to 19, the sign at 20, Hz at 21 to
    // 28, the angle unit at 29 and the lock digit at 33. The fixed length makes the direct
    // indexing below valid.
    if (!r.empty() && r[0] == 'Q' && length == 38 &&
        (pending == "C12064\x03" || (radio == 3 && (pending.empty() || pending == "Angle\x03")))) {
        m_locked = LockDigit(r[33]);
        double slope = kUnset;
        // A '*' among the digits means that no distance was measured; the angles are still used.
        const bool haveSlope = r[2] != '*' && RecordDistance(r, 1, 10, 0.0001, &slope);
        const char unit = r[29];
        double v = 0.0, hz = 0.0;
        if ((unit != 'd' && unit != 'g' && unit != 'm') || !UnitAngle(r, unit, 12, 1, 12, &v) ||
            !UnitAngle(r, unit, 21, 1, 21, &hz)) {
            m_status = kStatusPartial;
            return 0;
        }
        hz = SignedHz(r[20], hz);
        // Tracking needs a distance to write a line, whereas continuous EDM also writes one with
        // angles alone.
        if ((tracking && haveSlope) || continuous)
            WriteTrack(&hz, &v, haveSlope ? &slope : nullptr, haveSlope ? 1 : 0);
        // "C12064" is complete with the track written and the lock state updated. The member
        // angles are stored for "Angle" alone.
        if (pending == "C12064\x03")
            return 1;
        if (pending == "Angle\x03") {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_hz = hz;
            m_zenith = v;
            m_status = kStatusOk;
            return 1;
        }
    }
    if (pending == "C50070\x03" && !r.empty() && r[0] == 'Q' && length == 7) {
        const T2ReplyState state = GetReplyState();
        // The first 2000 ms of a search are a waiting time. A '1' within it is ignored and a later
        // one is success, so a state left from before the search does not end it.
        const bool late = Now() - state.searchStartTick > 2000;
        if (r[1] == '1') {
            if (!late)
                return 0;
            m_status = kStatusOk;
            return 1;
        }
        if (r[1] != '0' && r[1] != ';')
            return 0;
        // While the search flag is set, '0' and ';' both mean that it is still looking, and past
        // the waiting time that becomes no target. Without the flag, ';' is no target and '0' is
        // success.
        if (state.searching) {
            if (!late)
                return 0;
            m_status = kStatusNoTarget;
            return 1;
        }
        m_status = r[1] == ';' ? kStatusNoTarget : kStatusOk;
        return 1;
    }
    // The angle record without distance: V at 1 to 8, the sign at 9, Hz at 10 to 17, the unit at
    // 24 and the lock digit at 26.
    if (!r.empty() && r[0] == 'Q' && length == 32 && (pending == "C31065\x03" || idle || pending == "Angle\x03")) {
        const char unit = r[24];
        double v = 0.0, hz = 0.0;
        if ((unit != 'd' && unit != 'g' && unit != 'm') || !UnitAngle(r, unit, 1, 1, 1, &v) ||
            !UnitAngle(r, unit, 10, 1, 10, &hz)) {
            m_status = kStatusPartial;
            return 0;
        }
        hz = SignedHz(r[9], hz);
        m_locked = LockDigit(r[26]);
        if (tracking || continuous)
            WriteTrack(&hz, &v, nullptr, 0);
        m_status = kStatusOk;
        if (pending == "C31065\x03")
            return 1;
        if (pending == "Angle\x03") {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_hz = hz;
            m_zenith = v;
            return 1;
        }
    }
    if (!r.empty() && r[0] == 'Q' && length == 39 && (pending == "C32066\x03" || idle)) {
        const char unit = r[30];
        double v = 0.0, hz = 0.0, cross = 0.0, lengthTilt = 0.0;
        bool ok = (unit == 'd' || unit == 'g' || unit == 'm') && UnitAngle(r, unit, 1, 1, 1, &v) &&
                  UnitAngle(r, unit, 10, 1, 10, &hz);
        if (ok && unit == 'd') {
            double m = 0.0, t = 0.0;
            // A tilt in degrees has two digits of minutes and three of tenths of seconds, without
            // a degree part: "02305" is 2 minutes 30.5 seconds, about 0.0418 degrees. Its sign
            // stands in front, at 18 and 24.
            ok = SliceNumber(r, 19, 20, &m) && SliceNumber(r, 21, 23, &t);
            cross = m / 60.0 + t * 0.1 / 3600.0;
            ok = ok && SliceNumber(r, 25, 26, &m) && SliceNumber(r, 27, 29, &t);
            lengthTilt = m / 60.0 + t * 0.1 / 3600.0;
        } else if (ok) {
            const double factor = unit == 'g' ? 0.00001 * 0.9 : 0.00001 * 0.05625;
            ok = SliceNumber(r, 19, 23, &cross) && SliceNumber(r, 25, 29, &lengthTilt);
            cross *= factor;
            lengthTilt *= factor;
        }
        // Nothing has been stored up to here, so a damaged record leaves the earlier angles and
        // tilts whole and changes just the status.
        if (!ok) {
            m_status = kStatusPartial;
            return 0;
        }
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_zenith = v;
        m_hz = SignedHz(r[9], hz);
        m_crossTilt = r[18] == '-' ? -cross : cross;
        m_lengthTilt = r[24] == '-' ? -lengthTilt : lengthTilt;
        // A '?' after the unit marks the angles as unusable; they are stored all the same and the
        // status tells.
        m_status = r[31] == '?' ? kStatusNoAngles : kStatusOk;
        if (pending == "C32066\x03")
            return 1;
    }
    if ((pending == "C10066\x03" || pending == "F103116\x03") && !r.empty() && r[0] == 'Q' && length == 66) {
        double slope = 0.0;
        // With '*' the status is set but the command stays open, so a later record with a distance
        // can still complete it.
        if (r[2] == '*') {
            m_status = kStatusNoDistance;
            return 0;
        }
        if (!RecordDistance(r, 1, 10, 0.0001, &slope))
            return 0;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_slope = slope;
        m_status = kStatusOk;
        return 1;
    }
    if (pending == "C51071\x03" && !r.empty() && r[0] == 'Q' && length == 5) {
        // The level 0 to 3 counts downwards: 1 puts 75 and 15 into the text, 3 puts 25 and 5.
        // Characters outside that range are refused.
        const int d = r[1] - '0';
        if (d < 0 || d > 3)
            return 0;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_info[4] = TextFormat(35525, 100 - 25 * d, 20 - 5 * d);
        return 1;
    }
    if (pending == "C56064\x03" && !r.empty() && r[0] == 'Q' && length == 8) {
        // State '1' completes the command at once. State '2' sets the lock value and then goes on
        // to the remote unit's flag, leaving the command open.
        if (r[2] == '2') {
            m_locked = 2;
        } else if (r[2] == '1') {
            m_locked = 1;
            m_status = kStatusOk;
            return 1;
        }
        std::unique_lock<std::mutex> lock(m_dataMutex);
        // The message goes to the second link only when the flag changes, so repeated records do
        // not send it again. The mutex is released before writing to the link.
        if (r[1] == '1' && !m_replies.remoteUnitOn) {
            m_replies.remoteUnitOn = 1;
            lock.unlock();
            WriteToLink("\x02I0172\x03", 1);
        } else if (r[1] == '2' && m_replies.remoteUnitOn) {
            m_replies.remoteUnitOn = 0;
            lock.unlock();
            WriteToLink("\x02I0071\x03", 1);
        }
    }
    if ((r == "06" || r == "08" || raw == kRobotAck || r == "\x02\x06" "08") &&
        (pending == "\x02Kt93\x03" || pending == "\x02Kn87\x03" || pending == "\x02I0071\x03" ||
         pending == "\x02I0172\x03" || StartsWith(pending, "\x02V3")))
        return 1;
    if (pending == "\x02O81\x03" && !r.empty() && r[0] == 'O') {
        // Acknowledged before the length is tested, so even a short record gets its answer.
        ack();
        if (length < 3)
            return 0;
        if (r[2] == '2') {
            m_status = kStatusOk;
            return 1;
        }
        std::lock_guard<std::mutex> lock(m_dataMutex);
        const DWORD now = Now();
        // A state other than '0' or '2' restarts the reference time and keeps the command waiting.
        if (r[2] != '0') {
            m_replies.searchReferenceTick = now;
            m_replies.searchReferenceTaken = 1;
            return 0;
        }
        if (!m_replies.searchReferenceTaken) {
            m_replies.searchReferenceTick = now;
            m_replies.searchReferenceTaken = 1;
        }
        const DWORD elapsed = now - m_replies.searchReferenceTick;
        if (elapsed > 999 && elapsed <= 3000) {
            m_replies.searchReferenceTick = now;
            return 0;
        }
        m_status = kStatusNoTarget;
        return 1;
    }
    if (pending == "ZRC000000075\x03" && StartsWith(r, "QR")) {
        m_status = r == "QR00003" ? kStatusNoTarget : kStatusOk;
        return 1;
    }
    if (pending == "\x02Y91\x03" && (StartsWith(raw, "Y") || StartsWith(raw, "\x02Y"))) {
        ack();
        std::string s = raw;
        // The raw text is used because the ETX decides the next step. Without one, the last
        // character but one is overwritten by '/', which ends the second field: "Y/AB/CD91"
        // becomes "Y/AB/CD/1" and yields "AB" and "CD".
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
            s.pop_back();
        if (!s.empty() && s.back() == '\x03')
            s.pop_back();
        else if (s.size() >= 2)
            s[s.size() - 2] = '/';
        std::string a, b;
        GetField(s, '/', 1, &a);
        GetField(s, '/', 2, &b);
        const CString wa = Widen(a), wb = Widen(b);
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_info[2] = TextFormat(34900, static_cast<const wchar_t*>(wa));
        m_info[3] = TextFormat(34901, static_cast<const wchar_t*>(wa), static_cast<const wchar_t*>(wb));
        return 1;
    }
    if (pending == "\x02I1072\x03" && StartsWith(raw, "\x02I2")) {
        ack();
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // A '0' in this position is the one value that clears the flag, which the "C56064" records
        // then compare with.
        m_replies.remoteUnitOn = raw.size() > 3 && raw[3] == '0' ? 0 : 1;
        return 1;
    }
    if (pending == "\x02T86\x03" && StartsWith(r, "T")) {
        ack();
        if (length >= 4) {
            const std::string hex = r.substr(1, 3);
            // Checked first because strtol stops at a character that is no hex digit and would
            // return a partial number.
            if (hex.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos) {
                const long h = std::strtol(hex.c_str(), nullptr, 16);
                CString percent;
                // The factor is 100 / 1023, the full range of the reading: "3FF" gives 100% and
                // "200", which is 512, gives 50%.
                percent.Format(L"%.0f%%", h * 0.09775171065493646);
                std::lock_guard<std::mutex> lock(m_dataMutex);
                // The percentage is added to the text, so the "Y91" reply, which writes m_info[2]
                // anew, has to come first.
                m_info[2] += percent;
            }
        }
        return 1;
    }
    if (pending == "\x02V440\x03" && (StartsWith(raw, "V5") || StartsWith(raw, "\x02V5"))) {
        ack();
        return 1;
    }
    return r == "OK" && StartsWith(pending, "SLC0") ? 1 : 0;
}

namespace {

// An angle record: '<' whole seconds, '\'' tenths; V then a sign then Hz.
bool AngleRecord(const std::string& r, double* v, double* hz)
{
    if (r.empty())
        return false;
    const bool tenths = r[0] == '\'';
    if (!tenths && r[0] != '<')
        return false;
    // Tenths take one digit more in the seconds and move the sign from 8 to 9. "<0903015+1204530"
    // is V 90 degrees 30 minutes 15 seconds and Hz 120 degrees 45 minutes 30 seconds; with '-' the
    // Hz becomes 239 degrees 14 minutes 30 seconds.
    const int sign = tenths ? 9 : 8;
    if (static_cast<int>(r.size()) <= sign || (r[sign] != '+' && r[sign] != '-'))
        return false;
    const double factor = tenths ? 0.1 : 1.0;
    const int width = tenths ? 7 : 6;
    if (!GroupAngle(r, 1, 3, 4, 5, 6, width + 1, factor, v) ||
        !GroupAngle(r, sign + 1, sign + 3, sign + 4, sign + 5, sign + 6, sign + width + 1, factor, hz))
        return false;
    *hz = SignedHz(r[sign], *hz);
    return true;
}

// A distance record: '(' ten digits of 0.1 mm, '?' nine of millimetres,
// each followed by its unit letter.
bool DistanceRecord(const std::string& r, double* slope)
{
    if (r.empty() || (r[0] != '(' && r[0] != '?'))
        return false;
    const bool fine = r[0] == '(';
    const int last = fine ? 10 : 9;
    double v = 0.0;
    // The unit letter must be present, unlike in RecordDistance, so the record has to reach beyond
    // the digits. "?000012345m" gives 12.345 m.
    if (static_cast<int>(r.size()) <= last + 1 || !SliceNumber(r, 1, last, &v))
        return false;
    const char unit = r[last + 1];
    if (unit != 'f' && unit != 'm')
        return false;
    *slope = v * (fine ? 0.0001 : 0.001) * (unit == 'f' ? 0.3048 : 1.0);
    return true;
}

// The angles after a distance: V at 11, a sign at 18, Hz at 19.
bool AnglesAfterDistance(const std::string& r, double* v, double* hz)
{
    // The last digit of Hz is at 25, hence 26 characters. V begins right behind the unit letter of
    // a '?' record.
    if (r.size() < 26 || (r[18] != '+' && r[18] != '-'))
        return false;
    if (!GroupAngle(r, 11, 13, 14, 15, 16, 17, 1.0, v) || !GroupAngle(r, 19, 21, 22, 23, 24, 25, 1.0, hz))
        return false;
    *hz = SignedHz(r[18], *hz);
    return true;
}

}  // namespace

// Replies to "C067" are parsed first, acknowledged on the first link and then stored. A record
// that cannot be read gets no acknowledgement and returns 0.
int T2::ParseFramedReply(char* frame)
{
    if (!frame)
        return 0;
    const std::string r = Record(frame);
    const std::string pending = GetLastCommand();
    if (r == "006") {
        if (pending == "<060\x03" || pending == "(040\x03" || pending == "?063\x03" || pending == "Z10091\x03" ||
            pending == "Z12089\x03" || pending == "ZB0040\x03" || StartsWith(pending, "J") ||
            pending == "ZA0043\x03")
            return 1;
        if (StartsWith(pending, "TMP")) {
            m_row.turnTo.text.clear();
            m_row.turnTo.length = -1;
            m_row.turnToParameter = 30;
            return 1;
        }
        // An accepted "ZB1041" enables modes 2 and 3. It has to be answered before "Z34093" and
        // "Z32091", because the branch below tests mode 2 to build its commands.
        if (pending == "ZB1041\x03") {
            EnableEdmMode(2);
            EnableEdmMode(3);
            return 1;
        }
        if (pending == "Z34093\x03" || pending == "Z32091\x03") {
            // The accepted command becomes the mode's own command. If mode 2 is present, "ZB0040"
            // goes in front of it; otherwise model 0x20004 gets it twice in a row and other models
            // once.
            const int mode = pending == "Z34093\x03" ? 0 : 1;
            const std::string own = pending;
            if (m_row.edmModes[2].command.Present())
                m_row.edmModes[mode].command.Set("ZB0040\x03" + own);
            else
                m_row.edmModes[mode].command.Set(m_row.code == 0x20004 ? own + own : own);
            return 1;
        }
        if (pending == "ZA1042\x03") {
            // The texts were in the row already, and restoring the length from the text size is
            // what puts the commands into use.
            m_row.guideLightOff.length = static_cast<int>(m_row.guideLightOff.text.size());
            m_row.guideLightHigh.length = static_cast<int>(m_row.guideLightHigh.text.size());
            return 1;
        }
    }
    double v = 0.0, hz = 0.0, slope = 0.0;
    if (pending == "C067\x03" && !r.empty() && (r[0] == '<' || r[0] == '\'')) {
        if (!AngleRecord(r, &v, &hz))
            return 0;
        WriteToLink(kAck, 0);
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_zenith = v;
        m_hz = hz;
        m_status = kStatusOk;
        return 1;
    }
    if (pending == "C067\x03" && !r.empty() && (r[0] == '(' || r[0] == '?')) {
        if (!DistanceRecord(r, &slope))
            return 0;
        // Just this model with a measureAll command expects angles behind the distance. For it a
        // record without readable angles is refused as a whole; for others the stored angles stay
        // as they are.
        const bool angles = m_row.code == 0x8000001 && m_row.measureAll.Present();
        if (angles && !AnglesAfterDistance(r, &v, &hz))
            return 0;
        WriteToLink(kAck, 0);
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_slope = slope;
        if (angles) {
            m_zenith = v;
            m_hz = hz;
        }
        m_status = kStatusOk;
        return 1;
    }
    if (pending.empty() && !r.empty() && (r[0] == '?' || r[0] == '<')) {
        // A record that nobody asked for is acknowledged but its values are not used.
        WriteToLink(kAck, 0);
        return 0;
    }
    if (StartsWith(r, "TMS") && StartsWith(pending, "TFA")) {
        WriteToLink(kAck, 0);
        return 1;
    }
    return 0;
}

// This variant ends its commands with ETX CR LF, so that ending is part of the comparisons with
// the pending command. Its replies are not acknowledged, and its measurements are also written to
// the track.
int T2::ParseFramedInfoReply(char* frame)
{
    if (!frame)
        return 0;
    const std::string r = Record(frame);
    const std::string pending = GetLastCommand();
    const std::string end = "\x03\r\n";
    if (r == "006") {
        for (const char* c : {"Z10091", "Z34093", "Z32091", "I\\00", "I\\11", "I\\22", "J074"})
            if (pending == c + end)
                return 1;
        if (StartsWith(pending, "J+"))
            return 1;
    }
    double v = 0.0, hz = 0.0, slope = 0.0;
    if (pending == "C067" + end && !r.empty() && (r[0] == '<' || r[0] == '\'')) {
        if (!AngleRecord(r, &v, &hz))
            return 0;
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_zenith = v;
            m_hz = hz;
            m_status = kStatusOk;
        }
        WriteTrack(&hz, &v, nullptr, 0);
        return 1;
    }
    if (pending == "C067" + end && !r.empty() && (r[0] == '(' || r[0] == '?')) {
        if (!DistanceRecord(r, &slope))
            return 0;
        // The '(' record delivers the slope alone and sets the zenith to 0. The command stays open
        // until a '?' record brings distance and angles together.
        if (r[0] == '(') {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_slope = slope;
            m_zenith = 0.0;
            return 0;
        }
        if (!AnglesAfterDistance(r, &v, &hz))
            return 0;
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_slope = slope;
            m_zenith = v;
            m_hz = hz;
            m_status = kStatusOk;
        }
        // Written after the inner block has released the mutex, from local values.
        WriteTrack(&hz, &v, &slope, 1);
        return 1;
    }
    if (pending == "IZZZ" + end) {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // The identification comes as three replies: "006" sets the step to 0, the next line is
        // the model and the one after it the serial number, which completes the command. The step
        // is then -1, so further lines are ignored until another "006" starts over.
        if (r == "006") {
            m_replies.infoStep = 0;
            return 0;
        }
        if (m_replies.infoStep == 0) {
            m_info[0] = L"Model: " + Widen(r);
            m_replies.infoStep = 1;
            return 0;
        }
        if (m_replies.infoStep == 1) {
            m_info[1] = L"Serial Number: " + Widen(r);
            m_replies.infoStep = -1;
            return 1;
        }
    }
    return 0;
}

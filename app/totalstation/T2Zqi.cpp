// ZQI replies: fixed-width data words (8 digits, or 16 behind a '*'), error
// replies "@E"/"@W" with a number and "?" acknowledgements, read against the
// pending GET/SET/CONF/POSIT command; and the several-word lines of the
// older series.
#include <cmath>
#include <string>

#include "app/totalstation/T2.h"
#include "app/totalstation/T2ReplyText.h"
#include "ui/CLoadStr.h"

using namespace t2reply;

namespace {

// One reply word taken apart. The digits stay text because word 13 carries letters and packed
// angles are cut by position, so a conversion to a number here would lose both.
struct ZqiWord {
    int index = -1;
    char unit = 0;
    char sign = '+';
    std::string digits;
};

// The word at the start of text; false when it is not one.
bool ReadWord(const std::string& text, ZqiWord* out)
{
    // Layout counted from base: two characters of index, three that are not read, the unit at 5,
    // the sign at 6, the digits from 7. "21...4+09030150" gives index 21, unit '4', sign '+' and
    // digits "09030150". A plain word therefore needs 15 characters and a '*' word 24.
    const bool wide = !text.empty() && text[0] == '*';
    const int base = wide ? 1 : 0;
    const int digits = wide ? 16 : 8;
    const int first = base + 7;
    if (static_cast<int>(text.size()) < first + digits)
        return false;
    double index = 0.0;
    // A leading sign is refused separately, so that a slice such as "-1" cannot pass as an index.
    if (!T2::GetSliceNumber(text, base, base + 1, &index) || text[base] == '-' || text[base] == '+')
        return false;
    // The type word carries letters; the number words are checked where read.
    const std::string d = text.substr(static_cast<size_t>(first), static_cast<size_t>(digits));
    for (char c : d)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    // The output is filled after the last check, so a refused word leaves the caller's structure
    // as it was.
    out->index = static_cast<int>(index);
    out->unit = text[static_cast<size_t>(base + 5)];
    out->sign = text[static_cast<size_t>(base + 6)];
    out->digits = d;
    return true;
}

// An empty string counts as not numeric. DigitsValue makes no check of its own and would turn a
// letter into a meaningless amount.
bool AllDigits(const std::string& digits)
{
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

// Summed in a double because sixteen digits would overflow an int.
double DigitsValue(const std::string& digits)
{
    double v = 0.0;
    for (char c : digits)
        v = v * 10.0 + (c - '0');
    return v;
}

// DDDMMSSs from the last eight digits.
double PackedAngle(const std::string& digits)
{
    // "09030150" splits into 090, 30 and 150, which is 90 + 30/60 + 15.0/3600 = 90.5041667
    // degrees. In a 16-digit word the leading eight digits are ignored. Fewer than eight would
    // make the start position wrap round; ReadWord delivers 8 or 16.
    const std::string last = digits.substr(digits.size() - 8);
    return DigitsValue(last.substr(0, 3)) + DigitsValue(last.substr(3, 2)) / 60.0 +
           DigitsValue(last.substr(5, 3)) * 0.1 / 3600.0;
}

bool WordAngle(const ZqiWord& w, double* out)
{
    if (!AllDigits(w.digits))
        return false;
    if (w.unit == '4') {
        *out = PackedAngle(w.digits);
        return true;
    }
    // Decimal degrees with five places: "09050000" becomes 90.5.
    if (w.unit == '3') {
        *out = DigitsValue(w.digits) * 0.00001;
        return true;
    }
    return false;
}

bool WordDistance(const ZqiWord& w, double* out)
{
    if (!AllDigits(w.digits))
        return false;
    // Each unit fixes both the length unit and the number of decimals, and the result is in
    // metres. "00012345" is 12.345 with unit '0', 1.2345 with '6' and 0.12345 with '8'; with '1'
    // it is 12.345 feet, or 3.762756. An unknown unit fails and leaves the output alone.
    double factor = 0.0;
    switch (w.unit) {
    case '0': factor = 0.001; break;
    case '1': factor = 0.3048 * 0.001; break;
    case '6': factor = 0.0001; break;
    case '7': factor = 0.3048 * 0.0001; break;
    case '8': factor = 0.00001; break;
    default: return false;
    }
    *out = DigitsValue(w.digits) * factor;
    return true;
}

}  // namespace

// Returns 1 when the reply settles the pending command, even if it brought nothing to store, and 0
// when it does not fit that command or its value cannot be read.
int T2::ParseZqiReply(char* frame)
{
    if (!frame)
        return 0;
    // Cleared first, so an error number from an earlier reply does not outlive this one.
    m_returnCode = 0;
    std::string pending = GetLastCommand();
    // The line end is cut off and the shortened command written back, since the comparisons below
    // use bare names. ParseZqi8Reply compares with "\r\n" still in place, so the two parsers
    // expect different forms of the stored command.
    const size_t end = pending.find_first_of("\r\n");
    if (end != std::string::npos) {
        pending.erase(end);
        SetLastCommand(pending);
    }
    const std::string reply = FirstLine(frame);

    if (!reply.empty() && reply[0] == '@' && reply.size() > 2) {
        double number = 0.0;
        // The number starts after "@E" or "@W", so "@E158" gives 158. The bound keeps the
        // conversion to int within range.
        if (GetSliceNumber(reply, 2, static_cast<int>(reply.size()) - 1, &number) && std::fabs(number) < 1e9) {
            const int code = static_cast<int>(number);
            m_returnCode = code;
            switch (code) {
            case 100: m_status = kStatusZqi100; break;
            case 139: m_status = kStatusNoDistance; break;
            case 158: m_status = kStatusNoAngles; break;
            case 182: m_status = kStatusZqi182; break;
            case 127: break;
            default: m_status = kStatusError; break;
            }
            // Error 127 is read as the instrument not supporting the pending command. The matching
            // entries in the model's command row are then disabled, so the refusal of a command
            // doubles as a test of what the instrument can do.
            if (code == 127) {
                T2ModelRow& r = m_row;
                auto noRobot = [&r] {
                    r.turnTo.Disable();
                    r.atrOff.Disable();
                    r.atrOn.Disable();
                    r.searchStart.Disable();
                };
                // A test in two steps: a refused PASSWORD only blanks the first character of the
                // identify text, and that blank is the mark the ZQI/EXTEND branch looks for. The
                // robot commands go only when both were refused, in this order.
                if (pending == "PASSWORD") {
                    if (!r.identify.text.empty())
                        r.identify.text[0] = ' ';
                } else if (pending == "ZQI/EXTEND") {
                    if (!r.identify.text.empty() && r.identify.text[0] == ' ')
                        noRobot();
                } else if (pending == "CONF/151") {
                    noRobot();
                } else if (pending == "SET/80/0") {
                    // The same kind of mark: the guide light commands are disabled only if
                    // SET/35/0 is refused after SET/80/0 was.
                    if (!r.guideLightOff.text.empty())
                        r.guideLightOff.text[0] = ' ';
                } else if (pending == "SET/35/0") {
                    if (!r.guideLightOff.text.empty() && r.guideLightOff.text[0] == ' ') {
                        r.guideLightOff.Disable();
                        r.guideLightLow.Disable();
                        r.guideLightMid.Disable();
                        r.guideLightHigh.Disable();
                    }
                } else if (pending == "SET/36/0") {
                    r.laserPointerOff.Disable();
                    r.laserPointerOn.Disable();
                } else if (pending == "SET/158/0") {
                    r.atrOff.Disable();
                    r.atrOn.Disable();
                } else if (pending == "GET/I/WI13") {
                    for (int i = 0; i <= 4; ++i)
                        RemoveEdmMode(i);
                } else if (pending == "GET/M/WI61") {
                    r.levelRead.Disable();
                } else if (StartsWith(pending, "POSIT/S/")) {
                    m_status = kStatusNoTarget;
                } else if (StartsWith(pending, "SET/160/0")) {
                    // The flag outlives this reply: later zenith and distance words report
                    // kStatusError while it is set, until a SET/160/0 is acknowledged.
                    std::lock_guard<std::mutex> lock(m_dataMutex);
                    m_replies.set160Refused = 1;
                }
            }
            // An error also ends the wait for a measurement. The lock taken for set160Refused has
            // gone out of scope by now; std::mutex must not be locked twice by one thread.
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_replies.measureBusy = 0;
            return 1;
        }
    }

    std::string verb;
    GetField(pending, '/', 0, &verb);
    const bool ack = !reply.empty() && reply[0] == '?';
    if (verb == "CONF") {
        // The two start values differ, so numbers that were not read can never look like a match.
        int asked = -1, answered = -2;
        double v = 0.0;
        if (GetFieldInt(pending, '/', 1, &asked) && GetFieldInt(reply, '/', 0, &answered) && asked == answered) {
            // A matching answer without a readable value still settles the command; the info text
            // just stays as it was.
            if (!GetFieldNumber(reply, '/', 1, &v))
                return 1;
            std::lock_guard<std::mutex> lock(m_dataMutex);
            // For parameter 90 a reading of 9 becomes 90 on the one model code and about 100 on
            // the others. For parameter 182 a reading of 523 becomes 5.23.
            if (asked == 90)
                m_info[4] = TextFormat(35527, v * (m_row.code == 0x20000001 ? 10.0 : 11.11111111111111));
            else if (asked == 182)
                m_info[2] = TextFormat(35528, v * 0.01);
            return 1;
        }
    } else if (verb == "GET") {
        std::string third;
        GetField(pending, '/', 2, &third);
        // The wanted index follows the 'I' in the third field: "GET/M/WI21" gives 21. Without an
        // 'I', or with a number that does not fit an int, wanted stays -1 and the reply is not
        // accepted.
        const size_t i = third.find('I');
        int wanted = -1;
        double number = 0.0;
        if (i != std::string::npos && GetSliceNumber(third, static_cast<int>(i) + 1, static_cast<int>(third.size()) - 1,
                                                     &number) &&
            number >= 0.0 && number <= 2147483647.0)
            wanted = static_cast<int>(number);
        ZqiWord w;
        if (wanted >= 0 && ReadWord(reply, &w) && w.index == wanted) {
            // A unique_lock, because cases 13, 22 and 31 release the mutex before they call
            // RemoveEdmMode or WriteTrack.
            std::unique_lock<std::mutex> lock(m_dataMutex);
            const int statusOfMeasure = m_replies.set160Refused ? kStatusError : kStatusOk;
            double value = 0.0;
            switch (wanted) {
            case 12: {
                // Eight digits always fit an int but sixteen may not; a number too large is
                // acknowledged without being shown.
                const double serial = DigitsValue(w.digits);
                if (AllDigits(w.digits) && serial <= 2147483647.0)
                    m_info[1] = TextFormat(35518, static_cast<int>(serial));
                return 1;
            }
            case 13: {
                // Leading zeros are padding: "0000A12R" becomes "A12R". A word of nothing but
                // zeros becomes empty.
                std::string type = w.digits;
                type.erase(0, type.find_first_not_of('0'));
                const CString prefix = Text(35517);
                m_info[0] = prefix + Widen(type);
                // Searched after the prefix as it is, whatever its length.
                const std::string series = type;
                lock.unlock();
                // The letters in the type decide what stays available, and case matters. "A12R"
                // keeps EDM modes 2 and 3 but, having neither 'u' nor 'p', loses the target search
                // and turning commands.
                if (series.find('R') == std::string::npos) {
                    RemoveEdmMode(2);
                    RemoveEdmMode(3);
                }
                if (series.find('u') == std::string::npos && series.find('p') == std::string::npos) {
                    m_row.atrOff.Disable();
                    m_row.atrOn.Disable();
                    m_row.searchStart.Disable();
                    m_row.turnTo.Disable();
                }
                return 1;
            }
            case 21:
                if (!WordAngle(w, &value))
                    return 0;
                // Only kept for now: the track is written when the zenith angle arrives, so word
                // 21 has to be read before word 22.
                m_hz = value;
                return 1;
            case 22: {
                if (!WordAngle(w, &value))
                    return 0;
                m_zenith = value;
                if (m_hz != kUnset) {
                    m_status = statusOfMeasure;
                    // Copied while the lock is held, as m_hz may change once it is released.
                    const double hz = m_hz;
                    lock.unlock();
                    WriteTrack(&hz, &value, nullptr, 0);
                }
                return 1;
            }
            case 31:
                // Cleared before the value is decoded, so an unreadable distance ends the wait
                // too.
                m_replies.measureBusy = 0;
                if (!WordDistance(w, &value))
                    return 0;
                m_slope = value;
                m_status = statusOfMeasure;
                lock.unlock();
                WriteTrack(nullptr, nullptr, &value, 0);
                return 1;
            case 61:
            case 62:
                if (w.unit != '4' || !AllDigits(w.digits))
                    return 0;
                // Here the sign counts: '-' with "00000300" is minus 30 seconds, or -0.0083333
                // degrees.
                value = PackedAngle(w.digits) * (w.sign == '-' ? -1.0 : 1.0);
                (wanted == 61 ? m_crossTilt : m_lengthTilt) = value;
                m_status = kStatusOk;
                return 1;
            default:
                return 1;
            }
        }
    } else if (verb == "SET") {
        if (ack) {
            if (StartsWith(pending, "SET/160/0")) {
                std::lock_guard<std::mutex> lock(m_dataMutex);
                m_replies.set160Refused = 0;
            }
            return 1;
        }
    } else if (verb == "POSIT") {
        if (ack) {
            m_status = kStatusOk;
            return 1;
        }
    } else if (verb == "PUT") {
        if (ack)
            return 1;
    }
    // These four commands have no verb branch above, so their "?" is matched by the whole command.
    // Whatever else reaches this point is reported as not handled.
    return ack && (pending == "a" || pending == "c" || pending == "PASSWORD" || pending == "ZQI/EXTEND") ? 1 : 0;
}

int T2::ParseZqi8Reply(char* frame)
{
    if (!frame)
        return 0;
    const std::string reply = FirstLine(frame);
    const std::string pending = GetLastCommand();
    // A bare acknowledgement carries no measurement, so it is not accepted here.
    if (!reply.empty() && reply[0] == '?')
        return 0;
    if (StartsWith(reply, "@E158")) {
        m_status = kStatusNoAngles;
        return 1;
    }
    if (StartsWith(reply, "@E127") && pending == "u\r\n") {
        // The series without "u" measures with "B".
        m_row.measureDistance.text = "B\r\n";
        return 1;
    }
    // The words are gathered in locals first, so a reply that fails halfway leaves the stored
    // angles and distance untouched.
    double hz = kUnset, v = kUnset, d = kUnset;
    const int words = CountFields(reply, ' ');
    for (int i = 0; i < words; ++i) {
        std::string field;
        GetField(reply, ' ', i, &field);
        ZqiWord w;
        // The 16-digit form passes ReadWord but is skipped here. A word that was read is never
        // empty, so looking at its first character is valid.
        if (!ReadWord(field, &w) || field[0] == '*')
            continue;
        if (w.index == 21 || w.index == 22) {
            double angle = 0.0;
            if (w.unit == '2')
                angle = DigitsValue(w.digits) * 8.695652173913044e-06;
            else if (w.unit == '3')
                angle = DigitsValue(w.digits) * 0.00001;
            else if (w.unit == '4')
                angle = PackedAngle(w.digits);
            else
                continue;
            (w.index == 21 ? hz : v) = angle;
        } else if (w.index == 31) {
            if (!WordDistance(w, &d))
                return 0;
        }
    }
    // Both angles are required; a missing distance is allowed.
    if (hz == kUnset || v == kUnset)
        return 0;
    // An angles-only request leaves the stored distance as it is.
    if (pending == "p\r\n") {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_hz = hz;
        m_zenith = v;
        m_status = kStatusOk;
        return 1;
    }
    if (pending == "u\r\n" || pending == "B\r\n") {
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_hz = hz;
            m_zenith = v;
            // Without a word 31 this stores kUnset, so an older distance does not remain beside
            // the new angles.
            m_slope = d;
            m_status = kStatusOk;
        }
        // Called after the inner block has released the mutex.
        WriteTrack(&hz, &v, &d, 0);
        return 1;
    }
    return 0;
}

// CT-frame replies ("TC", a key, ':' or '#', the value, one check character)
// and K-command replies ("!K" lines with '|' separated values, measurement
// lines of name and value tokens with unit words).
#include <cmath>
#include <string>

#include "app/totalstation/T2.h"
#include "app/totalstation/T2ReplyText.h"

using namespace t2reply;

namespace {

// The literal is split after \x01 because a hex escape takes in every hex digit that follows, so
// "\x01CT" would read the C as part of the number. The "\x06\x03" "B" body below is split for the
// same reason.
const std::string kCt = "\x01" "CT\x02";

// Builds the full byte sequence of a command, so that it can be compared whole with
// GetLastCommand(). The character after \x03 is part of the body and must match what was sent.
std::string CtFrame(const char* body) { return kCt + body + "\x04\r\n"; }

// The key and value of one CT field: split at ':', or at '#' when there is
// no ':'.
bool KeyValue(const std::string& field, std::string* key, std::string* value)
{
    size_t at = field.find(':');
    if (at == std::string::npos)
        at = field.find('#');
    if (at == std::string::npos)
        return false;
    *key = field.substr(0, at);
    *value = field.substr(at + 1);
    return true;
}

// Degrees (0-3), minutes (4-5), tenths of seconds (6-8).
bool CtAngle(const std::string& value, double* out)
{
    // For example "012330456" is 123 degrees, 30 minutes and 45.6 seconds, about 123.51267
    // degrees.
    return value.size() == 9 && GroupAngle(value, 0, 3, 4, 5, 6, 8, 0.1, out);
}

}  // namespace

// A bare "TC" does not say what it answers, so the last command decides how the reply is read.
// Returns 1 when the reply fits that command and 0 otherwise, including for null or empty input.
int T2::ParseCtReply(char* frame)
{
    if (!frame)
        return 0;
    std::string reply = frame;
    while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n'))
        reply.pop_back();
    if (reply.empty())
        return 0;
    // The check character comes off before any matching or splitting. Otherwise "TC=" would not
    // equal "TC", and a check character that is a space would disturb the field counts below.
    const char check = reply.back();
    reply.pop_back();
    const std::string pending = GetLastCommand();

    // The !HAN command is matched by its start only, so whatever follows in it may vary.
    if (reply == "TC" &&
        (pending == CtFrame("\x06\x03" "B") || pending == CtFrame("$MSR\x03R") || pending == CtFrame("$TRK\x03Q") ||
         pending == CtFrame("!TGTP\x03\\") || StartsWith(pending, (kCt + "!HAN").c_str())))
        return 1;
    if (reply == "TC" && check == '=' && (pending == CtFrame("!TGTN\x03Z") || pending == CtFrame("!TGTR\x03^"))) {
        const std::string prism = CtFrame("!TGTP\x03\\"), none = CtFrame("!TGTN\x03Z"),
                          sheet = CtFrame("!TGTR\x03^"), fine = CtFrame("$DNX\x03J"), measure = CtFrame("$MSR\x03R"),
                          track = CtFrame("$TRK\x03Q");
        // Each entry is several complete frames joined into one string. Entries 0 and 1 select the
        // !TGTP target, 2 and 3 send !TGTR and then !TGTN; even entries end in $MSR, odd ones in
        // $TRK.
        m_row.edmModes[0].command.Set(prism + fine + measure);
        m_row.edmModes[1].command.Set(prism + fine + track);
        m_row.edmModes[2].command.Set(sheet + none + fine + measure);
        m_row.edmModes[3].command.Set(sheet + none + fine + track);
        return 1;
    }
    std::string key, value;
    if (pending == CtFrame("?CND\x03P")) {
        if (!StartsWith(reply, "TCCND") || !KeyValue(reply, &key, &value) || key != "TCCND" || value.size() < 10)
            return 0;
        // The unit letter is the tenth character of the value, or the eleventh when a digit from 0
        // to 5 stands in the tenth place. The size checks keep both reads in range.
        char letter = value[9];
        if (letter >= '0' && letter <= '5') {
            if (value.size() < 11)
                return 0;
            letter = value[10];
        }
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_replies.ctDistanceUnit = letter == 'F' ? 1 : letter == 'I' || letter == 'N' ? 2 : 3;
        return 1;
    }
    const bool horizontal = pending == CtFrame("?HAN\x03R");
    if (horizontal || pending == CtFrame("?VAN\x03 ")) {
        std::string field;
        double angle = 0.0;
        if (CountFields(reply, ' ') != 2 || !GetField(reply, ' ', 1, &field) || !KeyValue(field, &key, &value) ||
            key != (horizontal ? "HA" : "VA") || !CtAngle(value, &angle))
            return 0;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        if (horizontal) {
            m_hz = angle;
        } else {
            m_zenith = angle;
            // Only the vertical reply sets the status; a horizontal reply just stores its angle.
            m_status = kStatusOk;
        }
        return 1;
    }
    if (reply == "TC" && pending == CtFrame("$DNX\x03J"))
        return 1;
    // This is a plain word, not a frame, so it cannot equal a CtFrame() string, which starts with
    // \x01.
    if (pending == "DISTANCE") {
        std::string field;
        double digits = 0.0;
        if (CountFields(reply, ' ') != 4 || !GetField(reply, ' ', 1, &field) || !KeyValue(field, &key, &value) ||
            key != "SD" || !IsNumberField(value) || !GetFieldNumber(value, ' ', 0, &digits))
            return 0;
        std::unique_lock<std::mutex> lock(m_dataMutex);
        double slope = 0.0;
        // The digits carry no decimal point. Code 1 counts thousandths of a US survey foot, 2
        // thousandths of an international foot and 3 tenths of a millimetre, so 12345 under code 3
        // is 1.2345 m. Without a known code they are thousandths of the current unit.
        switch (m_replies.ctDistanceUnit) {
        case 1: slope = digits * 0.0003048006096012192; break;
        case 2: slope = digits * (0.3048 * 0.001); break;
        case 3: slope = digits * 0.0001; break;
        default: slope = CurrentToMetres(digits * 0.001); break;
        }
        m_slope = slope;
        m_status = kStatusOk;
        // The angles come from earlier replies. They are copied under the lock because WriteTrack
        // runs after it is released.
        const double hz = m_hz, zenith = m_zenith;
        lock.unlock();
        WriteTrack(&hz, &zenith, &slope, 0);
        return 1;
    }
    int number = 0;
    if (pending == CtFrame("?BAT\x03R")) {
        if (!StartsWith(reply, "TCBAT") || !KeyValue(reply, &key, &value) || key != "TCBAT" ||
            !GetFieldInt(value, ' ', 0, &number))
            return 0;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // A reported 4 is shown as 80.
        m_info[4] = TextFormat(35527, number * 20.0);
        return 1;
    }
    if (pending == CtFrame("?SER\x03%")) {
        if (!StartsWith(reply, "TCSER") || !KeyValue(reply, &key, &value) || key != "TCSER" ||
            !GetFieldInt(value, ' ', 0, &number))
            return 0;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_info[1] = TextFormat(35518, number);
        return 1;
    }
    return 0;
}

int T2::ParseKReply(char* frame)
{
    if (!frame)
        return 0;
    std::string reply = FirstLine(frame);
    const std::string pending = GetLastCommand();
    // FMS needs a slope distance as well as both angles; FMW needs the angles only.
    const bool full = StartsWith(pending, "FMS");
    if (!full && !StartsWith(pending, "FMW")) {
        std::string field;
        // Case matters here: "?K00a" fills the serial number and "?K00A" the version text.
        if (StartsWith(pending, "?K00a") && StartsWith(reply, "!K00a")) {
            int serial = 0;
            if (!GetFieldInt(reply, '|', 1, &serial))
                return 0;
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_info[1] = TextFormat(35518, serial);
        } else if (StartsWith(pending, "?K00A") && StartsWith(reply, "!K00A")) {
            if (!GetField(reply, '|', 1, &field))
                return 0;
            CString version = Widen(field);
            version.Trim();
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_info[2] = TextFormat(34905, static_cast<const wchar_t*>(version));
        } else if (!(StartsWith(reply, "Q") && (StartsWith(pending, "!KHz") || StartsWith(pending, "!KA ")))) {
            return 0;
        }
        return 1;
    }

    for (char& c : reply)
        if (c == '|')
            c = ' ';
    std::unique_lock<std::mutex> lock(m_dataMutex);
    // Starts from the stored values, so a quantity missing from this reply keeps its earlier
    // reading.
    double slope = m_slope, hz = m_hz, zenith = m_zenith;
    std::string hzText, zenithText;
    bool sawSlope = false;
    int lengthUnit = 0;  // 0 none said, 1 metres, 2 feet
    int angleUnit = 0;   // 0 DMS, 1 degrees, 2 gon, 3 mils
    const int tokens = CountFields(reply, ' ');
    std::string token, next;
    for (int i = 0; i < tokens; ++i) {
        GetField(reply, ' ', i, &token);
        const bool hasNext = GetField(reply, ' ', i + 1, &next) == 1;
        double v = 0.0;
        if (token == "SD" && hasNext && GetFieldNumber(next, ' ', 0, &v)) {
            slope = v;
            sawSlope = true;
        } else if (token == "Hz" && hasNext && GetFieldNumber(next, ' ', 0, &v)) {
            hz = v;
            // The text is kept because packed degrees are split by character position, and because
            // a non-empty text marks the angle as new.
            hzText = next;
        } else if (token == "V1" && hasNext && GetFieldNumber(next, ' ', 0, &v)) {
            zenith = v;
            zenithText = next;
        } else if (token == "m") {
            lengthUnit = 1;
        } else if (token == "ft") {
            lengthUnit = 2;
        } else if (token == "DMS") {
            angleUnit = 0;
        } else if (token == "deg") {
            angleUnit = 1;
        } else if (token == "grd") {
            angleUnit = 2;
        } else if (token == "mil") {
            angleUnit = 3;
        }
    }
    // Conversion waits until the loop ends, since a unit word may come after its value. A slope
    // kept from before is already in metres and must not be scaled again.
    if (sawSlope)
        slope = lengthUnit == 2 ? slope * 0.3048 : lengthUnit == 1 ? slope : CurrentToMetres(slope);
    // Packed degrees: whole degrees, then minutes and seconds as the last
    // four characters of the text.
    auto convert = [angleUnit](double value, const std::string& text) {
        // A right angle is 100 gon or 1600 mils, and both factors turn it into 90 degrees.
        switch (angleUnit) {
        case 1: return value;
        case 2: return value * 0.9;
        case 3: return value * 0.05625;
        default: {
            if (text.size() < 4)
                return value;
            // "123.3045" gives "30" and "45", so the result is 123 + 0.5 + 0.0125 = 123.5125.
            // Trailing zeros count, which is why the text is used and not the parsed number.
            const std::string mm = text.substr(text.size() - 4, 2), ss = text.substr(text.size() - 2);
            double m = 0.0, s = 0.0;
            if (!IsNumberField(mm) || !IsNumberField(ss) || !GetFieldNumber(mm, ' ', 0, &m) ||
                !GetFieldNumber(ss, ' ', 0, &s))
                return value;
            return std::trunc(value) + m / 60.0 + s / 3600.0;
        }
        }
    };
    // An angle not in this reply is already in degrees, so it skips the conversion.
    if (!hzText.empty())
        hz = convert(hz, hzText);
    if (!zenithText.empty())
        zenith = convert(zenith, zenithText);
    // Values are stored even when the set is incomplete, so a later reply can supply the rest.
    m_slope = slope;
    m_hz = hz;
    m_zenith = zenith;
    const bool complete = hz != kUnset && zenith != kUnset && (!full || slope != kUnset);
    if (!complete)
        return 0;
    m_status = kStatusOk;
    lock.unlock();
    // FMW passes a null slope even if an older distance is still stored.
    WriteTrack(&hz, &zenith, full ? &slope : nullptr, 0);
    return 1;
}

// Label replies: "label=value" answers to "RG" reads, lists of them ended by
// EOT or the prompt '>', the robotic model's data lists beginning "A," or
// "D," and the status numbers it echoes to write commands.
#include <cmath>
#include <string>

#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2ReplyText.h"

using namespace t2reply;

namespace {

// Turns a received frame into instrument state, with the last command sent deciding how the frame
// is read. Three parsers cover three reply styles and return 1 when they accept the frame as the
// awaited answer, so GetLastCommand must still name that request while its reply is parsed.
// Angles, slope distance and status are shared members, and the angle and distance stores take
// m_dataMutex. Where a distance goes on to WriteTrack, it is paired with the angles held at that
// moment, copied under the mutex and passed on after its release, so angles have to arrive before
// the distance they belong to.
constexpr char kEot = 0x04;

// The frame up to its first comma or blank.
std::string FirstItem(const std::string& s) { return s.substr(0, s.find_first_of(", ")); }

// The value of a "label=value" item of exactly two fields.
bool ItemValue(const std::string& item, std::string* value)
{
    return T2::CountFields(item, '=') == 2 && T2::GetField(item, '=', 1, value) == 1;
}

// Status values may have decimals, such as 158.1224, that need not match a literal bit for bit
// after parsing; the tolerance is far below their fourth decimal.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

}  // namespace

// Tries single reads of labels 7, 8 and 9 first, then treats the frame as a list, which is
// accepted only while an "RG" command is pending. For other commands the answer is just whether a
// prompt came back for one of the listed writes.
int T2::ParseLabelReply(char* frame, int length)
{
    if (!frame || length <= 0)
        return 0;
    std::string s(frame, static_cast<size_t>(length));
    // Cuts the text at the first zero byte, so padding counted in length never reaches the field
    // parser.
    s = s.c_str();
    const std::string pending = GetLastCommand();
    const bool prompt = !s.empty() && (s[0] == kEot || s[0] == '>');
    // Decided before the terminator is stripped below, because a frame holding nothing else is
    // empty afterwards.
    int result = prompt && (StartsWith(pending, "WG,21") || StartsWith(pending, "WG,27") ||
                            StartsWith(pending, "WG,26") || StartsWith(pending, "WS=P") || StartsWith(pending, "TG"))
                     ? 1
                     : 0;
    if (!s.empty() && (s.back() == kEot || s[0] == '>'))
        s.pop_back();
    // Makes line breaks into item separators: "7=12.3000\r\n8=90.0000" becomes "7=12.3000
    // ,8=90.0000". The blank left by CR ends FirstItem for a single value and is trimmed from each
    // item in the list loop.
    for (char& c : s) {
        if (c == '\r')
            c = ' ';
        else if (c == '\n')
            c = ',';
    }
    std::string value;
    double number = 0.0;
    if (StartsWith(pending, "RG,7") && StartsWith(s, "7=")) {
        if (!ItemValue(FirstItem(s), &value) || !GetFieldNumber(value, ',', 0, &number))
            return result;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_hz = Ddms(number);
        return 1;
    }
    if (StartsWith(pending, "RG,8") && StartsWith(s, "8=")) {
        if (!ItemValue(FirstItem(s), &value) || !GetFieldNumber(value, ',', 0, &number))
            return result;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_zenith = Ddms(number);
        m_status = kStatusOk;
        return 1;
    }
    // Slope and angles are handled under one lock so that the track gets a matching set, and the
    // inner block ends before WriteTrack so that the mutex is not held during the call.
    auto storeDistance = [this](double d) {
        double hz = 0.0, v = 0.0;
        const double slope = CurrentToMetres(d);
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_slope = slope;
            m_status = kStatusOk;
            hz = m_hz;
            v = m_zenith;
        }
        WriteTrack(&hz, &v, &slope, 0);
    };
    if (StartsWith(pending, "RG,9") && StartsWith(s, "9=")) {
        if (!ItemValue(FirstItem(s), &value) || !GetFieldNumber(value, ',', 0, &number))
            return result;
        storeDistance(number);
        return 1;
    }
    if (!StartsWith(pending, "RG"))
        return result;
    const int items = CountFields(s, ',');
    // Stays set for the rest of the list: after one unreadable value, later angles are still
    // stored, but neither a zenith nor a distance can make the list succeed.
    bool failed = false;
    for (int i = 0; i < items; ++i) {
        std::string item;
        GetField(s, ',', i, &item);
        if (!item.empty() && item.back() == ' ')
            item.pop_back();
        int label = 0;
        if (CountFields(item, '=') != 2 || !GetFieldInt(item, '=', 0, &label))
            continue;
        const bool ok = GetFieldNumber(item, '=', 1, &number) == 1;
        if (!ok)
            failed = true;
        if (label == 7 && ok) {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_hz = Ddms(number);
        } else if (label == 8) {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            if (ok)
                m_zenith = Ddms(number);
            // A status of kStatusNoDistance survives a zenith in the list and is replaced only
            // once a distance is stored.
            if (!failed && m_status != kStatusNoDistance) {
                m_status = kStatusOk;
                result = 1;
            }
        } else if (label == 9 && !failed) {
            storeDistance(number);
            result = 1;
        }
    }
    return result;
}

// Reads one line per frame and has no list handling. Labels 7 and 8 must match the register asked
// for, while a "9=" line is accepted for any pending command that begins with "RG".
int T2::ParseLabelBasicReply(char* frame)
{
    if (!frame)
        return 0;
    const std::string s = frame;
    const std::string pending = GetLastCommand();
    std::string value;
    double number = 0.0;
    const bool prompt = StartsWith(s, ">");
    if (prompt && (StartsWith(pending, "TG") || StartsWith(pending, "WG,27") || StartsWith(pending, "WG,26") ||
                   StartsWith(pending, "WS=P") || StartsWith(pending, "WG,21")))
        return 1;
    const std::string line = FirstLine(frame);
    if (StartsWith(pending, "RG,7") && StartsWith(line, "7=")) {
        if (!ItemValue(line, &value) || !GetFieldNumber(value, ',', 0, &number))
            return 0;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_hz = Ddms(number);
        return 1;
    }
    if (StartsWith(pending, "RG,8") && StartsWith(line, "8=")) {
        if (!ItemValue(line, &value) || !GetFieldNumber(value, ',', 0, &number))
            return 0;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_zenith = Ddms(number);
        m_status = kStatusOk;
        return 1;
    }
    if (StartsWith(pending, "RG") && StartsWith(line, "9=")) {
        if (!ItemValue(line, &value) || !GetFieldNumber(value, ',', 0, &number))
            return 0;
        double hz = 0.0, v = 0.0;
        const double slope = CurrentToMetres(number);
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_slope = slope;
            m_status = kStatusOk;
            hz = m_hz;
            v = m_zenith;
        }
        WriteTrack(&hz, &v, &slope, 0);
        return 1;
    }
    return 0;
}

// Checks run from the most specific to the general: answers to "?", data lists, "AT"
// acknowledgements, write statuses, then register reads. Angles are scaled by 0.9 here, so 100 is
// stored as 90, and distances are stored as received, without the Ddms and CurrentToMetres calls
// of the other two parsers.
int T2::ParseLabelRobotReply(char* frame)
{
    if (!frame)
        return 0;
    std::string pending = GetLastCommand();
    if (!pending.empty() && pending.back() == kEot)
        pending.pop_back();
    const std::string raw = frame;
    const int radio = m_profile ? m_profile->GetRadio().GetEffectiveConnection(m_row.code) : 0;
    if (StartsWith(pending, "?")) {
        if (radio == 1 && raw.find('>') != std::string::npos)
            return 1;
        if (radio == 2)
            return 1;
    }
    std::string s = FirstLine(frame);
    const bool listPending =
        pending.empty() || pending == "Angle" || pending == "Distance" || pending == "RD,8" || pending == "WA,157=3";
    // Flattens the list into label and value pairs: "A,8=1,9=12.5" becomes "0,8,1,9,12.5", so
    // labels sit at fields 1, 3 and so on, each followed by its value.
    if (listPending && (StartsWith(s, "A,") || StartsWith(s, "D,"))) {
        for (char& c : s) {
            if (c == '=')
                c = ',';
            else if (c == 'A' || c == 'D')
                c = '0';
        }
        const int fields = CountFields(s, ',');
        for (int i = 1; i < fields; i += 2) {
            int label = 0;
            if (!GetFieldInt(s, ',', i, &label))
                break;
            double v = 0.0;
            const bool ok = GetFieldNumber(s, ',', i + 1, &v) == 1;
            std::unique_lock<std::mutex> lock(m_dataMutex);
            if (label == 8) {
                // Uses the zenith held so far; a label 166 later in the same list is stored too
                // late to affect this decision.
                m_locked = ok && Near(v, 1.0) && (m_lockOn.load() == 1 || (m_zenith != kUnset && m_zenith > 180.0))
                               ? 1
                               : 0;
                if (pending == "RD,8")
                    return 1;
            } else if (label == 9) {
                if (!ok)
                    return 0;
                m_slope = v;
                if (pending == "Distance") {
                    m_status = kStatusOk;
                    return 1;
                }
                // With no command pending the list came unasked, so it feeds the track only while
                // tracking is active and the target is locked. The lock is local to one pass of
                // the loop, so the next item takes it afresh.
                if (pending.empty() && m_trackingActive.load() && m_locked.load() == 1) {
                    const double hz = m_hz, zenith = m_zenith;
                    lock.unlock();
                    WriteTrack(&hz, &zenith, &v, 0);
                }
            } else if (label == 139 || label == 140) {
                if (!ok)
                    return 0;
                (label == 139 ? m_crossTilt : m_lengthTilt) = v * 0.9;
            } else if (label == 165) {
                if (!ok)
                    return 0;
                m_hz = v * 0.9;
                if (pending == "Angle") {
                    m_status = kStatusOk;
                    return 1;
                }
            } else if (label == 166) {
                if (!ok)
                    break;
                m_zenith = v * 0.9;
            }
        }
        // Values may have been stored by now; 0 only means that the label the pending command
        // waits for was not among them.
        return 0;
    }
    if (StartsWith(pending, "AT") && (s == "0.6" || s == "1.6"))
        return 1;

    std::string command, part1;
    if (!GetField(pending, ',', 0, &command) || command.empty())
        return 0;
    // For "WG,20=5" the second field is "20=5" and the label becomes 20. A command without a
    // second field keeps -1, which marks an unnumbered read further down.
    int label = -1;
    if (GetField(pending, ',', 1, &part1)) {
        std::string number;
        GetField(part1, '=', 0, &number);
        if (!GetFieldInt(number, '=', 0, &label))
            return 0;
    }
    const bool write = command == "PV" || command == "WX" || command == "WG" || command == "WA";
    if (write) {
        double v = 0.0;
        std::string status;
        GetField(s, '=', 0, &status);
        if (!GetFieldNumber(status, '=', 0, &v))
            return 0;
        auto is = [v](std::initializer_list<double> values) {
            for (double x : values)
                if (Near(v, x))
                    return true;
            return false;
        };
        // Accepted statuses depend on the register written, and a value not listed for it returns
        // 0.
        switch (label) {
        case 13:
            if (is({158240, 158.1224})) {
                m_status = kStatusNoTarget;
                return 1;
            }
            if (is({159240, 159.1224})) {
                m_status = kStatusOk;
                return 1;
            }
            return 0;
        case 15: return is({158240, 159240, 240, 240.8}) ? 1 : 0;
        case 0:
        case 3:
        case 4:
        case 7:
        case 8:
        case 16: return is({240, 240.8}) ? 1 : 0;
        case 17: return is({240}) ? 1 : 0;
        // Both outcomes count as answered; they differ in anglesValid, which a later read of
        // register 8 uses to choose its status.
        case 20: {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            if (is({233240, 233.1524})) {
                m_status = kStatusNoAngles;
                m_replies.anglesValid = 0;
                return 1;
            }
            if (is({240, 240.8})) {
                m_status = kStatusOk;
                m_replies.anglesValid = 1;
                return 1;
            }
            return 0;
        }
        case 51:
        case 52:
        case 67: return is({240, 0.6}) ? 1 : 0;
        case 102: return is({240, 0, 0.6}) ? 1 : 0;
        case 127: return is({240, 0}) ? 1 : 0;
        case 157: return is({40, 0.15}) ? 1 : 0;
        default: return 0;
        }
    }
    if (command != "RG")
        return 0;
    const bool named = label != -1;
    if (!named)
        label = 9;
    if (named) {
        // "G,7=100" becomes "007=100", so the number before '=' can be compared with the register
        // asked for. A late reply for another register is thereby refused.
        if (StartsWith(s, "G,"))
            s.replace(0, 2, "00");
        int answered = -2;
        if (!GetFieldInt(s, '=', 0, &answered) || answered != label)
            return 0;
    }
    std::string value;
    double v = 0.0;
    GetField(s, '=', 1, &value);
    const bool number = GetFieldNumber(s, '=', 1, &v) == 1;
    int n = 0;
    const bool integer = GetFieldInt(s, '=', 1, &n) == 1;
    std::unique_lock<std::mutex> lock(m_dataMutex);
    switch (label) {
    case 7:
    case 102:
        if (!number)
            return 0;
        m_hz = v * 0.9;
        return 1;
    case 8:
        if (!number)
            return 0;
        m_zenith = v * 0.9;
        m_status = m_replies.anglesValid ? kStatusOk : kStatusNoAngles;
        return 1;
    case 9: {
        if (!s.empty() && s[0] == 0x03)
            return 0;
        double d = 0.0;
        // A numbered read has its distance after '=', an unnumbered one in the fourth comma field.
        // Zero counts as no distance.
        const int field = named ? 1 : 3;
        if (!GetFieldNumber(s, named ? '=' : ',', field, &d) || d == 0.0)
            return 0;
        m_slope = d;
        m_status = kStatusOk;
        if (m_trackingActive.load()) {
            const double hz = m_hz, zenith = m_zenith;
            lock.unlock();
            WriteTrack(&hz, &zenith, &d, 0);
        }
        return 1;
    }
    case 13:
        if (!integer)
            return 0;
        m_info[4] = TextFormat(35525, n * 20, n * 5);
        return 1;
    case 32:
        if (!integer)
            return 0;
        // Lock state and angle validity come from the same number: 5 gives locked 1 with valid
        // angles, 13 gives locked 1 with invalid ones, and 4 gives locked 2.
        m_locked = n == 5 || n == 13 ? 1 : n == 4 || n == 12 ? 2 : 0;
        m_replies.anglesValid = n <= 7 ? 1 : 0;
        return 1;
    case 55:
        if (!integer)
            return 0;
        // IdentifyInstrument compares this slot as the serial number, and ReadSerialNumber stops
        // asking once it is filled.
        m_info[1] = TextFormat(35518, n);
        return 1;
    case 157:
    case 201: {
        std::string text;
        for (char c : value)
            if (c != '"')
                text.push_back(c);
        m_info[label == 157 ? 0 : 2] = Text(label == 157 ? 35517 : 35534) + Widen(text);
        return 1;
    }
    case 127:
        if (!number)
            return 0;
        // Only the slope changes here: no status is set and no track is written.
        m_slope = v;
        return 1;
    default:
        return 0;
    }
}

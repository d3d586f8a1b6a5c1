// Replies of the tagged-field make: "Wa:"/"Er:" lines, measurement lines of
// three-letter tags each followed by its value, tilt and weather lines, and
// plain values answering numbered setting queries. Which reply is expected
// follows from the pending command.
#include <cstring>
#include <string>

#include "app/totalstation/T2.h"
#include "app/totalstation/T2ReplyText.h"

using namespace t2reply;

namespace {

// Serial-number prefixes of the make's model series: two families of four.
struct Series {
    const char* prefix;
    const char* name;
};
constexpr Series kSeries[] = {
    {"TA1", "TA-100"}, {"TA2", "TA-200"}, {"TA3", "TA-300"}, {"TA5", "TA-500"},
    {"RB1", "RB-1"},   {"RB2", "RB-2"},   {"RB3", "RB-3"},   {"RB5", "RB-5"},
};

// Puts a comma before and/or after every occurrence of tag; the count of
// occurrences.
int MarkTag(std::string& s, const char* tag, bool before, bool after)
{
    const std::string t = tag;
    int count = 0;
    size_t at = 0;
    while ((at = s.find(t, at)) != std::string::npos) {
        const std::string marked = (before ? "," : "") + t + (after ? "," : "");
        s.replace(at, t.size(), marked);
        at += marked.size();
        ++count;
    }
    return count;
}

bool AngleValue(const std::string& value) { return T2::IsNumberField(value); }

// Degrees of a "d m s" text whose parts are numbers; false otherwise.
bool DmsText(const std::string& d, const std::string& m, std::string s, double* out)
{
    double dv = 0.0, mv = 0.0, sv = 0.0;
    if (s.size() == 3)
        s.insert(2, ".");
    if (!T2::GetFieldNumber(d, ' ', 0, &dv) || (!m.empty() && !T2::GetFieldNumber(m, ' ', 0, &mv)) ||
        (!s.empty() && !T2::GetFieldNumber(s, ' ', 0, &sv)))
        return false;
    const double magnitude = (dv < 0 ? -dv : dv) + mv / 60.0 + sv / 3600.0;
    *out = !d.empty() && d[0] == '-' ? -magnitude : magnitude;
    return true;
}

}  // namespace

int T2::ParseTaggedReply(char* frame, int size)
{
    if (!frame || size <= 0)
        return 0;
    std::string s;
    for (const char* p = frame; *p && p < frame + size; ++p)
        if (*p != '\r' && *p != '\n')
            s.push_back(*p);
    std::memcpy(frame, s.c_str(), s.size() + 1);
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_replies.errorReason = 0;
    }
    const std::string pending = GetLastCommand();
    int result = 0;
    if (s == "i")
        result = 1;
    if (s == "j")
        result = 0;

    if (StartsWith(s, "Wa:Out of tilt range")) {
        m_status = kStatusNoAngles;
        result = 1;
    }
    static const char* const kErrors[4] = {"Er:Unsuitable Condition", "Er:Target is too close",
                                           "Er:Mismatched Target", "Er:Too strong Sunlight"};
    for (int i = 0; i < 4; ++i)
        if (StartsWith(s, kErrors[i])) {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_replies.errorReason = i + 1;
            m_status = kStatusNoDistance;
            result = 1;
        }

    const bool anglesOnly = pending == "e" || pending.empty();
    const bool distance = pending == "a" || pending.empty() || pending == "02020\n" || pending == "02022\n" ||
                          pending == "02023\n" || pending == "02013\n";
    if (anglesOnly || distance) {
        std::string m = s;
        int horizontal = 0, vertical = 0, distances = 0;
        for (const char* t : {"HHD", "HHC", "HHG", "HHM"})
            horizontal += MarkTag(m, t, false, true);
        for (const char* t : {"VVD", "VVC", "VVG", "VVM", "VCD", "VCC", "VCG", "VCM", "VHD", "VHC", "VHG", "VHM"})
            vertical += MarkTag(m, t, true, true);
        for (const char* t : {"SLM", "SLF"})
            distances += MarkTag(m, t, true, true);
        MarkTag(m, "BAT", true, true);
        MarkTag(m, "AIM", true, true);
        if (horizontal == 1 && vertical == 1) {
            std::string hTag, hValue, vTag, vValue;
            GetField(m, ',', 0, &hTag);
            GetField(m, ',', 1, &hValue);
            GetField(m, ',', 2, &vTag);
            GetField(m, ',', 3, &vValue);
            const bool haveHz = AngleValue(hValue) && hTag.size() == 3;
            const bool haveV = AngleValue(vValue) && vTag.size() == 3;
            const double hz = haveHz ? ParseUnitAngle(hTag, hValue) : kUnset;
            const double v = haveV ? ParseUnitAngle(vTag, vValue) : kUnset;
            {
                std::lock_guard<std::mutex> lock(m_dataMutex);
                if (haveHz)
                    m_hz = hz;
                if (haveV)
                    m_zenith = v;
            }
            std::string dTag, dValue;
            if (distance && distances == 1 && haveHz && haveV && GetField(m, ',', 4, &dTag) &&
                GetField(m, ',', 5, &dValue) && IsNumberField(dValue) && dTag.size() == 3) {
                const double slope = CurrentToMetres(ParseDistanceField(dTag, dValue));
                {
                    std::lock_guard<std::mutex> lock(m_dataMutex);
                    m_slope = slope;
                }
                m_status = kStatusOk;
                WriteTrack(&hz, &v, &slope, 1);
                result = 1;
            } else if (anglesOnly && haveHz && haveV && distances == 0) {
                m_status = kStatusOk;
                WriteTrack(&hz, &v, nullptr, 0);
                result = 1;
            }
        }
    }

    if (StartsWith(s, "X_leveling") || StartsWith(s, "Y_leveling")) {
        std::string t = s.substr(s.find('_') + 1);
        std::string compact;
        for (char c : t)
            if (c != ' ')
                compact.push_back(c);
        // The label before the value, when there is one.
        const size_t colon = compact.find(':');
        if (colon != std::string::npos)
            compact.erase(0, colon + 1);
        const size_t a = compact.find('\xDF');
        const size_t b = compact.find('\'', a == std::string::npos ? 0 : a + 1);
        const size_t c = compact.find('"', b == std::string::npos ? 0 : b + 1);
        double value = 0.0;
        if (a != std::string::npos && b != std::string::npos && c != std::string::npos &&
            DmsText(compact.substr(0, a), compact.substr(a + 1, b - a - 1), compact.substr(b + 1, c - b - 1),
                    &value)) {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            (s[0] == 'X' ? m_crossTilt : m_lengthTilt) = value;
            m_replies.tiltScale = 0.6;
            m_status = kStatusOk;
        }
    }
    if (StartsWith(s, "Out"))
        m_status = kStatusNoAngles;

    const std::string key = pending.substr(0, 5);
    std::lock_guard<std::mutex> lock(m_dataMutex);
    if (key == "03900") {
        m_info[1] = L"Serial Number: " + Widen(s);
        m_info[0] = m_replies.seriesName.IsEmpty() ? CString() : Text(35517) + m_replies.seriesName;
        m_info[2] = m_replies.firmwareText;
        return 1;
    }
    if (key == "00101" || (key == "77777" && s != "j")) {
        m_replies.seriesName.Empty();
        for (const Series& series : kSeries)
            if (StartsWith(s, series.prefix)) {
                m_replies.seriesName = Widen(series.name);
                break;
            }
        m_info[0] = m_replies.seriesName.IsEmpty() ? CString() : Text(35517) + m_replies.seriesName;
        return 1;
    }
    if (result != 1 && StartsWith(s, "V")) {
        std::string text = s;
        while (text.find("  ") != std::string::npos)
            ReplaceAll(text, "  ", " ");
        m_replies.firmwareText = Text(15564) + Widen(text);
        m_info[2] = m_replies.firmwareText;
        return 1;
    }
    if (key == "02240") {
        const size_t colon = s.find(':');
        m_info[4] = L"Battery Power: " + Widen(colon == std::string::npos ? std::string() : s.substr(colon + 1));
        return 1;
    }
    if (pending == "f" || pending == "f\n" || pending == "f\r\n") {
        std::string m = s;
        const int celsius = MarkTag(m, "TEC", false, true);
        const int fahrenheit = MarkTag(m, "TEF", false, true);
        const int millibar = MarkTag(m, "PRB", true, true);
        const int mmHg = MarkTag(m, "PRM", true, true);
        const int inHg = MarkTag(m, "PRI", true, true);
        const bool some = celsius + fahrenheit + millibar + mmHg + inHg > 0;
        const int ppmTags = MarkTag(m, "PPM", some, true);
        MarkTag(m, "PSM", true, true);
        MarkTag(m, "AIM", true, true);
        std::string compact;
        for (char c : m)
            if (c != ' ')
                compact.push_back(c);
        double t = 0.0, p = 0.0, ppm = 0.0;
        std::string tag4, tag0;
        if (celsius + fahrenheit == 1 && millibar + mmHg + inHg == 1 && ppmTags == 1) {
            if (!GetFieldNumber(compact, ',', 1, &t) || !GetFieldNumber(compact, ',', 3, &p) ||
                !GetFieldNumber(compact, ',', 5, &ppm) || !GetField(compact, ',', 4, &tag4) || tag4 != "PPM")
                return result;
            if (fahrenheit)
                t = (t - 32.0) * 5.0 / 9.0;
            if (mmHg)
                p *= 1.3332236842105263;
            else if (inHg)
                p *= 33.863886666666664;
            m_replies.temperature = t;
            m_replies.pressure = p;
            m_replies.ppm = ppm;
            return 1;
        }
        if (!some && ppmTags == 1 && GetField(compact, ',', 0, &tag0) && tag0 == "PPM" &&
            GetFieldNumber(compact, ',', 1, &ppm)) {
            m_replies.temperature = 0.0;
            m_replies.pressure = 0.0;
            m_replies.ppm = ppm;
            return 1;
        }
        return result;
    }
    if (key == "03010" && StartsWith(s, "Setting1:")) {
        int a = 0, b = 0, c = 0;
        if (!GetFieldInt(s, ':', 1, &a) || !GetFieldInt(s, ':', 4, &b) || !GetFieldInt(s, ':', 5, &c))
            return 0;
        m_replies.settings[0] = a;
        m_replies.settings[1] = b;
        m_replies.settings[2] = c;
        return 1;
    }
    if ((key == "03020" && StartsWith(s, "Setting2:")) || (key == "03040" && StartsWith(s, "Setting4:")) ||
        (key == "03060" && StartsWith(s, "Setting6:")))
        return 1;
    if (key == "02320" || key == "02330" || key == "02340") {
        std::string digits;
        for (char c : s)
            if (std::string("0123456789.-+").find(c) != std::string::npos)
                digits.push_back(c);
        double v = 0.0;
        if (GetFieldNumber(digits, ' ', 0, &v))
            (key == "02320" ? m_replies.temperature : key == "02330" ? m_replies.pressure : m_replies.ppm) = v;
        return 1;
    }
    if (key == "02214") {
        int v = 0;
        if (!GetFieldInt(s, ':', 1, &v))
            return 0;
        m_replies.value02214 = v;
        return 1;
    }
    return result;
}

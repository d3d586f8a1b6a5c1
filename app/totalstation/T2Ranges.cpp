// Replies of the hand-held distance devices: the laser meter's Ranvex words
// and the rangefinders' "$PLTIT" sentences. Their readings go into the
// driver's distance-meter reading, never into the observation, and the
// window waiting for one is told.
#include <string>

#include "app/core/SurveyUtility.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2ReplyText.h"

using namespace t2reply;

namespace {

// Digits at [start, end] of a word as an integer value.
bool Digits(const std::string& word, int start, int end, double* out)
{
    // The slice may hold digits only, so a sign, point or blank anywhere in it fails the word, and
    // a value that passes is never negative.
    std::string slice;
    if (!T2::GetSlice(word, start, end, &slice) || slice.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // With digits alone there is no space to split at, so field 0 is the whole slice.
    return T2::GetFieldNumber(slice, ' ', 0, out) == 1;
}

}  // namespace

void T2::SetDeviceText(const CString& text)
{
    // Naming the device is no reading: the waiting window is not told.
    std::lock_guard<std::mutex> lock(m_ranvexMutex);
    // Only the text changes; the last distance and direction stay as they were.
    m_ranvex.text = text;
}

int T2::ParseRanvexReply(char* frame)
{
    if (!frame)
        return 0;
    const std::string word = FirstLine(frame);
    if (StartsWith(word, "?")) {
        SetDeviceText(L"Ranvex");
        return 1;
    }
    double value = 0.0;
    // Positions 7 to 14 are eight digits in both kinds of word, hence at least 15 characters. The
    // shorter slices taken from that span below are then known to be digits, so their results go
    // unchecked.
    if (word.size() < 15 || !Digits(word, 7, 14, &value))
        return 0;
    // Starting from the stored reading lets a distance word keep the last direction, and a
    // direction word the last distance.
    RanvexReading reading = GetRanvexReading();
    WPARAM kind = 0;
    if (StartsWith(word, "31")) {
        // The sixth character picks the unit and scale. Digits without a case of their own, 0 and
        // 4, are read as thousandths of a metre.
        const char unit = word[5];
        if (unit < '0' || unit > '9')
            return 0;
        double a = 0.0, b = 0.0, c = 0.0;
        // A negative value marks the unit not used. Since the digits cannot give a negative
        // length, feet >= 0 alone tells which branch ran, even for a zero distance.
        double feet = -1.0, metres = -1.0;
        switch (unit) {
        case '1': feet = value * 0.01; break;
        // The factor is 1/120, so the value counts tenths of an inch: 1234 gives 10.283 feet.
        case '2': feet = value * 0.008333333333333333; break;
        case '3':
            // Six digits of whole inches, then two of 32nds: 00012316 is 123.5 inches, or 10.292
            // feet.
            Digits(word, 13, 14, &a);
            Digits(word, 7, 12, &b);
            feet = (a * 0.03125 + b) * 0.08333333333333333;
            break;
        case '5': metres = value * 0.01; break;
        case '6': metres = value * 0.0001; break;
        case '7': feet = value * 0.0001; break;
        case '8': metres = value * 0.00001; break;
        case '9':
            // Four digits of feet, two of inches, two of 32nds: 00100616 is 10 feet 6.5 inches, or
            // 10.542 feet.
            Digits(word, 7, 10, &a);
            Digits(word, 11, 12, &b);
            Digits(word, 13, 14, &c);
            feet = a + (c * 0.03125 + b) * 0.08333333333333333;
            break;
        default: metres = value * 0.001; break;
        }
        reading.distance = feet >= 0.0 ? ToCurrentUnit(feet, UNIT_FOOT) : MetresToCurrent(metres);
    } else if (StartsWith(word, "50")) {
        // The place in this table, not the value, gives the direction in steps of 45 degrees: 15
        // stands fourth, so its code is 4 and its direction 135. A value not listed leaves code at
        // 0 and the word is refused.
        static const int kValues[8] = {2, 8, 6, 15, 1, 10, 3, 4};
        int code = 0;
        for (int i = 0; i < 8; ++i)
            if (value == kValues[i])
                code = i + 1;
        if (!code)
            return 0;
        reading.direction = (code - 1) * 45.0;
        reading.directionCode = code;
        // The waiting window gets 1 for a direction and 0 for a distance.
        kind = 1;
    } else {
        return 0;
    }
    // The meter is told the reading arrived only when someone waits for it.
    if (GetRanvexPost())
        WriteToLink("cfm\r\n", 0);
    // A stored reading still returns 0; here only the "?" answer returns 1.
    SetRanvexReading(reading, kind);
    return 0;
}

int T2::ParseHvReply(char* frame)
{
    if (!frame)
        return 0;
    std::string s = FirstLine(frame);
    // Turning the star into a comma makes what follows it a field of its own, so it cannot cling
    // to the field before.
    for (char& c : s)
        if (c == '*')
            c = ',';
    const std::string pending = GetLastCommand();
    const std::string& connect = m_row.init.text;
    if (!StartsWith(s, "$PLTIT,HV,"))
        return 0;
    // When the last command matches the connect command in its first 12 characters, the sentence
    // only proves the device is there, and its distance is not stored.
    if (pending.size() >= 12 && connect.size() >= 12 && pending.compare(0, 12, connect, 0, 12) == 0) {
        SetDeviceText(L"Impulse");
        return 1;
    }
    double distance = 0.0;
    std::string unit;
    if (GetFieldNumber(s, ',', 2, &distance) && GetField(s, ',', 3, &unit)) {
        RanvexReading reading = GetRanvexReading();
        // A unit starting with F means feet; anything else, an empty field included, is taken as
        // metres.
        reading.distance = ToCurrentUnit(distance, !unit.empty() && unit[0] == 'F' ? UNIT_FOOT : UNIT_METRE);
        SetRanvexReading(reading, 0);
    }
    return 0;
}

int T2::ParseHvIdReply(char* frame)
{
    if (!frame)
        return 0;
    std::string s = FirstLine(frame);
    for (char& c : s)
        if (c == '*')
            c = ',';
    const std::string pending = GetLastCommand();
    const std::string& connect = m_row.init.text;
    // An empty connect command has to be ruled out first, because every text starts with an empty
    // prefix.
    if (!connect.empty() && StartsWith(pending, connect.c_str()) && StartsWith(s, "$PLTIT,ID")) {
        std::string name;
        if (!GetField(s, ',', 2, &name))
            return 0;
        SetDeviceText(Widen(name));
        return 1;
    }
    if (!StartsWith(s, "$PLTIT,HV,"))
        return 0;
    RanvexReading reading = GetRanvexReading();
    double value = 0.0;
    std::string letter;
    bool direction = false;
    // The whole field must equal "D", which works only because the star was split off above. The
    // direction is stored and posted before the distance is looked at, so one sentence can post
    // twice.
    if (GetFieldNumber(s, ',', 4, &value) && GetField(s, ',', 5, &letter) && letter == "D") {
        reading.direction = value;
        direction = true;
        SetRanvexReading(reading, 1);
    }
    if (!GetFieldNumber(s, ',', 2, &value) || !GetField(s, ',', 3, &letter))
        return direction ? 1 : 0;
    const char u = letter.empty() ? 0 : letter[0];
    // With an unknown unit the number is kept unconverted and 0 is returned, even if a direction
    // was stored.
    if (u != 'F' && u != 'Y' && u != 'M') {
        reading.distance = value;
        SetRanvexReading(reading, 0);
        return 0;
    }
    // Yards go through feet: 10 Y becomes 30 feet, then the current unit.
    reading.distance = u == 'M' ? MetresToCurrent(value) : ToCurrentUnit(u == 'Y' ? value * 3.0 : value, UNIT_FOOT);
    SetRanvexReading(reading, 0);
    return 1;
}

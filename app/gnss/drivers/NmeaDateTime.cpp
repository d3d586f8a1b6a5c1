#include "app/gnss/drivers/NmeaDateTime.h"

#include <cwctype>

namespace {

// The decimal number of count characters at from, or -1 when one is not a
// digit or the text is too short.
int Digits(const CString& text, int from, int count)
{
    if (text.GetLength() < from + count)
        return -1;
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9')
            return -1;
        value = value * 10 + (c - L'0');
    }
    return value;
}

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

// Days from 1 March of year 0 (the proleptic Gregorian calendar).
long long DaysFromCivil(long long y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<double> FrameworkDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60)
        return std::nullopt;
    // 30 December 1899 is day 0 of the framework's dates.
    const long long days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
    return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

std::optional<double> NmeaDateTime(const CString& date, const CString& time, const SYSTEMTIME* clock)
{
    // NMEA times are UTC, so the clock's UTC date is the one that dates them.
    SYSTEMTIME now{};
    if (clock)
        now = *clock;
    else
        ::GetSystemTime(&now);
    int clockYear = now.wYear, clockMonth = now.wMonth, clockDay = now.wDay;
    if (clockYear < 1 || clockMonth < 1 || clockMonth > 12 || clockDay < 1 || clockDay > 31)
        clockYear = clockMonth = clockDay = -1;

    int year = clockYear, month = clockMonth, day = clockDay;
    if (!date.IsEmpty()) {
        day = Digits(date, 0, 2);
        month = Digits(date, 2, 2);
        const int yy = Digits(date, 4, 2);
        year = yy < 0 ? -1 : 2000 + yy;
    }
    if (year < 1970 || year > 2038)
        year = clockYear;
    if (month < 1 || month > 12)
        month = clockMonth;
    if (day < 1 || day > 31)
        day = clockDay;

    const int hour = Digits(time, 0, 2), minute = Digits(time, 2, 2), second = Digits(time, 4, 2);
    if (hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    // The fraction of the second: a receiver at 10 Hz or more names its
    // epochs by it.
    double fraction = 0.0;
    if (time.GetLength() > 7 && time[6] == L'.') {
        long long digits = 0, scale = 1;
        for (int i = 7; i < time.GetLength() && i < 7 + 9; ++i) {
            const wchar_t c = time[i];
            if (c < L'0' || c > L'9')
                return std::nullopt;
            digits = digits * 10 + (c - L'0');
            scale *= 10;
        }
        fraction = static_cast<double>(digits) / static_cast<double>(scale);
    }
    const std::optional<double> whole = FrameworkDateTime(year, month, day, hour, minute, second);
    if (!whole)
        return std::nullopt;
    return *whole + fraction / 86400.0;
}

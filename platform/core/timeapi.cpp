/*
 * Answers clock, sleep and calendar calls on top of the POSIX clock functions. Conversions between
 * file times and calendar fields meet in one form, the count of 100-ns ticks since 1601:
 * SystemTimeToFileTime builds it from fields and split_ticks takes it apart, while kDays1601To1970
 * shifts day numbers between that base and the 1970 base of the date functions. GetLocalTime
 * instead takes its fields from localtime_r. Tick counts come from the monotonic clock unless
 * set_tick_source has put a function in g_tickSource, the one piece of shared state here.
 * Conversions that return FALSE leave the output untouched.
 */
#include "core/timeapi.h"

#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>

namespace {

constexpr int64_t kTicksPerSecond = 10000000;  // 100-ns intervals
constexpr int64_t kTicksPerMs = 10000;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDays1601To1970 = 134774;
constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date, and back: H. Hinnant,
// "chrono-Compatible Low-Level Date Algorithms" (days_from_civil, civil_from_days).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day is the last day of its year and needs no special
    // case. 1 January 1970 becomes year 1969, era 4, year of era 369, day of year 306; that makes
    // day 135080 of the era, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // The adjustment makes the division round down for negative years, which keeps yoe within
    // 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. For day 135080 of an era: 135080 - 92 + 3 -
    // 0 = 134991, which gives year 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Month index 0 is March, so 10 and 11 are January and February, which belong to the next
    // calendar year; the last step adds it.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool is_leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(int64_t y, unsigned m) {
    static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

uint64_t to_u64(const FILETIME& ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME from_u64(uint64_t v) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return ft;
}

// Calendar fields of a count of 100-ns intervals since 1601 (non-negative).
void split_ticks(uint64_t ticks, SYSTEMTIME& st) {
    const uint64_t totalMs = ticks / kTicksPerMs;
    // Whole days since 1601; digits below a millisecond were already dropped by the division
    // above.
    const int64_t days = static_cast<int64_t>(totalMs / (kSecondsPerDay * 1000));
    uint64_t msOfDay = totalMs % (kSecondsPerDay * 1000);
    int64_t y;
    unsigned m, d;
    civil_from_days(days - kDays1601To1970, y, m, d);
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // 1 January 1601 was a Monday.
    st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    st.wHour = static_cast<WORD>(msOfDay / 3600000);
    msOfDay %= 3600000;
    st.wMinute = static_cast<WORD>(msOfDay / 60000);
    msOfDay %= 60000;
    st.wSecond = static_cast<WORD>(msOfDay / 1000);
    st.wMilliseconds = static_cast<WORD>(msOfDay % 1000);
}

timespec clock_now(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts;
}

}  // namespace

namespace kv {
FILETIME unix_to_filetime(int64_t seconds, long nanoseconds) {
    // Unix time 0 becomes 134774 * 86400 * 10000000 = 116444736000000000 ticks. Nanoseconds below
    // a full 100 are dropped.
    const int64_t ticks = (seconds + kDays1601To1970 * kSecondsPerDay) * kTicksPerSecond + nanoseconds / 100;
    // A file time is unsigned, so a moment before 1601 becomes 0 instead of wrapping to a huge
    // value.
    return from_u64(ticks < 0 ? 0 : static_cast<uint64_t>(ticks));
}
}  // namespace kv

namespace {
std::atomic<kv::TickSource> g_tickSource{nullptr};
}  // namespace

kv::TickSource kv::set_tick_source(TickSource source) { return g_tickSource.exchange(source); }

ULONGLONG GetTickCount64() {
    // The pointer is loaded once and called through the local copy, so a concurrent reset to null
    // cannot come between the test and the call.
    if (const kv::TickSource source = g_tickSource.load(std::memory_order_acquire)) return source();
    const timespec ts = clock_now(CLOCK_MONOTONIC);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000u;
}

// Keeps the low 32 bits, for an installed source as well. A start of 0xFFFFFFF0 and an end of 0x10
// still differ by 0x20, or 32 ms, in unsigned arithmetic.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64() & 0xFFFFFFFFu); }

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == 0xFFFFFFFFu) {
        // A signal only cuts one of the hour-long sleeps short; the loop then starts another.
        for (;;) {
            timespec forever{3600, 0};
            nanosleep(&forever, nullptr);
        }
    }
    // The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal interrupts nanosleep; the rest of the time is still slept.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void GetSystemTimeAsFileTime(FILETIME* time) {
    if (!time) return;
    const timespec ts = clock_now(CLOCK_REALTIME);
    *time = kv::unix_to_filetime(ts.tv_sec, ts.tv_nsec);
}

void GetSystemTime(SYSTEMTIME* time) {
    if (!time) return;
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    split_ticks(to_u64(ft), *time);
}

void GetLocalTime(SYSTEMTIME* time) {
    if (!time) return;
    // One reading supplies both the calendar fields and the milliseconds, so they cannot fall on
    // either side of a second boundary.
    const timespec ts = clock_now(CLOCK_REALTIME);
    struct tm local {};
    // If the local time cannot be worked out, the caller gets UTC fields.
    if (!localtime_r(&ts.tv_sec, &local)) {
        GetSystemTime(time);
        return;
    }
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    // A leap second shows as second 59, which the calendar fields allow.
    time->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
    if (!fileTime || !systemTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t ticks = to_u64(*fileTime);
    if (ticks > 0x7FFFFFFFFFFFFFFFull) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    split_ticks(ticks, *systemTime);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* fileTime) {
    // The month is checked before days_in_month uses it as an array index, so the order of these
    // tests matters. The lower year limit also keeps the day count from going negative.
    if (!st || !fileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 || st->wDay > days_in_month(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
        st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int64_t days = days_from_civil(st->wYear, st->wMonth, st->wDay) + kDays1601To1970;
    // 2 January 1601, 00:00:01.500 is day 1, so 86400000 + 1000 + 500 = 86401500 ms, or
    // 864015000000 ticks.
    const int64_t ms = ((days * 24 + st->wHour) * 60 + st->wMinute) * 60000 + st->wSecond * 1000 + st->wMilliseconds;
    *fileTime = from_u64(static_cast<uint64_t>(ms) * kTicksPerMs);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
    if (!fileTime || !localFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const time_t now = clock_now(CLOCK_REALTIME).tv_sec;
    struct tm local {};
    // Seconds east of UTC, daylight saving included; 0 if the zone lookup fails, which leaves the
    // time unshifted.
    const int64_t offset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;
    const uint64_t ticks = to_u64(*fileTime);
    const int64_t shift = offset * kTicksPerSecond;
    constexpr int64_t kMax = 0x7FFFFFFFFFFFFFFFll;
    // The limits are tested before adding, because signed overflow is undefined. At five hours
    // west of UTC the shift is -180000000000, so a smaller tick count is refused instead of going
    // below zero.
    if (ticks > static_cast<uint64_t>(kMax) || (shift > 0 && static_cast<int64_t>(ticks) > kMax - shift) ||
        (shift < 0 && static_cast<int64_t>(ticks) < -shift)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *localFileTime = from_u64(static_cast<uint64_t>(static_cast<int64_t>(ticks) + shift));
    return TRUE;
}

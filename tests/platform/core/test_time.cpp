/*
 * Checks the millisecond tick counters, Sleep, and the conversions between calendar time, file
 * time and local time. File times are handled as one 64-bit count of 100 ns ticks since
 * 1601-01-01, which two small helpers split into and join from the 32-bit halves. Conversions are
 * compared with a table of known values, with their own inverse and with the C library's calendar.
 * The local time test changes the TZ variable of the whole process, so its fixture saves the old
 * value and puts it back.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <random>
#include <string>

#include "core/timeapi.h"

namespace {

uint64_t ticks_of(const FILETIME& ft) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// The inverse of ticks_of: 116444736000000000 (0x019DB1DED53E8000) gives the high part 0x019DB1DE
// and the low part 0xD53E8000.
FILETIME filetime_of(uint64_t ticks) {
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// Does no checking, so that impossible values such as month 13 or 1000 ms reach the function under
// test unchanged.
SYSTEMTIME make_time(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    st.wMilliseconds = static_cast<WORD>(ms);
    st.wDayOfWeek = 6;  // never read
    return st;
}

TEST(Ticks, MonotonicAndSleepLastsAtLeastItsTime) {
    ULONGLONG previous = GetTickCount64();
    for (int i = 0; i < 10000; ++i) {
        const ULONGLONG now = GetTickCount64();
        // Equal readings are fine, as many calls fall within one millisecond.
        ASSERT_GE(now, previous);
        previous = now;
    }
    // The 32-bit count is the low part of the 64-bit one, read between two
    // readings of it (however long the thread is kept waiting in between).
    const ULONGLONG first64 = GetTickCount64();
    const DWORD t32 = GetTickCount();
    const ULONGLONG second64 = GetTickCount64();
    // Both sides are distances from first64 modulo 2^32, so a wrap between the readings does no
    // harm: with 0xFFFFFFFF, 0 and 1 the check is 1 <= 2.
    EXPECT_LE(static_cast<DWORD>(t32 - static_cast<DWORD>(first64)),
              static_cast<DWORD>(static_cast<DWORD>(second64) - static_cast<DWORD>(first64)));

    const ULONGLONG before = GetTickCount64();
    const DWORD before32 = GetTickCount();
    Sleep(50);
    // Only a lower bound, because a busy machine may wake the thread much later.
    EXPECT_GE(GetTickCount64() - before, 50u);
    // Unsigned difference works across the wrap of the 32-bit count.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - before32), 50u);
    Sleep(0);
}

TEST(CalendarTime, KnownFileTimes) {
    struct Case {
        SYSTEMTIME st;
        uint64_t ticks;
        // Counted from Sunday as 0, so 1 January 1970, a Thursday, is 4. It is computed from the
        // date on the way back.
        int dayOfWeek;
    };
    // Independently computed: days between the dates times 864000000000.
    const Case cases[] = {
        {make_time(1601, 1, 1), 0ull, 1},
        {make_time(1970, 1, 1), 116444736000000000ull, 4},
        {make_time(2000, 2, 29, 12, 34, 56, 789), 125963012967890000ull, 2},
        {make_time(2024, 12, 31, 23, 59, 59, 999), 133801631999990000ull, 2},
        {make_time(9999, 12, 31, 23, 59, 59, 999), 2650467743999990000ull, 5},
    };
    // Each row goes both ways. For 1970 the count is 134774 days times 864000000000, and 789 ms
    // add 7890000 ticks.
    for (const auto& c : cases) {
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ(ticks_of(ft), c.ticks) << c.st.wYear;
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.st.wYear;
    }
}

TEST(CalendarTime, RoundTripAgainstTheCLibrary) {
    // The fixed seed repeats the same values on every run, so a failure can be reproduced.
    std::mt19937_64 rng(12345);
    // 1601 .. 2400, millisecond resolution: the system time keeps milliseconds.
    std::uniform_int_distribution<uint64_t> pick(0, 252460800000000000ull);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t ticks = pick(rng);
        SYSTEMTIME st{};
        const FILETIME ft = filetime_of(ticks);
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        // A millisecond is 10000 ticks and the remainder is dropped: 12345 ticks come back as
        // 10000.
        ASSERT_EQ(ticks_of(back), ticks - ticks % 10000) << ticks;

        // The C library's calendar as a second opinion.
        const time_t unixSeconds = static_cast<time_t>(ticks / 10000000) - 11644473600LL;
        // Seconds before 1970 are negative. The division is done on the unsigned count before the
        // subtraction, so it always rounds down; 0 ticks give -11644473600.
        struct tm tm {};
        ASSERT_NE(gmtime_r(&unixSeconds, &tm), nullptr);
        // The C library counts years from 1900 and months from 0, while SYSTEMTIME holds the full
        // year and starts months at 1.
        ASSERT_EQ(st.wYear, tm.tm_year + 1900);
        ASSERT_EQ(st.wMonth, tm.tm_mon + 1);
        ASSERT_EQ(st.wDay, tm.tm_mday);
        ASSERT_EQ(st.wHour, tm.tm_hour);
        ASSERT_EQ(st.wMinute, tm.tm_min);
        ASSERT_EQ(st.wSecond, tm.tm_sec);
        ASSERT_EQ(st.wDayOfWeek, tm.tm_wday);
    }
}

TEST(CalendarTime, RejectsWhatIsNoTime) {
    const SYSTEMTIME bad[] = {
        make_time(1900, 2, 29),  // not a leap year
        make_time(2023, 2, 29), make_time(2023, 4, 31), make_time(2023, 13, 1), make_time(2023, 0, 1),
        make_time(2023, 1, 0),  make_time(2023, 1, 1, 24), make_time(2023, 1, 1, 0, 60),
        make_time(2023, 1, 1, 0, 0, 60), make_time(2023, 1, 1, 0, 0, 0, 1000), make_time(1600, 12, 31),
        make_time(30828, 1, 1),
    };
    for (const auto& st : bad) {
        FILETIME ft{123, 456};
        // Reset for every row, so the error left by the previous one cannot satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // 2000 is divisible by 400 and has a 29 February, unlike 1900 in the table above.
    SYSTEMTIME ok = make_time(2000, 2, 29);
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&ok, &ft));
    // The last accepted millisecond; the year after it is in the rejected table, as is the day
    // before 1601 begins.
    ok = make_time(30827, 12, 31, 23, 59, 59, 999);
    EXPECT_TRUE(SystemTimeToFileTime(&ok, &ft));

    // The smallest count with the top bit set, which would be negative as a signed 64-bit number.
    // Both conversions must refuse it.
    const FILETIME tooLarge = filetime_of(0x8000000000000000ull);
    SYSTEMTIME st{};
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    FILETIME local{};
    EXPECT_FALSE(FileTimeToLocalFileTime(&tooLarge, &local));
}

// Restores TZ after each test, even when an assertion ends the body early, so that a zone set here
// does not leak into later tests.
class TimeZone : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        had_ = tz != nullptr;
        // Copied, because the pointer from getenv may no longer be valid after setenv.
        if (had_) old_ = tz;
    }
    void TearDown() override {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        // The C library keeps the zone it last read, so the restored variable takes effect for it
        // only after tzset.
        tzset();
    }
    void use(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    bool had_ = false;
    std::string old_;
};

TEST_F(TimeZone, LocalTimeIsUtcPlusTheZoneOffset) {
    // POSIX writes the offset as what is added to local time to get UTC, so the minus sign means
    // east.
    use("KVT-3");  // three hours east of Greenwich, no daylight saving
    const FILETIME utc = filetime_of(125963012967890000ull);
    FILETIME local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(ticks_of(local) - ticks_of(utc), 3ull * 3600 * 10000000);

    // The clock runs on between readings: the local time, less the offset,
    // lies between two readings of the system time around it.
    SYSTEMTIME before{}, loc{}, after{};
    GetSystemTime(&before);
    GetLocalTime(&loc);
    GetSystemTime(&after);
    FILETIME a{}, b{}, c{};
    ASSERT_TRUE(SystemTimeToFileTime(&before, &a));
    ASSERT_TRUE(SystemTimeToFileTime(&loc, &b));
    ASSERT_TRUE(SystemTimeToFileTime(&after, &c));
    // All three readings are cut to whole milliseconds alike, so the bounds may be equal but not
    // crossed.
    const uint64_t localAsUtc = ticks_of(b) - 3ull * 3600 * 10000000;
    EXPECT_GE(localAsUtc, ticks_of(a));
    EXPECT_LE(localAsUtc, ticks_of(c));

    use("KVT+5");  // west: the offset is subtracted
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(ticks_of(utc) - ticks_of(local), 5ull * 3600 * 10000000);
    // 1000 ticks is 0.1 ms after the start of 1601. Five hours less would fall below zero, so the
    // call must fail and not wrap.
    const FILETIME early = filetime_of(1000);
    EXPECT_FALSE(FileTimeToLocalFileTime(&early, &local));
}

}  // namespace

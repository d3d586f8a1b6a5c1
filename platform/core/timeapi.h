// Clock, sleep and calendar-time calls of the operating-system interface.
#pragma once

#include "core/wintypes.h"

// Calendar time; wDayOfWeek 0 is Sunday.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// 100-nanosecond intervals since 1 January 1601 (UTC unless said local).
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;

// Milliseconds of a monotonic clock; wraps after about 49.7 days, so callers
// compare by unsigned difference.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Milliseconds; 0 gives up the rest of the time slice; 0xFFFFFFFF never returns.
void Sleep(DWORD milliseconds);

void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);
void GetSystemTimeAsFileTime(FILETIME* time);

// FALSE and ERROR_INVALID_PARAMETER for a file time beyond 0x7FFFFFFFFFFFFFFF
// or a calendar time out of range (year 1601..30827, a real day of the
// month, hour < 24, minute and second < 60, milliseconds < 1000); the day of
// the week is computed, never read.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
// Adds the time zone's current offset (daylight saving as it is now, not as it
// was at that time), as the system does.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);

namespace kv {
// Replaces the source of GetTickCount and GetTickCount64 (milliseconds), so a
// virtual clock can stand in for the monotonic one; null puts the monotonic
// clock back. Returns the previous source.
using TickSource = ULONGLONG (*)();
TickSource set_tick_source(TickSource source);
// File time of a Unix time (seconds and nanoseconds since 1970, UTC).
FILETIME unix_to_filetime(int64_t seconds, long nanoseconds);
}  // namespace kv

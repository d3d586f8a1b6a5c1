// The fix time of an NMEA sentence: its time of day dated by the last date
// the receiver sent, or by the handheld's clock when it sent none.
#pragma once

#include <optional>

#include "core/CString.h"
#include "core/timeapi.h"

// date: "ddmmyy" (empty: the clock's date); time: "hhmmss" with an optional
// fraction of the second (".s" to nine decimals), which is kept. A year outside 1970..2038, a month outside 1..12
// or a day outside 1..31 is replaced by the clock's value for that part.
// clock: the handheld's UTC clock (null: the system's). The framework date
// (days from 30 December 1899); empty when the parts make no real date or
// time (30 February, hour 25).
std::optional<double> NmeaDateTime(const CString& date, const CString& time, const SYSTEMTIME* clock = nullptr);

// The framework date of a civil date and time; empty when it does not exist.
std::optional<double> FrameworkDateTime(int year, int month, int day, int hour, int minute, int second);

// Small text and unit helpers the reply parsers of every make share.
#pragma once

#include <cstdarg>
#include <string>

#include "core/CString.h"
#include "core/wintypes.h"

namespace t2reply {

// The frame cut at its first CR or LF, with leading CR and LF dropped.
std::string FirstLine(const char* frame);
bool StartsWith(const std::string& text, const char* prefix);
// Every occurrence of from replaced by to.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);
// Bytes of the instrument (its code page) as text.
CString Widen(const std::string& bytes);
// A text resource, and one formatted with printf arguments.
CString Text(unsigned id);
CString TextFormat(unsigned id, ...);
// A packed DDD.MMSS angle in decimal degrees.
double Ddms(double packed);
// Degrees into (-180, 180].
double Normalise180(double degrees);
// A length in the program's current unit in metres, and back. Without a
// running program the current unit is the metre.
double CurrentToMetres(double value);
double MetresToCurrent(double metres);
// A length in a unit of the program's table (1 metre, 2 foot, 4 US survey
// foot) in the program's current unit.
double ToCurrentUnit(double value, int unit);
// The digits of a fixed-width field read as a number: only "0123456789.-+".
bool SliceNumber(const std::string& text, int start, int end, double* out);
// Degrees from groups of digits: degrees at [d0,d1], minutes at [m0,m1],
// seconds at [s0,s1] times secondsFactor.
bool GroupAngle(const std::string& text, int d0, int d1, int m0, int m1, int s0, int s1, double secondsFactor,
                double* out);
DWORD Now();

}  // namespace t2reply

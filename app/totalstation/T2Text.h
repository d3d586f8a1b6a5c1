// Helpers of the driver's command builders: printf-style command texts in
// the C locale whatever the program's, and the model-code lists.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>

#include "core/wintypes.h"

namespace t2text {

constexpr double kDegreesToRadians = 0.017453292519943334;
constexpr double kDegreesToGon = 1.1111111111111112;

// The command text of a printf-style template; numbers always with a full
// stop, on any thread (the locale is switched for this thread only).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Lengths between metres and the job's unit (unchanged without a running
// program).
double MetresToJob(double metres);
double JobToMetres(double value);

// An angle (degrees, any value) in [0, 360) as whole degrees, minutes and
// seconds, the seconds rounded with carry.
struct Dms {
    double d = 0.0, m = 0.0, s = 0.0;
};
Dms SplitDms(double degrees);

// The text with its block check: the exclusive-or of its bytes as three
// digits, then ETX.
std::string WithBlockCheck(std::string text);

inline bool OneOf(UINT code, std::initializer_list<UINT> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The robots that speak the remote-procedure-call protocol.
inline bool IsRpcRobot(UINT code) { return OneOf(code, {0x10001, 0x10010, 0x10040, 0x10080, 0x10000002}); }
// Every model of that protocol.
inline bool IsRpcModel(UINT code)
{
    return OneOf(code, {0x10001, 0x10008, 0x10010, 0x10020, 0x10040, 0x10080, 0x10100, 0x10000001, 0x10000002});
}

}  // namespace t2text

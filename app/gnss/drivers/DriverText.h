// Text helpers the receiver drivers share: commands formatted into the
// driver's command size, the parity letter of a port setting, resource
// texts and the NMEA checksum of a line.
#pragma once

#include <string>

#include "core/CString.h"

namespace g2text {

// printf rules into at most G2Base::kCommandSize bytes. A text that would not
// fit comes back empty, which the sending operations refuse.
std::string FormatOrEmpty(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, but a text that would not fit comes back as one of exactly the
// command size, which SendLine refuses as too long rather than cutting it.
std::string FormatOrOverlong(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "o", "e" or "n" for the port parity 1, 2 or anything else.
const char* ParityLetter(int parity);

CString Text(UINT id);

// A line (CR and LF already cut off, n bytes) whose "*hh" is not its last
// three bytes, is not hexadecimal or does not match the XOR of the bytes
// after '$' gives 0; a line without '*' gives 1 (NMEA 0183 lets the
// checksum out).
int StarChecksumOk(const char* frame, int n);

}  // namespace g2text

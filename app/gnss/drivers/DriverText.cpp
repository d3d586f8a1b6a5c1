/*
 * Formats command texts through one fixed buffer of G2Base::kCommandSize bytes and checks the
 * checksum of received lines. FormatOrEmpty and FormatOrOverlong share FormatInto and differ only
 * in what they return when it reports that a text does not fit. The functions keep no state of
 * their own.
 */
#include "app/gnss/drivers/DriverText.h"

#include <cstdarg>
#include <cstdio>

#include "app/gnss/G2Base.h"
#include "ui/CLoadStr.h"

namespace g2text {

namespace {

// false when the text would not fit.
bool FormatInto(std::string* out, const char* format, va_list args)
{
    char buffer[G2Base::kCommandSize];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // vsnprintf returns the length the whole text would have had, so n equal to the buffer size
    // already means the last character was cut.
    if (n < 0 || n >= static_cast<int>(sizeof buffer))
        return false;
    out->assign(buffer, static_cast<size_t>(n));
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string FormatOrEmpty(const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    const bool fits = FormatInto(&text, format, args);
    va_end(args);
    return fits ? text : std::string();
}

std::string FormatOrOverlong(const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    const bool fits = FormatInto(&text, format, args);
    va_end(args);
    return fits ? text : std::string(G2Base::kCommandSize, ' ');
}

const char* ParityLetter(int parity) { return parity == 1 ? "o" : parity == 2 ? "e" : "n"; }

CString Text(UINT id) { return CString(CLoadStr(id)); }

int StarChecksumOk(const char* frame, int n)
{
    for (int i = 1; i < n; ++i) {
        if (frame[i] != '*')
            continue;
        // With n = 10 the star must stand at index 7, the two digits at 8 and 9.
        if (i != n - 3 || HexValue(frame[n - 2]) < 0 || HexValue(frame[n - 1]) < 0)
            return 0;
        unsigned x = 0;
        for (int k = frame[0] == '$' ? 1 : 0; k < i; ++k)
            x ^= static_cast<unsigned char>(frame[k]);
        return x == static_cast<unsigned>(HexValue(frame[n - 2]) * 16 + HexValue(frame[n - 1])) ? 1 : 0;
    }
    return 1;
}

}  // namespace g2text

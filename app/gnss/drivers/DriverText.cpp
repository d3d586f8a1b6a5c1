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
    if (n < 0 || n >= static_cast<int>(sizeof buffer))
        return false;
    out->assign(buffer, static_cast<size_t>(n));
    return true;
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

}  // namespace g2text

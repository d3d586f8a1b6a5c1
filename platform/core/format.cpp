// The printf engine for wide text by the rules of the wide build the system
// was written for. glibc's wide printf reads %s as 8-bit text, so the system's
// format strings cannot be handed to it; numbers are still produced by the C
// library (snprintf) in the "C" number locale.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <string>

#include "core/CString.h"
#include "core/codepage.h"
#include "core/tformat.h"

namespace {

// Built on the first call and then shared by all threads. It is never freed, so the handle stays
// usable for any later uselocale.
locale_t c_numeric_locale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Runs snprintf in the "C" locale whatever the process locale is.
std::string c_snprintf(const char* spec, ...) {
    // uselocale switches the calling thread only, so other threads keep their own number format.
    // The previous handle must be put back before returning, or later output of this thread would
    // stay in "C".
    locale_t old = uselocale(c_numeric_locale());
    char small[128];
    va_list ap;
    va_start(ap, spec);
    va_list ap2;
    // The first vsnprintf uses up ap, so a second pass over the same arguments needs its own copy,
    // taken beforehand.
    va_copy(ap2, ap);
    int n = std::vsnprintf(small, sizeof small, spec, ap);
    std::string out;
    // The result is the length without the terminator: 127 characters still fit in the buffer, 128
    // go to the second pass. A negative result leaves the string empty.
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        // One extra place for the terminator that vsnprintf writes, cut off again afterwards.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), spec, ap2);
        out.resize(static_cast<size_t>(n));
    }
    va_end(ap2);
    va_end(ap);
    uselocale(old);
    return out;
}

// The length prefix of a conversion. It decides which type va_arg fetches; I32 has no case of its
// own and is read as a plain int.
enum class Len { None, hh, h, l, ll, I32, I64, I, z, j, t, L, w };

// Pads with spaces up to width and never shortens the text. "ab" with width 5 becomes three spaces
// and "ab", or "ab" and three spaces when left is set. A width of -1 (none given) makes pad
// negative, so nothing is added.
void pad_text(std::wstring& out, const std::wstring& text, bool left, int width) {
    int pad = width - static_cast<int>(text.size());
    if (pad > 0 && !left) out.append(static_cast<size_t>(pad), L' ');
    out += text;
    if (pad > 0 && left) out.append(static_cast<size_t>(pad), L' ');
}

}  // namespace

namespace kv {

// Walks the format once: plain characters are copied, and each conversion is parsed into flags,
// width, precision and length before its argument is fetched. Numbers go through c_snprintf with a
// rebuilt narrow specification, while text and characters are padded here. The arguments are read
// from a copy, so the caller's list is not advanced. A null format gives an empty string.
std::wstring vformat(const wchar_t* fmt, va_list argsIn) {
    std::wstring out;
    if (!fmt) return out;
    va_list args;
    va_copy(args, argsIn);
    const wchar_t* p = fmt;
    while (*p) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        // Kept so that an unfinished or unknown conversion can be output exactly as written.
        const wchar_t* specStart = p;
        ++p;
        if (*p == L'%') {
            out += L'%';
            ++p;
            continue;
        }
        // Flags.
        std::string flags;
        bool left = false;
        // The test of *p must come first: wcschr also finds the terminating zero, and the loop
        // would run past the end of the format.
        while (*p && std::wcschr(L"-+ #0", *p)) {
            if (*p == L'-') left = true;
            flags += static_cast<char>(*p++);
        }
        // Width.
        int width = -1;
        if (*p == L'*') {
            width = va_arg(args, int);
            // A negative width argument means left alignment: -8 becomes the flag '-' and the
            // width 8.
            if (width < 0) {
                left = true;
                flags += '-';
                width = -width;
            }
            ++p;
        } else if (*p >= L'0' && *p <= L'9') {
            width = 0;
            while (*p >= L'0' && *p <= L'9') width = width * 10 + (*p++ - L'0');
        }
        // Precision.
        int precision = -1;
        // A '.' without digits means precision 0. A negative value given through '*' counts as no
        // precision, because every later use tests for zero or more.
        if (*p == L'.') {
            ++p;
            precision = 0;
            if (*p == L'*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= L'0' && *p <= L'9') precision = precision * 10 + (*p++ - L'0');
            }
        }
        // Length.
        Len len = Len::None;
        // Longer prefixes are tested before shorter ones. If 'h' came before "hh", the second 'h'
        // would be taken for the conversion character.
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') { len = Len::I64; p += 3; }
        else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') { len = Len::I32; p += 3; }
        else if (p[0] == L'I') { len = Len::I; p += 1; }
        else if (p[0] == L'h' && p[1] == L'h') { len = Len::hh; p += 2; }
        else if (p[0] == L'h') { len = Len::h; p += 1; }
        else if (p[0] == L'l' && p[1] == L'l') { len = Len::ll; p += 2; }
        else if (p[0] == L'l') { len = Len::l; p += 1; }
        else if (p[0] == L'w') { len = Len::w; p += 1; }
        else if (p[0] == L'z') { len = Len::z; p += 1; }
        else if (p[0] == L'j') { len = Len::j; p += 1; }
        else if (p[0] == L't') { len = Len::t; p += 1; }
        else if (p[0] == L'L') { len = Len::L; p += 1; }

        const wchar_t conv = *p;
        // The format ended inside a conversion: "100%" comes out as "100%", and no value is
        // fetched.
        if (!conv) {
            out.append(specStart, p);
            break;
        }
        ++p;

        // Width and precision are written out as digits even if they came through '*', since
        // c_snprintf is handed only the value. "%*d" with 6 becomes "%6lld".
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) {
            spec += '.';
            spec += std::to_string(precision);
        }

        switch (conv) {
        case L'd':
        case L'i': {
            long long v;
            // The type fetched must match what the caller passed, or this and all later arguments
            // are misread. short and char arrive promoted to int and are cut back afterwards, so
            // "%hd" with 65537 prints 1.
            switch (len) {
            case Len::ll: case Len::I64: case Len::j: v = va_arg(args, long long); break;
            case Len::l: v = va_arg(args, long); break;
            case Len::I: case Len::z: case Len::t: v = va_arg(args, intptr_t); break;
            case Len::h: v = static_cast<short>(va_arg(args, int)); break;
            case Len::hh: v = static_cast<signed char>(va_arg(args, int)); break;
            default: v = va_arg(args, int); break;
            }
            out += ansi_to_wstring(c_snprintf((spec + "lld").c_str(), v));
            break;
        }
        case L'u':
        case L'o':
        case L'x':
        case L'X': {
            unsigned long long v;
            switch (len) {
            case Len::ll: case Len::I64: case Len::j: v = va_arg(args, unsigned long long); break;
            case Len::l: v = va_arg(args, unsigned long); break;
            case Len::I: case Len::z: case Len::t: v = va_arg(args, uintptr_t); break;
            case Len::h: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
            case Len::hh: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
            default: v = va_arg(args, unsigned); break;
            }
            // Every unsigned value has been widened to unsigned long long, so one length prefix
            // serves all cases.
            spec += "ll";
            spec += static_cast<char>(conv);
            out += ansi_to_wstring(c_snprintf(spec.c_str(), v));
            break;
        }
        case L'e': case L'E': case L'f': case L'F': case L'g': case L'G': case L'a': case L'A': {
            if (len == Len::L) {
                long double v = va_arg(args, long double);
                spec += 'L';
                spec += static_cast<char>(conv);
                out += ansi_to_wstring(c_snprintf(spec.c_str(), v));
            } else {
                double v = va_arg(args, double);
                spec += static_cast<char>(conv);
                out += ansi_to_wstring(c_snprintf(spec.c_str(), v));
            }
            break;
        }
        case L'c':
        case L'C': {
            // %c is a wide character in the wide build, %C and %hc 8-bit.
            bool narrow = (conv == L'C' && len != Len::l && len != Len::w) || len == Len::h;
            int v = va_arg(args, int);
            wchar_t ch = narrow ? ansi_to_wide(static_cast<unsigned char>(v)) : static_cast<wchar_t>(v);
            pad_text(out, std::wstring(1, ch), left, width);
            break;
        }
        case L's':
        case L'S': {
            // The same choice as for characters: "%s", "%ls" and "%lS" take wide text, "%S" and
            // "%hs" 8-bit text.
            bool narrow = (conv == L'S' && len != Len::l && len != Len::w) || len == Len::h;
            std::wstring text;
            if (narrow) {
                const char* s = va_arg(args, const char*);
                if (!s) {
                    text = L"(null)";
                } else {
                    // With a precision, no more than that many bytes are examined, so the 8-bit
                    // text need not be terminated within them.
                    size_t n = precision >= 0 ? strnlen(s, static_cast<size_t>(precision)) : std::strlen(s);
                    text = ansi_to_wstring(std::string_view(s, n));
                }
            } else {
                const wchar_t* s = va_arg(args, const wchar_t*);
                if (!s) {
                    text = L"(null)";
                } else {
                    size_t n = 0;
                    while (s[n] && (precision < 0 || n < static_cast<size_t>(precision))) ++n;
                    text.assign(s, n);
                }
            }
            // This limit also applies to the replacement for a null pointer: "%.3s" then gives
            // "(nu".
            if (precision >= 0 && text.size() > static_cast<size_t>(precision)) text.resize(static_cast<size_t>(precision));
            pad_text(out, text, left, width);
            break;
        }
        case L'p': {
            // Two digits per byte, filled with zeros. Flags, width and precision from the format
            // have no effect here.
            void* v = va_arg(args, void*);
            // The device printed pointers as eight upper-case hex digits.
            out += ansi_to_wstring(c_snprintf("%0*llX", static_cast<int>(sizeof(void*) * 2),
                                              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v))));
            break;
        }
        // The pointer is still fetched, so that the arguments after it stay in step.
        case L'n': {
            // Writing through an argument pointer is never honoured.
            (void)va_arg(args, void*);
            break;
        }
        default:
            // Unknown conversion: keep the text as it stands.
            out.append(specStart, p);
            break;
        }
    }
    va_end(args);
    return out;
}

std::wstring format_c(const wchar_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::wstring s = vformat(fmt, ap);
    va_end(ap);
    return s;
}

// Returns the length written, or -1 when the text does not fit with its terminator; the buffer
// then holds the cut, terminated text. With count 4, "abc" returns 3, while "abcd" stores "abc"
// and returns -1. A null buffer or zero count writes nothing.
int snwprintf_c(wchar_t* buffer, size_t count, const wchar_t* fmt, ...) {
    if (!buffer || count == 0) return -1;
    va_list ap;
    va_start(ap, fmt);
    std::wstring s = vformat(fmt, ap);
    va_end(ap);
    if (s.size() < count) {
        std::wmemcpy(buffer, s.c_str(), s.size() + 1);
        return static_cast<int>(s.size());
    }
    std::wmemcpy(buffer, s.c_str(), count - 1);
    buffer[count - 1] = 0;
    return -1;
}

// The result counts wide characters before conversion, not the bytes written. A null stream or a
// short write gives -1.
int ftprintf_c(FILE* stream, const wchar_t* fmt, ...) {
    if (!stream) return -1;
    va_list ap;
    va_start(ap, fmt);
    std::wstring s = vformat(fmt, ap);
    va_end(ap);
    std::string bytes = wstring_to_ansi(s);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return -1;
    return static_cast<int>(s.size());
}

// The C library's wide scanf stores "%s", "%c" and "%[" as multibyte text unless 'l' is given, so
// the 'l' is inserted: "%5s" becomes "%5ls". Conversions with a length of their own, such as
// "%hs", stay as they are.
std::wstring widen_scan_format(const wchar_t* fmt) {
    std::wstring out;
    if (!fmt) return out;
    for (const wchar_t* p = fmt; *p;) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        out += *p++;
        if (*p == L'%') {
            out += *p++;
            continue;
        }
        // '*' and the width stand before the length prefix, so they are copied first.
        if (*p == L'*') out += *p++;
        while (*p >= L'0' && *p <= L'9') out += *p++;
        bool hasLen = false;
        while (*p && std::wcschr(L"hlLqjzt", *p)) {
            hasLen = true;
            out += *p++;
        }
        if (!hasLen && (*p == L's' || *p == L'c' || *p == L'[')) out += L'l';
        if (*p == L'[') {
            // Copy the scan set whole, including a leading ']' or '^]'.
            out += *p++;
            if (*p == L'^') out += *p++;
            // A ']' in first place belongs to the set. Taken as its end, "%[]a]" would leave "a]"
            // behind as literal text.
            if (*p == L']') out += *p++;
            while (*p && *p != L']') out += *p++;
            if (*p) out += *p++;
        } else if (*p) {
            out += *p++;
        }
    }
    return out;
}

}  // namespace kv

// Returns the number of values stored, or -1 for a null argument. The "C" locale is set around the
// scan so that '.' is the decimal point.
int _stscanf(const wchar_t* text, const wchar_t* fmt, ...) {
    if (!text || !fmt) return -1;
    std::wstring wide = kv::widen_scan_format(fmt);
    locale_t old = uselocale(c_numeric_locale());
    va_list ap;
    va_start(ap, fmt);
    int n = std::vswscanf(text, wide.c_str(), ap);
    va_end(ap);
    uselocale(old);
    return n;
}

/*
 * Provides wide-text, number and file calls of the Windows C runtime on top of POSIX and the kv
 * helpers. The comparison, number and string functions are thin entry points over a few shared
 * workers, such as parse_integer for reading and write_unsigned for writing. Calls that take a
 * path either resolve it with kv::resolve_path and use POSIX directly, or go through the
 * system-style file functions and translate GetLastError into errno. The two line readers at the
 * end take bytes from a stream under its lock and decode them to wide text, each with its own
 * rules for line ends and length.
 */
#include "core/wcrt.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

#include "core/codepage.h"
#include "core/files.h"

namespace {

// Folds a Windows-1252 byte to lower case and back to its byte; lower-case
// forms of Windows-1252 letters are Windows-1252 letters themselves.
unsigned char fold_ansi(unsigned char byte) {
    // A byte whose lower-case form has no place in the code page is returned unchanged, so it
    // still compares equal to itself.
    unsigned char out = byte;
    if (!kv::wide_to_ansi(kv::to_lower(kv::ansi_to_wide(byte)), out)) return byte;
    return out;
}

// The white space the system's conversions skip.
bool is_space(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Parses an optional sign and decimal digits, clamping to [lo, hi].
int64_t parse_integer(const wchar_t* s, int64_t lo, int64_t hi) {
    if (!s) {
        errno = EINVAL;
        return 0;
    }
    while (is_space(*s)) ++s;
    bool negative = false;
    if (*s == L'-' || *s == L'+') negative = *s++ == L'-';
    // Accumulate as a negative number, whose range holds the lowest value.
    int64_t value = 0;
    bool overflow = false;
    for (; is_digit(*s); ++s) {
        const int digit = *s - L'0';
        // Once the value is out of range the remaining digits are only skipped; the result is
        // already decided.
        if (overflow) continue;
        // Tests whether value * 10 - digit would pass INT64_MIN. With value -922337203685477580, a
        // digit 8 still fits and gives exactly INT64_MIN, while a digit 9 does not.
        if (value < (INT64_MIN + digit) / 10) {
            overflow = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        // The value is held negated, so the upper limit is compared negated too. For _wtoi,
        // "2147483648" is held as -2147483648, which is below -2147483647, so INT_MAX is returned
        // with ERANGE.
        if (overflow || value < -hi) {
            errno = ERANGE;
            return hi;
        }
        return -value;
    }
    if (overflow || value < lo) {
        errno = ERANGE;
        return lo;
    }
    return value;
}

// Collects digits from the lowest up and then copies them out in reverse. The buffer size is not
// known here, so the caller must leave room for the digits, a possible sign and the terminator: 65
// characters for 64 bits in radix 2.
wchar_t* write_unsigned(uint64_t value, bool negative, wchar_t* buffer, int radix) {
    if (!buffer) return buffer;
    if (radix < 2 || radix > 36) {
        errno = EINVAL;
        buffer[0] = 0;
        return buffer;
    }
    wchar_t digits[66];
    int n = 0;
    // The body runs at least once, so that 0 is written as "0" and not as empty text.
    do {
        const int d = static_cast<int>(value % static_cast<unsigned>(radix));
        digits[n++] = static_cast<wchar_t>(d < 10 ? L'0' + d : L'a' + d - 10);
        value /= static_cast<unsigned>(radix);
    } while (value != 0);
    wchar_t* p = buffer;
    if (negative) *p++ = L'-';
    while (n > 0) *p++ = digits[--n];
    *p = 0;
    return buffer;
}

// Signed value: a sign in radix 10, two's complement of the given width in
// the others.
wchar_t* write_signed(int64_t value, int bits, wchar_t* buffer, int radix) {
    // The magnitude is formed in unsigned arithmetic, because negating INT64_MIN as a signed value
    // would overflow.
    if (radix == 10 && value < 0) return write_unsigned(0 - static_cast<uint64_t>(value), true, buffer, radix);
    uint64_t u = static_cast<uint64_t>(value);
    // Drops the sign-extended upper half, so -1 in radix 16 is "ffffffff" and not sixteen digits.
    if (bits == 32) u &= 0xFFFFFFFFull;
    return write_unsigned(u, false, buffer, radix);
}

// The "C" number locale for strtod, whatever the process locale is.
locale_t c_locale() {
    // Created once, on first use, and kept for the life of the process. It can be null if creation
    // fails, so the caller checks it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// The owner's write bit stands for the read-only attribute; a directory never counts as read-only.
bool is_readonly(const struct stat& st) { return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

}  // namespace

// The largest count means no limit in practice: the loop ends at the first difference or at the
// terminator.
int _wcsicmp(const wchar_t* a, const wchar_t* b) { return _wcsnicmp(a, b, static_cast<size_t>(-1)); }

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count) {
    // Null text gives INT_MAX, which no real comparison returns; those give only -1, 0 or 1.
    if (!a || !b) {
        errno = EINVAL;
        return INT_MAX;
    }
    for (size_t i = 0; i < count; ++i) {
        const wchar_t ca = kv::to_lower(a[i]);
        const wchar_t cb = kv::to_lower(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) break;
    }
    return 0;
}

int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, static_cast<size_t>(-1)); }

int _strnicmp(const char* a, const char* b, size_t count) {
    if (!a || !b) {
        errno = EINVAL;
        return INT_MAX;
    }
    for (size_t i = 0; i < count; ++i) {
        const unsigned char ca = fold_ansi(static_cast<unsigned char>(a[i]));
        const unsigned char cb = fold_ansi(static_cast<unsigned char>(b[i]));
        // The folded bytes are unsigned, so characters above 0x7F sort after ASCII instead of
        // before it.
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) break;
    }
    return 0;
}

int _wtoi(const wchar_t* s) { return static_cast<int>(parse_integer(s, INT_MIN, INT_MAX)); }
// The limits are 32-bit even where long is wider, so "3000000000" gives 2147483647 and ERANGE.
long _wtol(const wchar_t* s) { return static_cast<long>(parse_integer(s, INT32_MIN, INT32_MAX)); }
int64_t _wtoi64(const wchar_t* s) { return parse_integer(s, INT64_MIN, INT64_MAX); }

double _wtof(const wchar_t* s) {
    if (!s) {
        errno = EINVAL;
        return 0.0;
    }
    while (is_space(*s)) ++s;
    // Copy the longest decimal number at the start; it is all ASCII.
    std::string number;
    const wchar_t* p = s;
    if (*p == L'+' || *p == L'-') number += static_cast<char>(*p++);
    size_t mantissaDigits = 0;
    for (; is_digit(*p); ++p, ++mantissaDigits) number += static_cast<char>(*p);
    if (*p == L'.') {
        number += '.';
        for (++p; is_digit(*p); ++p, ++mantissaDigits) number += static_cast<char>(*p);
    }
    // A sign or a point alone is not a number. Digits on either side of the point are enough, so
    // "5." and ".5" both pass.
    if (mantissaDigits == 0) return 0.0;
    if (*p == L'e' || *p == L'E') {
        const wchar_t* q = p + 1;
        if (*q == L'+' || *q == L'-') ++q;
        // The exponent is taken only if a digit follows it: "2e+x" reads as 2, and "2e+3" as 2000.
        if (is_digit(*q)) {
            for (; p < q; ++p) number += static_cast<char>(*p);
            for (; is_digit(*p); ++p) number += static_cast<char>(*p);
        }
    }
    const locale_t loc = c_locale();
    // The copied text always has '.' as its decimal point, which strtod would misread in a locale
    // that uses a comma; plain strtod is only the fallback when the "C" locale could not be made.
    return loc ? strtod_l(number.c_str(), nullptr, loc) : strtod(number.c_str(), nullptr);
}

wchar_t* _itow(int value, wchar_t* buffer, int radix) { return write_signed(value, 32, buffer, radix); }

wchar_t* _ltow(long value, wchar_t* buffer, int radix) {
    // The system's long is 32 bits; wider values keep all their digits.
    const bool fits = value >= INT32_MIN && value <= INT32_MAX;
    return write_signed(value, fits ? 32 : 64, buffer, radix);
}

wchar_t* _ultow(unsigned long value, wchar_t* buffer, int radix) { return write_unsigned(value, false, buffer, radix); }
wchar_t* _i64tow(int64_t value, wchar_t* buffer, int radix) { return write_signed(value, 64, buffer, radix); }
wchar_t* _ui64tow(uint64_t value, wchar_t* buffer, int radix) { return write_unsigned(value, false, buffer, radix); }

wchar_t* _wcsupr(wchar_t* s) {
    if (s)
        for (wchar_t* p = s; *p; ++p) *p = kv::to_upper(*p);
    return s;
}

wchar_t* _wcslwr(wchar_t* s) {
    if (s)
        for (wchar_t* p = s; *p; ++p) *p = kv::to_lower(*p);
    return s;
}

// Stops at the terminator even if count is larger, so the text never grows.
wchar_t* _wcsnset(wchar_t* s, wchar_t ch, size_t count) {
    if (s)
        for (wchar_t* p = s; count > 0 && *p; ++p, --count) *p = ch;
    return s;
}

wchar_t* _wcsset(wchar_t* s, wchar_t ch) { return _wcsnset(s, ch, static_cast<size_t>(-1)); }

wchar_t* _wcsrev(wchar_t* s) {
    if (!s) return s;
    size_t n = wcslen(s);
    // Swaps the ends towards the middle; with an odd length the middle character stays where it
    // is.
    for (size_t i = 0; i < n / 2; ++i) {
        const wchar_t t = s[i];
        s[i] = s[n - 1 - i];
        s[n - 1 - i] = t;
    }
    return s;
}

wchar_t* _wcsdup(const wchar_t* s) {
    if (!s) return nullptr;
    const size_t n = wcslen(s) + 1;
    // The copy comes from malloc, so the caller releases it with free.
    auto* copy = static_cast<wchar_t*>(malloc(n * sizeof(wchar_t)));
    if (copy) wmemcpy(copy, s, n);
    return copy;
}

// Checks the mode, opens a descriptor with flags built from it and wraps that in a stream. The
// mode is parsed in full before the file is touched, so a bad mode string cannot create or
// truncate anything.
FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    if (!path || !mode || !*path) {
        errno = EINVAL;
        return nullptr;
    }
    int flags;
    char base;
    switch (mode[0]) {
    case L'r': flags = O_RDONLY; base = 'r'; break;
    case L'w': flags = O_WRONLY | O_CREAT | O_TRUNC; base = 'w'; break;
    case L'a': flags = O_WRONLY | O_CREAT | O_APPEND; base = 'a'; break;
    default: errno = EINVAL; return nullptr;
    }
    bool plus = false, commit = false, binaryOrText = false;
    for (const wchar_t* m = mode + 1; *m; ++m) {
        switch (*m) {
        case L'+':
            if (plus) { errno = EINVAL; return nullptr; }
            plus = true;
            break;
        case L'b':
        case L't':
            if (binaryOrText) { errno = EINVAL; return nullptr; }
            // Either letter is accepted once, but neither changes how the file is opened; the
            // stream does no line-end translation.
            binaryOrText = true;
            break;
        case L'c': commit = true; break;
        // Of several c and n letters the last one wins.
        case L'n': commit = false; break;
        default: errno = EINVAL; return nullptr;
        }
    }
    // The access mode is a field and not separate bits, so the old value is cleared before O_RDWR
    // is set.
    if (plus) flags = (flags & ~(O_RDONLY | O_WRONLY)) | O_RDWR;
    // Every write leaves the stream buffer as one write call; a synchronous
    // descriptor puts it on the disk before the flush returns.
    if (commit) flags |= O_SYNC;
    flags |= O_CLOEXEC;

    const std::string native = kv::resolve_path(path);
    struct stat st {};
    if (stat(native.c_str(), &st) == 0) {
        // Must come before open: POSIX lets a directory be opened for reading, a privileged
        // process can write despite the permission bits, and O_TRUNC would already have emptied
        // the file.
        if (S_ISDIR(st.st_mode) || (base != 'r' || plus ? is_readonly(st) : false)) {
            errno = EACCES;
            return nullptr;
        }
    }
    const int fd = open(native.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    // Without '+' the second element is zero and ends the string. fdopen does not truncate; the
    // flags given to open have done that.
    char stdioMode[4] = {base, plus ? '+' : '\0', '\0', '\0'};
    FILE* f = fdopen(fd, stdioMode);
    if (!f) {
        // close may change errno, so the reason fdopen failed is saved across it.
        const int saved = errno;
        close(fd);
        errno = saved;
    }
    return f;
}

int _wremove(const wchar_t* path) { return _wunlink(path); }

int _wunlink(const wchar_t* path) {
    if (DeleteFile(path)) return 0;
    // Any failure other than denied access is reported as a missing file.
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    return -1;
}

int _wrename(const wchar_t* oldPath, const wchar_t* newPath) {
    if (MoveFile(oldPath, newPath)) return 0;
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_INVALID_PARAMETER: errno = EINVAL; break;
    // Other failures, whatever their cause, are reported as denied access.
    default: errno = EACCES; break;
    }
    return -1;
}

int _wmkdir(const wchar_t* path) {
    if (CreateDirectory(path, nullptr)) return 0;
    errno = GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : ENOENT;
    return -1;
}

int _wrmdir(const wchar_t* path) {
    if (RemoveDirectory(path)) return 0;
    switch (GetLastError()) {
    case ERROR_DIR_NOT_EMPTY: errno = ENOTEMPTY; break;
    case ERROR_DIRECTORY:
    case ERROR_ACCESS_DENIED: errno = EACCES; break;
    default: errno = ENOENT; break;
    }
    return -1;
}

int _waccess(const wchar_t* path, int mode) {
    // Only bits 2 (write) and 4 (read) are accepted; 0 asks just whether the path exists.
    if (!path || (mode & ~6) != 0) {
        errno = EINVAL;
        return -1;
    }
    const std::string native = kv::resolve_path(path);
    struct stat st {};
    if (native.empty() || stat(native.c_str(), &st) != 0) {
        errno = ENOENT;
        return -1;
    }
    // Writing is judged by the owner's permission bit, as in _wfopen, while reading asks the
    // system about the calling process.
    if (((mode & 2) && is_readonly(st)) || ((mode & 4) && access(native.c_str(), R_OK) != 0)) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

int _fileno(FILE* stream) {
    if (!stream) {
        errno = EINVAL;
        return -1;
    }
    return fileno(stream);
}

long _filelength(int fd) {
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        errno = EBADF;
        return -1L;
    }
    return static_cast<long>(st.st_size);
}

int _commit(int fd) {
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    return fsync(fd) == 0 ? 0 : -1;
}

namespace kv {

// Reads a whole line but keeps at most maxChars characters. The rest of a long line is consumed,
// so the next call starts on the next line: with a limit of 3, "abcd" gives "abc" and truncated.
ReadLineResult read_line(FILE* stream, CString& line, size_t maxChars, TextEncoding encoding) {
    line.Empty();
    if (!stream) return ReadLineResult::error;
    const bool utf8 = encoding == TextEncoding::utf8;
    // On a stream that cannot seek, ftell returns -1, so no byte-order mark is looked for there.
    const bool atStart = utf8 && ftell(stream) == 0;
    std::string bytes;
    // A byte-order mark is not a character of the line; it is counted here
    // and removed after decoding.
    size_t chars = 0;
    size_t limit = maxChars;
    if (atStart) {
        const int first = getc(stream);
        if (first != EOF) {
            ungetc(first, stream);
            // Makes room for a possible mark, which counts as one character until it is erased.
            // The guard keeps an unlimited maxChars from wrapping to 0.
            if (first == 0xEF && limit < static_cast<size_t>(-1)) ++limit;
        }
    }
    bool any = false, truncated = false, pendingCr = false;
    flockfile(stream);
    int c;
    while ((c = getc_unlocked(stream)) != EOF) {
        any = true;
        if (c == '\n') {
            pendingCr = false;
            break;
        }
        if (truncated) continue;
        // A carriage return is part of the line unless a line feed follows.
        if (pendingCr) {
            pendingCr = false;
            // The held-back carriage return proved to be text, so it now needs room like any other
            // character.
            if (chars >= limit) {
                truncated = true;
                continue;
            }
            bytes += '\r';
            ++chars;
        }
        if (c == '\r') {
            pendingCr = true;
            continue;
        }
        // Bytes of the form 10xxxxxx extend the character before them and are not counted, so C3
        // A9 is one character and the limit never splits a sequence.
        const bool continuation = utf8 && (c & 0xC0) == 0x80;
        if (!continuation) {
            if (chars >= limit) {
                truncated = true;
                continue;
            }
            ++chars;
        }
        bytes += static_cast<char>(c);
    }
    const bool failed = ferror_unlocked(stream) != 0;
    funlockfile(stream);
    if (pendingCr) {
        // "\r" at the very end of the file belongs to the line.
        if (chars < limit) bytes += '\r';
        else truncated = true;
    }
    // A read error discards what was collected; line stays empty from the reset at the top.
    if (failed) return ReadLineResult::error;
    // An empty line still consumed its line feed, so it returns line; end means that no byte was
    // left at all.
    if (!any) return ReadLineResult::end;
    std::wstring text;
    if (utf8) {
        if (atStart && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
        text = utf8_to_wstring(bytes);
        // Stray continuation bytes each read as one U+FFFD.
        if (text.size() > maxChars) {
            // This also cuts the extra character let in when the first byte was 0xEF but no mark
            // followed.
            text.resize(maxChars);
            truncated = true;
        }
    } else {
        text = ansi_to_wstring(bytes);
    }
    line = CString(std::move(text));
    return truncated ? ReadLineResult::truncated : ReadLineResult::line;
}

}  // namespace kv

// Reads 8-bit text up to a line feed, which is kept, or until size - 1 characters are stored. A
// longer line is left in the stream for the next call.
wchar_t* kv_fgetws(wchar_t* buffer, int size, FILE* stream) {
    if (!buffer || !stream || size <= 0) {
        errno = EINVAL;
        return nullptr;
    }
    int n = 0;
    bool failed = false;
    flockfile(stream);
    while (n < size - 1) {
        int c = getc_unlocked(stream);
        if (c == EOF) {
            failed = ferror_unlocked(stream) != 0;
            break;
        }
        if (c == '\r') {
            // Looks one byte ahead so that "\r\n" is stored as a single '\n'; any other byte is
            // pushed back and the carriage return is kept.
            const int next = getc_unlocked(stream);
            if (next == '\n') c = '\n';
            else if (next != EOF) ungetc(next, stream);
        }
        buffer[n++] = kv::ansi_to_wide(static_cast<unsigned char>(c));
        if (c == '\n') break;
    }
    funlockfile(stream);
    buffer[n] = 0;
    // A read error gives null even if some text arrived, and so does the end of the file before
    // any character. With size 1 nothing is read and the empty text is returned.
    if (failed || (n == 0 && size > 1)) return nullptr;
    return buffer;
}

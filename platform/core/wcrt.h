// The wide-character C run-time functions the system calls that the Linux C
// library lacks, with the Windows results, plus bounded 8-bit line readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/CString.h"
#include "core/wintypes.h"

// Case-insensitive comparisons fold every letter (not only A-Z) to lower
// case, so the order of letters against '_' and '[' .. '`' is the Windows one.
// The 8-bit forms read their bytes as Windows-1252.
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
inline int wcsicmp(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
inline int wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count) { return _wcsnicmp(a, b, count); }
inline int stricmp(const char* a, const char* b) { return _stricmp(a, b); }
inline int strnicmp(const char* a, const char* b, size_t count) { return _strnicmp(a, b, count); }

// Decimal text to number: leading white space, an optional sign, ASCII digits;
// whatever follows the digits is ignored; no digits give 0. Results beyond the
// type's range are clamped to it and set errno to ERANGE. _wtol gives the
// 32-bit range of the system's long.
int _wtoi(const wchar_t* s);
long _wtol(const wchar_t* s);
int64_t _wtoi64(const wchar_t* s);
// Decimal floating-point text in the "C" number locale (digits, point,
// exponent); whatever follows is ignored; hexadecimal, "inf" and "nan" give 0.
double _wtof(const wchar_t* s);

// Number to text in radix 2..36 (lower-case letters); only radix 10 writes a
// sign, other radices write a negative value as its two's complement. The
// buffer must hold 33 characters (65 for the 64-bit forms). Returns buffer.
wchar_t* _itow(int value, wchar_t* buffer, int radix);
wchar_t* _ltow(long value, wchar_t* buffer, int radix);
wchar_t* _ultow(unsigned long value, wchar_t* buffer, int radix);
wchar_t* _i64tow(int64_t value, wchar_t* buffer, int radix);
wchar_t* _ui64tow(uint64_t value, wchar_t* buffer, int radix);

// In-place changes; each returns its argument (null stays null).
wchar_t* _wcsupr(wchar_t* s);
wchar_t* _wcslwr(wchar_t* s);
// Sets the first count characters (no more than the text's length) to ch.
wchar_t* _wcsnset(wchar_t* s, wchar_t ch, size_t count);
wchar_t* _wcsset(wchar_t* s, wchar_t ch);
wchar_t* _wcsrev(wchar_t* s);
// A copy on the C heap (release with free); null for null or no memory.
wchar_t* _wcsdup(const wchar_t* s);

// Opens a file by a wide path (see kv::resolve_path) and a wide mode: "r",
// "w" or "a", then any of "+", "b", "t", "c" (each flush is committed to the
// disk) and "n" (the default, no commit). Text and binary modes are the same
// stream; the line readers below drop the carriage return of "\r\n". As on
// the system, a folder cannot be opened and a read-only file not written.
// Null and errno on failure (EINVAL for a bad mode).
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);

// Files and folders by wide path: 0 on success, -1 and errno on failure.
// A read-only file is neither removed nor renamed over (EACCES); renaming
// onto an existing name fails (EACCES).
int _wremove(const wchar_t* path);
int _wunlink(const wchar_t* path);
int _wrename(const wchar_t* oldPath, const wchar_t* newPath);
int _wmkdir(const wchar_t* path);
int _wrmdir(const wchar_t* path);
// mode 0 existence, 2 write (not read-only), 4 read, 6 read and write.
int _waccess(const wchar_t* path, int mode);

int _fileno(FILE* stream);
// Size in bytes of the open file with that descriptor, -1 and errno on failure.
long _filelength(int fd);
inline long filelength(int fd) { return _filelength(fd); }
// Writes the file's data to the disk: 0, or -1 and errno.
int _commit(int fd);

namespace kv {
enum class TextEncoding { ansi, utf8 };  // ansi: Windows-1252

enum class ReadLineResult {
    line,       // a whole line (or the last, unterminated one)
    truncated,  // the line held more than maxChars characters: the first
                // maxChars are given, the rest of the line was skipped
    end,        // end of file, nothing read
    error,      // read error, nothing usable read
};

// Reads one line of an 8-bit text file into line, without its "\n" or
// "\r\n". At most maxChars characters are kept, whatever the file holds; the
// next call starts at the next line. In UTF-8 a byte-order mark at the start
// of the file is skipped and malformed bytes read as U+FFFD.
ReadLineResult read_line(FILE* stream, CString& line, size_t maxChars, TextEncoding encoding = TextEncoding::ansi);
}  // namespace kv

// fgetws for 8-bit text files in Windows-1252: reads at most size - 1
// characters, up to and including a line feed ("\r\n" gives "\n"), and
// terminates the buffer. A longer line is continued by the next call. Null at
// the end of the file with nothing read, on a read error, or for size <= 0.
wchar_t* kv_fgetws(wchar_t* buffer, int size, FILE* stream);

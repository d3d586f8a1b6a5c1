// printf and scanf for wide text by the wide-build rules (%s is wide text, %S
// 8-bit), bounded by the size of the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdio>

#include "core/CString.h"

namespace kv {
// Writes at most count characters including the terminating zero; the buffer
// is always terminated. Returns the length written, or -1 when the text was cut.
int snwprintf_c(wchar_t* buffer, size_t count, const wchar_t* fmt, ...);
// Writes the formatted text to an 8-bit stream in the ANSI code page.
int ftprintf_c(FILE* stream, const wchar_t* fmt, ...);
// Rewrites a scan format so %s, %c and %[ store wide characters, as they do
// in the wide build.
std::wstring widen_scan_format(const wchar_t* fmt);
}  // namespace kv

template <class... Args>
int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* fmt, const Args&... args) {
    return kv::snwprintf_c(buffer, count, fmt, kv::fmt_arg(args)...);
}
template <class... Args>
int _sntprintf(wchar_t* buffer, size_t count, const wchar_t* fmt, const Args&... args) {
    return kv::snwprintf_c(buffer, count, fmt, kv::fmt_arg(args)...);
}
template <class... Args>
int _stprintf_s(wchar_t* buffer, size_t count, const wchar_t* fmt, const Args&... args) {
    return kv::snwprintf_c(buffer, count, fmt, kv::fmt_arg(args)...);
}
// The unbounded form is only offered for arrays, whose size is known.
template <size_t N, class... Args>
int _stprintf(wchar_t (&buffer)[N], const wchar_t* fmt, const Args&... args) {
    return kv::snwprintf_c(buffer, N, fmt, kv::fmt_arg(args)...);
}
template <class... Args>
int _ftprintf(FILE* stream, const wchar_t* fmt, const Args&... args) {
    return kv::ftprintf_c(stream, fmt, kv::fmt_arg(args)...);
}

// Scans wide text in the "C" number locale; %s, %c and %[ store wide text.
// Callers give %s a width, as they must with any scanf.
int _stscanf(const wchar_t* text, const wchar_t* fmt, ...);

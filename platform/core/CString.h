// CString: the wide-character string of the application framework, with its
// operations, its printf-style formatting (wide-build rules) and conversion to
// 8-bit text through the ANSI code page (Windows-1252) or UTF-8 at the edges.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "core/wintypes.h"

class CString;

namespace kv {
// Turns an argument of a printf-style call into what the C variadic formatter
// expects: string objects pass their character pointer, everything else as is.
inline const wchar_t* fmt_arg(const std::wstring& s) { return s.c_str(); }
const wchar_t* fmt_arg(const CString& s);
template <class T>
inline const T& fmt_arg(const T& v) { return v; }

// Formats by the wide-build rules: %s and %c take wide text, %S and %C (and
// %hs, %hc) 8-bit text in the ANSI code page, %ls/%ws wide; %I64d, %I32d,
// %Id, %ld, %lld, %hd, %zd; %e %f %g %a in the "C" number locale.
std::wstring vformat(const wchar_t* fmt, va_list args);
std::wstring format_c(const wchar_t* fmt, ...);
}  // namespace kv

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const wchar_t* s);
    CString(const wchar_t* s, int length);
    CString(wchar_t ch, int repeat = 1);
    // 8-bit text in the ANSI code page (Windows-1252).
    CString(const char* s);
    CString(const char* s, int length);
    CString(const std::wstring& s) : m_s(s) {}
    CString(std::wstring&& s) noexcept : m_s(std::move(s)) {}
    CString(std::wstring_view s) : m_s(s) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const wchar_t* s);
    CString& operator=(const char* s);
    CString& operator=(wchar_t ch);
    CString& operator=(const std::wstring& s) { m_s = s; return *this; }

    // Length and access.
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    // An index outside the string reads as 0 and writes nothing, where the
    // framework would assert.
    wchar_t GetAt(int index) const;
    void SetAt(int index, wchar_t ch);
    wchar_t operator[](int index) const { return GetAt(index); }
    operator const wchar_t*() const { return m_s.c_str(); }
    const wchar_t* GetString() const { return m_s.c_str(); }

    // Appending.
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const wchar_t* s);
    CString& operator+=(const char* s);
    CString& operator+=(wchar_t ch) { m_s += ch; return *this; }
    void Append(const wchar_t* s) { *this += s; }
    void Append(const wchar_t* s, int length);
    void Append(const CString& s) { m_s += s.m_s; }
    void AppendChar(wchar_t ch) { m_s += ch; }
    void SetString(const wchar_t* s) { *this = s; }
    void SetString(const wchar_t* s, int length);
    void Truncate(int length);

    // Comparison: Compare is by character code; the NoCase forms fold case
    // for every letter (not only A-Z).
    int Compare(const wchar_t* s) const;
    int CompareNoCase(const wchar_t* s) const;
    int Collate(const wchar_t* s) const { return Compare(s); }
    int CollateNoCase(const wchar_t* s) const { return CompareNoCase(s); }

    // Extraction; out-of-range arguments are clamped as the framework does.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const wchar_t* charSet) const;
    CString SpanExcluding(const wchar_t* charSet) const;
    // Next token after skipping delimiters; at the end returns empty and sets
    // start to -1.
    CString Tokenize(const wchar_t* delimiters, int& start) const;

    // In-place changes.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    int Replace(wchar_t oldCh, wchar_t newCh);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t ch);
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* s);
    int Delete(int index, int count = 1);
    CString& Trim();
    CString& Trim(wchar_t ch);
    CString& Trim(const wchar_t* charSet);
    CString& TrimLeft();
    CString& TrimLeft(wchar_t ch);
    CString& TrimLeft(const wchar_t* charSet);
    CString& TrimRight();
    CString& TrimRight(wchar_t ch);
    CString& TrimRight(const wchar_t* charSet);

    // Searching; -1 when not found.
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* charSet) const;

    // Direct buffer access. The buffer holds at least minLength characters
    // plus a terminating zero; ReleaseBuffer(-1) takes the length up to the
    // first zero, any other value (clamped to the buffer) as the new length.
    wchar_t* GetBuffer();
    wchar_t* GetBuffer(int minLength);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }

    // printf-style formatting by the wide-build rules (see kv::vformat).
    template <class... Args>
    void Format(const wchar_t* fmt, const Args&... args) {
        m_s = kv::format_c(fmt, kv::fmt_arg(args)...);
    }
    template <class... Args>
    void AppendFormat(const wchar_t* fmt, const Args&... args) {
        m_s += kv::format_c(fmt, kv::fmt_arg(args)...);
    }
    void FormatV(const wchar_t* fmt, va_list args);
    void AppendFormatV(const wchar_t* fmt, va_list args);

    // Conversions at the edges.
    std::string ToAnsi() const;  // Windows-1252; unmappable characters become '?'
    std::string ToUtf8() const;
    static CString FromAnsi(std::string_view bytes);
    static CString FromUtf8(std::string_view bytes);
    const std::wstring& str() const { return m_s; }
    std::wstring& str() { return m_s; }

private:
    std::wstring m_s;
};

inline const wchar_t* kv::fmt_arg(const CString& s) { return s.GetString(); }

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const wchar_t* b);
CString operator+(const wchar_t* a, const CString& b);
CString operator+(const CString& a, wchar_t b);
CString operator+(wchar_t a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
inline bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator==(const CString& a, wchar_t b) { return a.GetLength() == 1 && a.GetAt(0) == b; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
inline bool operator!=(const wchar_t* a, const CString& b) { return !(b == a); }
inline bool operator!=(const CString& a, wchar_t b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const wchar_t* b) { return a.Compare(b) < 0; }
inline bool operator<(const wchar_t* a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, const wchar_t* b) { return a.Compare(b) > 0; }
inline bool operator>(const wchar_t* a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, const wchar_t* b) { return a.Compare(b) <= 0; }
inline bool operator<=(const wchar_t* a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, const wchar_t* b) { return a.Compare(b) >= 0; }
inline bool operator>=(const wchar_t* a, const CString& b) { return b.Compare(a) <= 0; }

template <>
struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::wstring>()(s.str()); }
};

namespace kv {
// Character case folding for every letter the platform knows, independent of
// the process locale.
wchar_t to_upper(wchar_t c);
wchar_t to_lower(wchar_t c);
}  // namespace kv

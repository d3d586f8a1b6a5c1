/*
 * Carries out the string's edits, searches and conversions on one std::wstring, m_s. Positions and
 * lengths arrive as int and are clamped or refused before they are cast to size_t for the standard
 * string. Outside formatting, a null text pointer counts as empty text or as nothing to do. 8-bit
 * text is decoded by the codepage functions before it reaches m_s, and formatted text comes back
 * from kv::vformat as a finished string. GetBuffer opens the storage for direct writing, and
 * ReleaseBuffer afterwards settles the length again.
 */
#include "core/CString.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>

#include "core/codepage.h"

namespace {

// Case mapping must not depend on the process locale (the program keeps the
// "C" locale so numbers read and write with a point), yet must fold accented
// letters as the device did. A private UTF-8 character-type locale does both.
locale_t case_locale() {
    // Built once, on the first call, and kept for the life of the process. The result may be null
    // when neither locale is installed, so callers must test it before using the _l functions.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

// wcschr also finds the terminating zero of the set, so c == 0 is excluded first; otherwise a zero
// character inside a string would belong to every set. A null set contains nothing.
bool in_set(wchar_t c, const wchar_t* set) { return set && c != 0 && std::wcschr(set, c) != nullptr; }

bool is_space(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

}  // namespace

namespace kv {

wchar_t to_upper(wchar_t c) {
    // ASCII is folded by arithmetic, which avoids the locale call for the commonest letters and
    // gives the same answer with or without a locale.
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    if (locale_t l = case_locale()) return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), l));
    // Fallback without a locale: in Latin-1 the small letters lie 32 above the capitals, so 0xE9
    // becomes 0xC9. 0xF7 is the division sign, not a letter, and 0xFF is left out because its
    // capital lies outside Latin-1.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<wchar_t>(c - 32);
    return c;
}

wchar_t to_lower(wchar_t c) {
    if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    if (locale_t l = case_locale()) return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), l));
    // Mirror of the fallback in to_upper; 0xD7 is the multiplication sign and stays as it is.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<wchar_t>(c + 32);
    return c;
}

}  // namespace kv

CString::CString(const wchar_t* s) {
    if (s) m_s = s;
}

// Takes exactly length characters, zeros included, so s must have that many readable.
CString::CString(const wchar_t* s, int length) {
    if (s && length > 0) m_s.assign(s, static_cast<size_t>(length));
}

CString::CString(wchar_t ch, int repeat) {
    if (repeat > 0) m_s.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(const char* s) {
    if (s) m_s = kv::ansi_to_wstring(s);
}

CString::CString(const char* s, int length) {
    if (s && length > 0) m_s = kv::ansi_to_wstring(std::string_view(s, static_cast<size_t>(length)));
}

CString& CString::operator=(const wchar_t* s) {
    if (!s) {
        // Assigning null empties the string instead of failing.
        m_s.clear();
    } else if (s >= m_s.data() && s <= m_s.data() + m_s.size()) {
        // The text is copied out before m_s is overwritten. The range test includes the
        // terminator's own address, which yields an empty string.
        m_s = std::wstring(s);  // assigning a part of ourselves
    } else {
        m_s = s;
    }
    return *this;
}

CString& CString::operator=(const char* s) {
    m_s = s ? kv::ansi_to_wstring(s) : std::wstring();
    return *this;
}

CString& CString::operator=(wchar_t ch) {
    m_s.assign(1, ch);
    return *this;
}

wchar_t CString::GetAt(int index) const {
    if (index < 0 || index >= GetLength()) return 0;
    return m_s[static_cast<size_t>(index)];
}

void CString::SetAt(int index, wchar_t ch) {
    if (index < 0 || index >= GetLength()) return;
    m_s[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const wchar_t* s) {
    // The temporary copy keeps the source intact when s points into this string, since growing m_s
    // may move its storage. Append and Insert copy for the same reason.
    if (s) m_s += std::wstring(s);
    return *this;
}

CString& CString::operator+=(const char* s) {
    if (s) m_s += kv::ansi_to_wstring(s);
    return *this;
}

void CString::Append(const wchar_t* s, int length) {
    if (s && length > 0) m_s.append(std::wstring(s, static_cast<size_t>(length)));
}

void CString::SetString(const wchar_t* s, int length) {
    if (!s || length <= 0) {
        m_s.clear();
        return;
    }
    // Builds the new text before releasing the old, so s may be a part of this string.
    m_s = std::wstring(s, static_cast<size_t>(length));
}

void CString::Truncate(int length) {
    // Only ever shortens; a negative or larger length leaves the text alone.
    if (length >= 0 && length < GetLength()) m_s.resize(static_cast<size_t>(length));
}

int CString::Compare(const wchar_t* s) const {
    // wcscmp stops at the first zero, so characters after an embedded zero play no part here,
    // while operator== between two CStrings compares the full length.
    int r = std::wcscmp(m_s.c_str(), s ? s : L"");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const wchar_t* s) const {
    const wchar_t* a = m_s.c_str();
    const wchar_t* b = s ? s : L"";
    for (;; ++a, ++b) {
        // Both sides are folded to lower case, which also decides the order against the signs
        // between 'Z' and 'a': "A" sorts after "_" here (0x61 against 0x5F) but before it in
        // Compare (0x41).
        wchar_t ca = kv::to_lower(*a);
        wchar_t cb = kv::to_lower(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        // Reached only when both characters are equal, so a zero means both texts ended together;
        // a shorter text has already returned by the difference.
        if (ca == 0) return 0;
    }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    // A negative first moves to 0 without shortening count: Mid(-2, 3) of "abcdef" gives "abc".
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    if (first >= GetLength()) return CString();
    // Limits count by subtraction, since first + count could overflow an int.
    count = std::min(count, GetLength() - first);
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const {
    if (count <= 0) return CString();
    return CString(m_s.substr(0, static_cast<size_t>(std::min(count, GetLength()))));
}

CString CString::Right(int count) const {
    if (count <= 0) return CString();
    // Must come before the subtraction below, which would otherwise go negative for a count longer
    // than the string.
    count = std::min(count, GetLength());
    return CString(m_s.substr(static_cast<size_t>(GetLength() - count)));
}

CString CString::SpanIncluding(const wchar_t* charSet) const {
    size_t n = 0;
    while (n < m_s.size() && in_set(m_s[n], charSet)) ++n;
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const wchar_t* charSet) const {
    size_t n = 0;
    while (n < m_s.size() && !in_set(m_s[n], charSet)) ++n;
    return CString(m_s.substr(0, n));
}

CString CString::Tokenize(const wchar_t* delimiters, int& start) const {
    // A start of -1 left by an earlier call stays -1, so a further call after the end is harmless.
    if (start < 0) {
        start = -1;
        return CString();
    }
    const int len = GetLength();
    if (!delimiters || !*delimiters) {
        // The framework returns the rest without moving on, which loops a
        // caller forever; moving to the end makes the next call finish.
        if (start < len) {
            CString rest = Mid(start);
            start = len;
            return rest;
        }
    } else if (start < len) {
        int pos = start;
        while (pos < len && in_set(m_s[static_cast<size_t>(pos)], delimiters)) ++pos;
        if (pos < len) {
            int end = pos;
            while (end < len && !in_set(m_s[static_cast<size_t>(end)], delimiters)) ++end;
            // Steps over the delimiter that ended the token, and may land one past the length. For
            // "a,,b" with "," the calls return "a" (start 2), "b" (start 5), then empty with start
            // -1.
            start = end + 1;
            return Mid(pos, end - pos);
        }
    }
    start = -1;
    return CString();
}

CString& CString::MakeUpper() {
    for (auto& c : m_s) c = kv::to_upper(c);
    return *this;
}

CString& CString::MakeLower() {
    for (auto& c : m_s) c = kv::to_lower(c);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

int CString::Replace(wchar_t oldCh, wchar_t newCh) {
    int n = 0;
    // Nothing would change, but the matches are still counted as replaced.
    if (oldCh == newCh) return static_cast<int>(std::count(m_s.begin(), m_s.end(), oldCh));
    for (auto& c : m_s) {
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    }
    return n;
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText) {
    // An empty search text would match at every position without advancing, so it is refused.
    if (!oldText || !*oldText) return 0;
    const std::wstring from(oldText);
    const std::wstring to(newText ? newText : L"");
    int n = 0;
    std::wstring out;
    size_t pos = 0;
    for (;;) {
        size_t hit = m_s.find(from, pos);
        if (hit == std::wstring::npos) break;
        out.append(m_s, pos, hit - pos);
        out += to;
        // The search resumes after the match in the old text, so inserted text is never searched
        // again. Replacing "aa" by "b" in "aaa" gives "ba" and returns 1.
        pos = hit + from.size();
        ++n;
    }
    if (n) {
        // Adds the tail after the last match; without a match m_s is left untouched.
        out.append(m_s, pos, std::wstring::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(wchar_t ch) {
    // std::remove only moves the kept characters forward; the leftover tail gives the count and is
    // then erased.
    auto it = std::remove(m_s.begin(), m_s.end(), ch);
    int n = static_cast<int>(m_s.end() - it);
    m_s.erase(it, m_s.end());
    return n;
}

int CString::Insert(int index, wchar_t ch) {
    // An index outside the string inserts at the nearer end.
    index = std::clamp(index, 0, GetLength());
    m_s.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const wchar_t* s) {
    index = std::clamp(index, 0, GetLength());
    if (s) m_s.insert(static_cast<size_t>(index), std::wstring(s));
    return GetLength();
}

int CString::Delete(int index, int count) {
    // As in Mid, a negative index becomes 0 and count is not reduced.
    if (index < 0) index = 0;
    if (count > 0 && index < GetLength()) {
        count = std::min(count, GetLength() - index);
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    }
    return GetLength();
}

CString& CString::TrimLeft() {
    size_t n = 0;
    while (n < m_s.size() && is_space(m_s[n])) ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(wchar_t ch) {
    size_t n = 0;
    while (n < m_s.size() && m_s[n] == ch) ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(const wchar_t* charSet) {
    size_t n = 0;
    while (n < m_s.size() && in_set(m_s[n], charSet)) ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimRight() {
    size_t n = m_s.size();
    while (n > 0 && is_space(m_s[n - 1])) --n;
    m_s.resize(n);
    return *this;
}

CString& CString::TrimRight(wchar_t ch) {
    size_t n = m_s.size();
    while (n > 0 && m_s[n - 1] == ch) --n;
    m_s.resize(n);
    return *this;
}

CString& CString::TrimRight(const wchar_t* charSet) {
    size_t n = m_s.size();
    while (n > 0 && in_set(m_s[n - 1], charSet)) --n;
    m_s.resize(n);
    return *this;
}

// Trimming the right end first leaves fewer characters for the left trim to shift down.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const wchar_t* charSet) { return TrimRight(charSet).TrimLeft(charSet); }

int CString::Find(wchar_t ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    size_t hit = m_s.find(ch, static_cast<size_t>(start));
    return hit == std::wstring::npos ? -1 : static_cast<int>(hit);
}

int CString::Find(const wchar_t* sub, int start) const {
    // Unlike the single-character form, start may equal the length, so an empty sub is found
    // there: Find(L"", 3) on "abc" returns 3.
    if (!sub || start < 0 || start > GetLength()) return -1;
    size_t hit = m_s.find(sub, static_cast<size_t>(start));
    return hit == std::wstring::npos ? -1 : static_cast<int>(hit);
}

int CString::ReverseFind(wchar_t ch) const {
    size_t hit = m_s.rfind(ch);
    return hit == std::wstring::npos ? -1 : static_cast<int>(hit);
}

int CString::FindOneOf(const wchar_t* charSet) const {
    for (size_t i = 0; i < m_s.size(); ++i)
        if (in_set(m_s[i], charSet)) return static_cast<int>(i);
    return -1;
}

wchar_t* CString::GetBuffer() { return m_s.data(); }

wchar_t* CString::GetBuffer(int minLength) {
    // The string really grows to minLength, padded with zeros, and GetLength reports that until
    // ReleaseBuffer is called. The pointer is good only until the next change that resizes the
    // string.
    if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength), L'\0');
    return m_s.data();
}

wchar_t* CString::GetBufferSetLength(int length) {
    m_s.resize(static_cast<size_t>(std::max(length, 0)), L'\0');
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        // Drops the padding from GetBuffer: after GetBuffer(10) on "abc" with nothing written, the
        // length returns from 10 to 3.
        m_s.resize(std::wcslen(m_s.c_str()));
    } else if (static_cast<size_t>(newLength) <= m_s.size()) {
        m_s.resize(static_cast<size_t>(newLength));
    }
}

// The text is complete before m_s is replaced, so an argument may point into this same string.
void CString::FormatV(const wchar_t* fmt, va_list args) { m_s = kv::vformat(fmt, args); }

void CString::AppendFormatV(const wchar_t* fmt, va_list args) { m_s += kv::vformat(fmt, args); }

std::string CString::ToAnsi() const { return kv::wstring_to_ansi(m_s); }
std::string CString::ToUtf8() const { return kv::wstring_to_utf8(m_s); }
CString CString::FromAnsi(std::string_view bytes) { return CString(kv::ansi_to_wstring(bytes)); }
CString CString::FromUtf8(std::string_view bytes) { return CString(kv::utf8_to_wstring(bytes)); }

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, const wchar_t* b) {
    // The mixed forms copy the left operand and append the right one, so a null pointer on either
    // side adds nothing and char text is decoded as Windows-1252.
    CString r(a);
    r += b;
    return r;
}
CString operator+(const wchar_t* a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, wchar_t b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(wchar_t a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, const char* b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const char* a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

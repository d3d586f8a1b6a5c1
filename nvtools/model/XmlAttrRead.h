// Reading one attribute from the list the XML parser hands a start handler:
// names compared without regard to case, values kept only when they read
// whole as what the attribute holds, so a bad value leaves the attribute as
// it was.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include <expat.h>

#include "core/CString.h"
#include "core/tformat.h"
#include "model/Object.h"

namespace xmlread {

// The attribute's text; false when absent.
inline bool text(const XML_Char** atts, const wchar_t* name, CString& value) {
    return Object::xmlGetAttr(value, name, atts) != 0;
}

// A finite number as "%lf" reads it; false when absent, unreadable or not
// finite (NaN and infinities never enter the model).
inline bool real(const XML_Char** atts, const wchar_t* name, double& value) {
    CString t;
    if (!Object::xmlGetAttr(t, name, atts)) return false;
    double v = 0.0;
    if (_stscanf(t, L"%lf", &v) != 1 || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// An integer as "%d" reads it.
inline bool integer(const XML_Char** atts, const wchar_t* name, int& value) {
    CString t;
    if (!Object::xmlGetAttr(t, name, atts)) return false;
    int v = 0;
    if (_stscanf(t, L"%d", &v) != 1) return false;
    value = v;
    return true;
}

// An enumeration word of ENUM, taken only when it is exactly one of the
// type's words.
template <class ENUM>
bool word(const XML_Char** atts, const wchar_t* name, int& value) {
    CString t;
    if (!Object::xmlGetAttr(t, name, atts)) return false;
    const int v = static_cast<int>(ENUM::parseString(t));
    if (v < 0) return false;
    value = v;
    return true;
}

// The attributes an element reads, found in one pass over the list instead
// of one pass per name: a point element asks for fifteen names, and a job
// holds a hundred thousand points. For each name the first attribute that
// Object::xmlGetAttr would match (letter case aside) is kept.
template <std::size_t N>
class AttrSet {
public:
    // names: ASCII attribute names; atts: the parser's list (may be null).
    AttrSet(const XML_Char** atts, const wchar_t* const (&names)[N]) { Find(atts, names); }
    AttrSet(const XML_Char** atts, const std::array<const wchar_t*, N>& names) { Find(atts, names.data()); }

    // The UTF-8 text of each name, null when absent.
    const XML_Char* const* values() const { return m_values; }

    // The text of names[i]; false when absent.
    bool text(std::size_t i, CString& value) const {
        if (i >= N || !m_values[i]) return false;
        value = CString::FromUtf8(m_values[i]);
        return true;
    }

private:
    void Find(const XML_Char** atts, const wchar_t* const* names) {
        for (std::size_t i = 0; i < N; ++i) m_values[i] = nullptr;
        if (!atts) return;
        for (const XML_Char** p = atts; p[0] && p[1]; p += 2)
            for (std::size_t i = 0; i < N; ++i)
                if (!m_values[i] && Matches(p[0], names[i])) {
                    m_values[i] = p[1];
                    break;
                }
    }

    static bool Matches(const XML_Char* utf8, const wchar_t* name) {
        const XML_Char* a = utf8;
        const wchar_t* b = name;
        for (; *a && *b; ++a, ++b) {
            const unsigned char c = static_cast<unsigned char>(*a);
            if (c >= 0x80) return CString::FromUtf8(utf8).CompareNoCase(name) == 0;
            const int x = (c >= 'A' && c <= 'Z') ? c + 32 : c;
            const int y = (*b >= L'A' && *b <= L'Z') ? *b + 32 : *b;
            if (x != y) return false;
        }
        if (*b) return false;
        // Longer than the name: only non-ASCII text could still fold to it.
        for (const XML_Char* r = a; *r; ++r)
            if (static_cast<unsigned char>(*r) >= 0x80) return CString::FromUtf8(utf8).CompareNoCase(name) == 0;
        return *a == 0;
    }

    const XML_Char* m_values[N];
};

}  // namespace xmlread

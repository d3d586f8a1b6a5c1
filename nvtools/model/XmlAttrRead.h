// Reading one attribute from the list the XML parser hands a start handler:
// names compared without regard to case, values kept only when they read
// whole as what the attribute holds, so a bad value leaves the attribute as
// it was.
#pragma once

#include <cmath>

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

}  // namespace xmlread

// Writing one attribute of an element's start tag: a blank, the name, an
// equals sign and the value between double quotes, the value written by the
// job file's value writers (texts escaped, "%.8lf" lengths, "%d" integers,
// enumerations by their word).
#pragma once

#include "core/CString.h"
#include "model/FStream.h"
#include "model/ValueObject.h"

namespace xmlattr {

inline void open(FStream& out, const wchar_t* name) {
    out.write(L" ");
    out.write(name);
    out.write(L"=\"");
}

inline void close(FStream& out) { out.write(L"\""); }

inline void text(FStream& out, const wchar_t* name, const CString& value) {
    open(out, name);
    StringObject::streamOut(value, out);
    close(out);
}

// Lengths, stations, coordinates and directions: "%.8lf".
inline void real(FStream& out, const wchar_t* name, double value) {
    open(out, name);
    DoubleObject::streamOut(value, out);
    close(out);
}

inline void integer(FStream& out, const wchar_t* name, int value) {
    open(out, name);
    IntegerObject::streamOut(value, out);
    close(out);
}

// ENUM: one of the Enum* classes; value: its value.
template <class ENUM>
void word(FStream& out, const wchar_t* name, int value) {
    open(out, name);
    ENUM::streamOut(value, out);
    close(out);
}

// "<name" of a start tag; the caller adds the attributes and ">".
inline void startTag(FStream& out, const wchar_t* element) {
    out.write(L"<");
    out.write(element);
}

inline void endTag(FStream& out, const wchar_t* element) {
    out.write(L"</");
    out.write(element);
    out.write(L">");
}

}  // namespace xmlattr

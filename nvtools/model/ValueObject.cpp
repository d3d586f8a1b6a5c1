#include "model/ValueObject.h"

#include "model/FStream.h"

// The number texts go through the platform's formatter, which always uses the
// C number format, so a job written under any locale has '.' decimals. Numbers
// too large for the model's range are written whole.

void StringObject::streamOut(const CString& text, FStream& out) {
    if (text.IsEmpty()) return;
    out.write(xmlEscape(text));
}

CString BooleanObject::toString() const { return m_value ? kstrTrue : kstrFalse; }

void BooleanObject::streamOut(bool value, FStream& out) { out.write(value ? kstrTrue : kstrFalse); }

void IntegerObject::toStream(FStream& out) const {
    if (!isNothing()) streamOut(value(), out);
}

CString IntegerObject::toString() const {
    CString s;
    s.Format(L"%d", m_value);
    return s;
}

void IntegerObject::streamOut(std::int32_t value, FStream& out) {
    CString s;
    s.Format(L"%d", value);
    out.write(s);
}

void DoubleObject::toStream(FStream& out) const {
    if (!isNothing()) streamOut(value(), out);
}

CString DoubleObject::toString() const {
    CString s;
    s.Format(L"%.8lf", m_value);
    return s;
}

void DoubleObject::streamOut(double value, FStream& out) {
    CString s;
    s.Format(L"%.8lf", value);
    out.write(s);
}

void AngleObject::toStream(FStream& out) const {
    if (!isNothing()) streamOut(value(), out);
}

CString AngleObject::toString() const {
    CString s;
    s.Format(L"%.12lf", m_value);
    return s;
}

void AngleObject::streamOut(double value, FStream& out) {
    CString s;
    s.Format(L"%.12lf", value);
    out.write(s);
}

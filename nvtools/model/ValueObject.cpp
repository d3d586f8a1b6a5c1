#include "model/ValueObject.h"

#include <charconv>
#include <cstdint>

#include "model/FStream.h"

// The number texts are the C number format's whatever the locale, so a job
// written under any locale has '.' decimals: to_chars gives exactly what
// printf gives in the "C" locale, without a locale or a wide text for each
// of the millions of numbers a job holds. Numbers too large for the model's
// range are written whole.

namespace {

// Digits enough for any double in fixed notation with the decimals asked.
constexpr int kMaxFixed = 400;

void streamFixed(double value, int decimals, FStream& out) {
    char digits[kMaxFixed];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (error == std::errc()) out.writeUtf8(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// Whether xmlEscape would give the text back as it is.
bool plainXml(const CString& text) {
    for (const wchar_t c : text.str()) {
        const std::uint32_t cp = static_cast<std::uint32_t>(c);
        if (c == L'&' || c == L'<' || c == L'>' || c == L'"' || c == L'\'' || cp < 0x20 || (cp > 0xD7FF && cp < 0xE000) ||
            cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF)
            return false;
    }
    return true;
}

}  // namespace

void StringObject::streamOut(const CString& text, FStream& out) {
    if (text.IsEmpty()) return;
    // Names, codes and descriptions nearly always go out as they are.
    if (plainXml(text))
        out.write(text);
    else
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
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    if (error == std::errc()) out.writeUtf8(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void DoubleObject::toStream(FStream& out) const {
    if (!isNothing()) streamOut(value(), out);
}

CString DoubleObject::toString() const {
    CString s;
    s.Format(L"%.8lf", m_value);
    return s;
}

void DoubleObject::streamOut(double value, FStream& out) { streamFixed(value, 8, out); }

void AngleObject::toStream(FStream& out) const {
    if (!isNothing()) streamOut(value(), out);
}

CString AngleObject::toString() const {
    CString s;
    s.Format(L"%.12lf", m_value);
    return s;
}

void AngleObject::streamOut(double value, FStream& out) { streamFixed(value, 12, out); }

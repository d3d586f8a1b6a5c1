#include "compute/number_text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace kv::number {
namespace {

bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }
bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A comma between digits ("1,0002", "5427520,125", "-2,5") is a decimal comma
// whatever else the text holds; one elsewhere ("1,", ",5" aside) is as much a
// decimal comma to a surveyor who typed it, so any comma asks for a point.
bool HasComma(std::wstring_view text) { return text.find(L',') != std::wstring_view::npos; }

}  // namespace

Refusal Read(std::wstring_view text, double* value, Form form) {
    text = Trimmed(text);
    if (text.empty())
        return Refusal::Empty;
    if (HasComma(text))
        return Refusal::DecimalComma;
    std::string ascii;
    ascii.reserve(text.size());
    size_t i = 0;
    if (text[i] == L'+' || text[i] == L'-') {
        if (text[i] == L'-') {
            if (!form.negative)
                return Refusal::Negative;
            ascii += '-';
        }
        ++i;
    }
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ascii += static_cast<char>(text[i++]);
        ++digits;
    }
    if (i < text.size() && text[i] == L'.') {
        ascii += '.';
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ascii += static_cast<char>(text[i++]);
            ++digits;
        }
    }
    if (digits == 0)
        return Refusal::NotANumber;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == L'+' || text[j] == L'-'))
            exponent += static_cast<char>(text[j++]);
        size_t exponentDigits = 0;
        while (j < text.size() && IsDigit(text[j])) {
            exponent += static_cast<char>(text[j++]);
            ++exponentDigits;
        }
        if (exponentDigits > 0 && j == text.size()) {
            if (!form.exponent)
                return Refusal::NoExponent;
            ascii += exponent;
            i = j;
        }
    }
    if (i != text.size())
        return Refusal::NotANumber;
    double v = 0.0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (error == std::errc::result_out_of_range) {
        // Too small to hold is zero to a surveyor; too large is refused.
        const auto e = ascii.find('e');
        if (e != std::string::npos && ascii.find('-', e) != std::string::npos) {
            *value = 0.0;
            return Refusal::Ok;
        }
        return Refusal::OutOfRange;
    }
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(v))
        return Refusal::OutOfRange;
    *value = v == 0.0 ? 0.0 : v;
    return Refusal::Ok;
}

Refusal ReadWhole(std::wstring_view text, int* value, bool negative) {
    text = Trimmed(text);
    if (text.empty())
        return Refusal::Empty;
    if (HasComma(text))
        return Refusal::DecimalComma;
    std::string ascii;
    size_t i = 0;
    if (text[i] == L'+' || text[i] == L'-') {
        if (text[i] == L'-') {
            if (!negative)
                return Refusal::Negative;
            ascii += '-';
        }
        ++i;
    }
    const size_t first = i;
    while (i < text.size() && IsDigit(text[i]))
        ascii += static_cast<char>(text[i++]);
    if (i == first)
        return Refusal::NotANumber;
    if (i != text.size()) {
        // "12.5" or "12." in a whole-number field: say what is wrong with it.
        double ignored = 0.0;
        Form form;
        form.negative = negative;
        return Read(text, &ignored, form) == Refusal::Ok ? Refusal::NotWhole : Refusal::NotANumber;
    }
    int v = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return Refusal::OutOfRange;
    *value = v;
    return Refusal::Ok;
}

}  // namespace kv::number

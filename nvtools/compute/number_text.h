// The one reader of a number written as text (typed in a field, or a field of
// an imported line): the whole text reads, or nothing is taken and the reason
// is given. Nothing is dropped to make the rest read ("1,0002" is not 10002,
// "5m5" is not 55, "53-2" is not 53).
#pragma once

#include <string_view>

namespace kv::number {

// Why a text is not a number. Ok for a text that read.
enum class Refusal {
    Ok,
    Empty,         // nothing but blanks
    DecimalComma,  // a comma where a decimal point was meant: asked for a point, never dropped
    NotANumber,    // a character, a second point or a second sign the form has no room for
    NoExponent,    // an exponent ("1e3") where the field takes none
    Negative,      // a sign the field takes none of ("-3" for a count or a time)
    OutOfRange,    // beyond what a double (or, for a whole number, an int) holds
    NotWhole,      // a decimal point where the field takes a whole number
};

struct Form {
    bool exponent = true;  // "1e3", "2.5E-4"
    bool negative = true;  // a leading "-" (a leading "+" is always read)
};

// Reads `text` as [blanks] [sign] digits [. digits] [e [sign] digits] [blanks]
// (digits on at least one side of the point; ASCII digits only). On Ok sets
// *value (a finite number; -0 reads as 0); on any refusal *value is left as
// it was.
Refusal Read(std::wstring_view text, double* value, Form form = {});

// Reads a whole number: [blanks] [sign] digits [blanks], within int's range.
Refusal ReadWhole(std::wstring_view text, int* value, bool negative = true);

}  // namespace kv::number

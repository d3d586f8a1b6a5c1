// Distances, stations, angles, bearings, areas, volumes, coordinates and
// dates as the texts the program shows, with the rounding carried into the
// next component so that no text ever shows 60 seconds or 16 sixteenths.
#include <cmath>

#include "app/core/SurveyUtility.h"
#include "core/timeapi.h"
#include "ui/CLoadStr.h"

namespace {

// Compared exactly, which works because this whole number has an exact double form. The test has
// to come before any unit conversion, since a converted marker would no longer match.
constexpr double kUnset = -99999999.0;
// Enough for any display; a caller's larger precision would only make
// printf write pages of digits.
constexpr int kMaxDecimals = 15;
// Whole feet above this no longer fit the integer fields of the
// feet-and-inch split.
constexpr double kMaxFeet = 1.0e9;

bool Unusable(double value) { return value == kUnset || !std::isfinite(value); }

// Caps the upper end only. A negative count passes through, and SplitDms takes it to mean no
// rounding; the formatters raise it to 0 themselves.
int ClampDecimals(int decimals) { return decimals > kMaxDecimals ? kMaxDecimals : decimals; }

// A text that rounds to zero shows no minus sign.
bool HasNonZeroDigit(const CString& text) { return text.FindOneOf(L"123456789") >= 0; }

// The one-letter or two-letter name of a hemisphere or quadrant.
CString Label(UINT id) { return CLoadStr(id); }

// The rounded decimals of a fraction in [0, 1) written with that many
// decimals and read back, as the texts will show it; 1.0 when it rounds up.
double RoundedFraction(double fraction, int decimals) {
    // Rounding by way of printf makes the carry decision agree with the text written later: 0.996
    // with 2 decimals becomes "1.00" and so reads back as 1.0.
    CString text;
    text.Format(L"%.*f", decimals, fraction);
    return CSurveyUtility::ParseNumber(text);
}

}  // namespace

int CSurveyUtility::IsFiniteNumber(double value) { return std::isfinite(value) ? 1 : 0; }

// Works on the magnitude and hands the sign back separately, because -0.5 has 0 whole degrees and
// could not carry a minus there. Example: 29.99999 at precision 0 splits into 29, 59 and about
// 59.96; the seconds round to 60, which carries to 60 minutes and then to 30, 0, 0.
void CSurveyUtility::SplitDms(double degrees, int precision, double* sign, double* wholeDegrees, double* minutes,
                              double* seconds) {
    precision = ClampDecimals(precision);
    const double s = degrees < 0.0 ? -1.0 : 1.0;
    const double a = std::fabs(degrees);
    double d = std::floor(a);
    double m = 0.0;
    double last = 0.0;  // seconds, or minutes without a seconds output
    if (seconds) {
        m = std::floor((a - d) * 60.0);
        // The long constant is 1/60, turning the whole minutes back into degrees before the
        // remainder is scaled to seconds.
        last = ((a - d) - m * 0.016666666666666666) * 3600.0;
    } else {
        last = (a - d) * 60.0;
    }
    const double whole = std::floor(last);
    const double fraction = last - whole;
    if (precision < 0) {
        last = whole + fraction;
    } else {
        const double r = RoundedFraction(fraction, precision);
        last = r >= 1.0 ? whole + 1.0 : whole + r;
    }
    // The carries also catch a component that floating-point error left at
    // 60 before any rounding.
    if (last >= 60.0) {
        // The carries must run from the smallest component upwards, as this one can lift the
        // minutes to 60 for the next test. Without a seconds output m stays 0, so the carry goes
        // straight to the degrees.
        last = 0.0;
        if (seconds)
            m += 1.0;
        else
            d += 1.0;
    }
    if (m >= 60.0) {
        m = 0.0;
        d += 1.0;
    }
    // Rounding can reach a full circle: 359.99999 at precision 0 arrives here as 360 and leaves as
    // 0.
    if (d >= 360.0)
        d -= 360.0;
    if (sign)
        *sign = s;
    if (wholeDegrees)
        *wholeDegrees = d;
    if (seconds) {
        if (minutes)
            *minutes = m;
        *seconds = last;
    } else if (minutes) {
        *minutes = last;
    }
}

// Example: 5.999 feet leaves 11.988 inches, whose fraction is nearest to 16/16; that makes 12
// inches, which carries to 6 feet 0 inches. A tiny negative length still returns sign -1 with
// every other part 0, so the caller has to deal with a minus in front of zero.
void CSurveyUtility::SplitFeetInches(double feet, int* sign, int* wholeFeet, int* inches, int* numerator,
                                     int* denominator) {
    int s = feet < 0.0 ? -1 : 1;
    double a = std::fabs(feet);
    // Keeps the casts to int below within range: an infinity or a NaN counts as 0, and larger
    // lengths are held at the limit.
    if (!std::isfinite(a) || a >= kMaxFeet)
        a = std::isfinite(a) ? kMaxFeet : 0.0;
    double f = std::floor(a);
    const double inchPart = (a - f) * 12.0;
    int in = static_cast<int>(std::floor(inchPart));
    const double rest = inchPart - in;
    int num = 0;
    int den = 16;
    double best = 1.0;
    for (int i = 0; i <= 16; ++i) {
        const double diff = std::fabs(i / 16.0 - rest);
        // On a tie the later candidate wins, so a remainder of 1/32 goes up to 1/16 rather than
        // down to 0.
        if (diff <= best) {
            num = i;
            best = diff;
        }
    }
    // Must come before the reduction, which would otherwise turn 16/16 into 1/1 and lose the
    // carry.
    if (num == 16) {
        num = 0;
        ++in;
    }
    // Reduces 8/16 to 1/2 in three halvings. The test for 0 is needed because 0 is even and the
    // loop would never end.
    while (num != 0 && num % 2 == 0) {
        num /= 2;
        den /= 2;
    }
    if (in >= 12) {
        in = 0;
        f += 1.0;
    }
    if (sign)
        *sign = s;
    if (wholeFeet)
        *wholeFeet = static_cast<int>(f);
    if (inches)
        *inches = in;
    if (numerator)
        *numerator = num;
    if (denominator)
        *denominator = den;
}

CString& CSurveyUtility::FormatDistance(CString& out, double value, DistanceOptions options) const {
    out.Empty();
    if (Unusable(value))
        return out;
    const int from = options.fromUnit == 0 ? m_lengthUnit : options.fromUnit;
    const int to = options.toUnit == 0 ? m_lengthUnit : options.toUnit;
    if (from != to)
        value = ConvertLength(value, from, to);
    // A finite value can still overflow during conversion, and printf would then write it as an
    // infinity.
    if (!std::isfinite(value))
        return out;

    // Source and target unit may each adjust the decimals, the target last; the result is then
    // brought into 0 to 15.
    int precision = options.precision < 0 ? m_lengthPrec : options.precision;
    if (from != 0)
        AdjustLengthPrec(precision, from);
    if (to != 0)
        AdjustLengthPrec(precision, to);
    precision = ClampDecimals(precision < 0 ? 0 : precision);

    // Stations carry no unit mark. In feet-and-inch units they are written as decimal feet with
    // two decimals, since the precision there may be 16, which stands for sixteenths and not for a
    // number of decimals.
    if (options.mode == 1) {
        if (to == UNIT_FOOT_INCH || to == UNIT_US_FOOT_INCH)
            precision = 2;
        // The sign comes off first so that the padding and the place of the plus count digits
        // only.
        const bool negative = value < 0.0;
        if (negative)
            value = -value;
        out.Format(L"%.*f", precision, value);
        int d = out.Find(L'.');
        if (d < 0)
            d = out.GetLength();
        // d is the number of digits before the decimal point. Format 0 puts the plus before the
        // last two of them, format 1 before the last three, and other formats write none. Padding
        // guarantees a digit in front: 34.5 in format 1 goes from "34.50" to "0034.50" and then
        // "0+034.50", while 1234.5 in format 0 becomes "12+34.50".
        if (m_stationFormat == 0 || m_stationFormat == 1) {
            const int digits = m_stationFormat == 0 ? 2 : 3;
            while (d < digits + 1) {
                out.Insert(0, L'0');
                ++d;
            }
            out.Insert(d - digits, L'+');
        }
        // A station that rounds to zero is 0+000.00, not -0+000.00.
        if (negative && HasNonZeroDigit(out))
            out.Insert(0, L'-');
        return out;
    }

    switch (to) {
    case UNIT_METRE:
        out.Format(L"%.*fm", precision, value);
        break;
    case UNIT_FOOT:
    case UNIT_US_FOOT:
        out.Format(L"%.*f'", precision, value);
        break;
    case UNIT_FOOT_INCH:
    case UNIT_US_FOOT_INCH:
    case UNIT_INCH: {
        const double feet = to == UNIT_INCH ? value / 12.0 : value;
        // The splitter would cap such a length and show a wrong number, so the text stays empty
        // instead.
        if (std::fabs(feet) >= kMaxFeet)
            break;
        int sign = 1, ft = 0, in = 0, num = 0, den = 16;
        SplitFeetInches(feet, &sign, &ft, &in, &num, &den);
        // Written as text because -0.5 feet has 0 whole feet and would lose its sign as an
        // integer; it shows as -0'6".
        const wchar_t* minus = sign < 0 ? L"-" : L"";
        if (to == UNIT_INCH) {
            // Inches alone, with the same sixteenths.
            in += ft * 12;
            if (num != 0)
                out.Format(L"%s%d %d/%d\"", minus, in, num, den);
            else
                out.Format(L"%s%d\"", minus, in);
        } else if (num != 0) {
            out.Format(L"%s%d'%d %d/%d\"", minus, ft, in, num, den);
        } else {
            out.Format(L"%s%d'%d\"", minus, ft, in);
        }
        break;
    }
    case UNIT_MILLIMETRE:
        out.Format(L"%.*fmm", precision, value);
        break;
    case UNIT_CENTIMETRE:
        out.Format(L"%.*fcm", precision, value);
        break;
    default:
        break;
    }
    // Turns "-0.000m" into "0.000m". The unit marks contain neither a hyphen nor a digit, so only
    // the number decides.
    if (out.Find(L'-') >= 0 && !HasNonZeroDigit(out))
        out.Remove(L'-');
    return out;
}

CString& CSurveyUtility::FormatAngle(CString& out, double value, int direction, int fromUnit, int toUnit,
                                     int precision) const {
    out.Empty();
    if (Unusable(value))
        return out;
    const int to = toUnit == 0 ? m_angleUnit : toUnit;
    const int from = fromUnit == 0 ? UNIT_DEG_DECIMAL : fromUnit;
    if (from != to)
        value = ConvertAngle(value, from, to);
    if (!std::isfinite(value))
        return out;

    CString quadrant;
    // Only a value passed as a direction can become a bearing; plain angles keep their form
    // whatever the project's reference is.
    const bool bearing = direction == 1 && m_direction == 2;
    if (direction == 1) {
        value = NormalizeAngle(value, to);
        if (bearing) {
            // Packed angles have no full circle of their own but are degrees.
            const double azimuth = NormalizeAngle(ConvertAngle(value, to, UNIT_DEG_DECIMAL), UNIT_DEG_DECIMAL);
            double b = 0.0;
            // The bearing is measured from the nearer end of the north-south line, so it stays
            // within 0 to 90: 150 gives 30, 200 gives 20 and 300 gives 60. Exactly 90 belongs to
            // the second quadrant, 180 to the third and 270 to the fourth.
            if (azimuth < 90.0) {
                quadrant = Label(25053);
                b = azimuth;
            } else if (azimuth < 180.0) {
                quadrant = Label(25054);
                b = 180.0 - azimuth;
            } else if (azimuth < 270.0) {
                quadrant = Label(25055);
                b = azimuth - 180.0;
            } else {
                quadrant = Label(25056);
                b = 360.0 - azimuth;
            }
            value = ConvertAngle(b, UNIT_DEG_DECIMAL, to);
        }
    }

    // Latitudes and longitudes default to five decimals of a second and ignore the project's angle
    // precision.
    if (precision < 0)
        precision = (to == UNIT_LATITUDE || to == UNIT_LONGITUDE) ? 5 : m_anglePrec;
    precision = ClampDecimals(precision < 0 ? 0 : precision);
    // Field width for two whole digits plus, when there are decimals, the point and the decimals:
    // precision 2 gives 5, so 5.25 is padded to "05.25".
    const int width = precision == 0 ? 2 : precision + 3;

    double sign = 1.0, d = 0.0, m = 0.0, s = 0.0;
    switch (to) {
    case UNIT_DEG_DECIMAL:
        out.Format(L"%.*f\u00B0", precision, value);
        break;
    case UNIT_DEG_MIN:
        // Passing no seconds output makes the minutes carry the fraction and the rounding.
        SplitDms(value, precision, &sign, &d, &m, nullptr);
        out.Format(L"%.0f\u00B0%0*.*f'", d, width, precision, m);
        if (sign < 0.0 && HasNonZeroDigit(out))
            out.Insert(0, L'-');
        break;
    case UNIT_DMS:
        SplitDms(value, precision, &sign, &d, &m, &s);
        out.Format(L"%.0f\u00B0%02.0f'%0*.*f\"", d, m, width, precision, s);
        if (sign < 0.0 && HasNonZeroDigit(out))
            out.Insert(0, L'-');
        break;
    case UNIT_LATITUDE:
    // The label stands in for the sign, so the sign from SplitDms is not written. Zero takes the
    // label of the positive side.
    case UNIT_LONGITUDE: {
        UINT id = 0;
        if (to == UNIT_LATITUDE)
            id = value >= 0.0 ? 25057 : 25058;
        else
            id = value >= 0.0 ? 25059 : 25060;
        const CString hemisphere = Label(id);
        SplitDms(value, precision, &sign, &d, &m, &s);
        out.Format(L"%s%.0f\u00B0%02.0f'%0*.*f\"", hemisphere, d, m, width, precision, s);
        break;
    }
    case UNIT_RADIAN:
        out.Format(L"%.*frad", precision, value);
        break;
    case UNIT_GON:
        out.Format(L"%.*fgon", precision, value);
        break;
    case UNIT_DDD_MMSS:
        SplitDms(value, precision, &sign, &d, &m, &s);
        // The underscore holds the place of the final decimal point while the point inside the
        // seconds is removed. 12 degrees 34 minutes 56.78 seconds goes from "12_3456.78" through
        // "12_345678" to "12.345678".
        out.Format(L"%.0f_%02.0f%0*.*f", d, m, width, precision, s);
        out.Remove(L'.');
        out.Replace(L'_', L'.');
        if (sign < 0.0 && HasNonZeroDigit(out))
            out.Insert(0, L'-');
        break;
    default:
        break;
    }

    // The label's first letter goes in front and its last behind, so a label NE would enclose the
    // angle as N...E. With an empty label the angle stands alone.
    if (bearing && !out.IsEmpty() && !quadrant.IsEmpty()) {
        CString text;
        text += quadrant[0];
        text += out;
        text += quadrant[quadrant.GetLength() - 1];
        out = text;
    }
    return out;
}

// Always three decimals, whatever the length precision. International and US units share one mark,
// so the text does not tell them apart; a code that is not an area unit leaves the text empty.
CString& CSurveyUtility::FormatArea(CString& out, double value, int fromUnit, int toUnit) const {
    out.Empty();
    if (Unusable(value))
        return out;
    const int from = fromUnit == 0 ? m_areaUnit : fromUnit;
    const int to = toUnit == 0 ? m_areaUnit : toUnit;
    if (from != to)
        value = ConvertArea(value, from, to);
    if (!std::isfinite(value))
        return out;
    switch (to) {
    case UNIT_SQ_METRE:
        out.Format(L"%.3fm\u00B2", value);
        break;
    case UNIT_HECTARE:
        out.Format(L"%.3fha", value);
        break;
    case UNIT_SQ_FOOT:
    case UNIT_US_SQ_FOOT:
        out.Format(L"%.3fSqFt", value);
        break;
    case UNIT_ACRE:
    case UNIT_US_ACRE:
        out.Format(L"%.3fAcre", value);
        break;
    default:
        break;
    }
    return out;
}

// Always one decimal. Here the mark does name the kind of cubic foot, and a code that is not a
// volume unit gives an empty text.
CString& CSurveyUtility::FormatVolume(CString& out, double value, int fromUnit, int toUnit) const {
    out.Empty();
    if (Unusable(value))
        return out;
    const int from = fromUnit == 0 ? m_volumeUnit : fromUnit;
    const int to = toUnit == 0 ? m_volumeUnit : toUnit;
    if (from != to)
        value = ConvertVolume(value, from, to);
    if (!std::isfinite(value))
        return out;
    switch (to) {
    case UNIT_CU_METRE:
        out.Format(L"%.1f m\u00B3", value);
        break;
    case UNIT_CU_FOOT:
        out.Format(L"%.1f CubeFt(Intl)", value);
        break;
    case UNIT_US_CU_FOOT:
        out.Format(L"%.1f CubeFt(US)", value);
        break;
    default:
        break;
    }
    return out;
}

// Reads the triple last stored by the SetCoordValues methods, so that has to be set first. Orders
// 2 and 3 both put the easting first. An unknown order or field is written as a zero distance, not
// as an empty text.
CString& CSurveyUtility::FormatCoordField(CString& out, int field, int fromUnit, int toUnit, int precision) const {
    double value = 0.0;
    if (m_coordinateOrder >= 1 && m_coordinateOrder <= 3) {
        const bool northFirst = m_coordinateOrder == 1;
        if (field == 0)
            value = northFirst ? m_coordNorthing : m_coordEasting;
        else if (field == 1)
            value = northFirst ? m_coordEasting : m_coordNorthing;
        else if (field == 2)
            value = m_coordElevation;
    }
    DistanceOptions options;
    options.mode = 0;
    options.fromUnit = fromUnit;
    options.toUnit = toUnit;
    options.precision = precision;
    return FormatDistance(out, value, options);
}

CString& CSurveyUtility::FormatDate(CString& out, const SYSTEMTIME& time) {
    out.Empty();
    FILETIME when{};
    // The conversion also serves as the validity check: it fails for a date such as 30 February.
    if (!SystemTimeToFileTime(&time, &when))
        return out;
    SYSTEMTIME epochTime{};
    epochTime.wYear = 1980;
    epochTime.wMonth = 1;
    epochTime.wDay = 6;
    FILETIME epoch{};
    if (!SystemTimeToFileTime(&epochTime, &epoch))
        return out;
    // Joins the two halves into one 64-bit count so that times compare as numbers. The widening
    // must precede the shift, as a 32-bit value cannot be shifted by 32.
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // The time of day counts: midnight at the start of 1980-01-06 gives an empty text, while any
    // later moment of that day is written.
    if (ticks(when) <= ticks(epoch))
        return out;
    out.Format(L"%4d-%02d-%02d", static_cast<int>(time.wYear), static_cast<int>(time.wMonth),
               static_cast<int>(time.wDay));
    return out;
}

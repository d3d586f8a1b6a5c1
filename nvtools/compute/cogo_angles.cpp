/*
 * Computes directions, distances and new positions from plan coordinates, and converts angles,
 * distances and stations to and from text. Azimuths from azm feed the turning angle in shrtang,
 * and dcalc_trav goes the other way, from azimuth and distance to a point. Packed angles held as
 * numbers pass through ddms2d into dms2d, which hands texts with a degree sign to str2d. Many
 * functions answer an unset input with the unset value or an empty text. Scaled distances and
 * distance texts read the job's settings from the application object, which must exist by then.
 */
#include "compute/cogo_angles.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "compute/cogo_constants.h"
#include "core/wcrt.h"
#include "ui/CKVBaseApp.h"

double cogo_jobScale()
{
    CKVBaseApp* app = KVGetApp();
    const double k = app ? app->Util_GetScale(0) : 1.0;
    // A zero, negative, infinite or NaN scale is replaced by 1, so callers can divide by the
    // result.
    return std::isfinite(k) && k > 0.0 ? k : 1.0;
}

namespace {

double jobScale() { return KVGetApp()->Util_GetScale(0); }

// Distance unit code of the job: 0 international foot, 1 US survey foot, 2 metre.
constexpr int UNIT_METRE = 2;
int jobDistUnit() { return KVGetApp()->Util_GetOldUnits(0); }

// Elevation is ignored, so a point without height passes.
int xyDefined(const Pnt* p) { return (defined(p->easting) && defined(p->northing)) ? 1 : 0; }

bool isDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

const wchar_t DEGREE_SIGN = L'\u00B0';
const wchar_t* const DMS_SEPARATORS = L"\u00B0 ^'\"-";

} // namespace

double azm(const Pnt* from, const Pnt* to)
{
    if (!from || !to)
        return 0.0;
    const double dE = to->easting - from->easting;
    const double dN = to->northing - from->northing;
    double a;
    // Due east and due west are set by hand because dE / dN would divide by zero. West starts as
    // -90 and becomes 270 below.
    if (dN == 0.0) {
        if (dE > 0.0)
            a = 90.0;
        else if (dE < 0.0)
            a = -90.0;
        else
            return 0.0;
    } else {
        const double rad = std::atan(dE / dN);
        a = r2d(&rad);
    }
    // atan covers only half the circle, so the signs pick the quadrant: dE -1, dN -1 gives 45 +
    // 180 = 225, and dE -1, dN 1 gives -45 + 360 = 315.
    if (dN < 0.0)
        a += 180.0;
    else if (dE < 0.0)
        a += 360.0;
    return a;
}

double dist(const Pnt* p1, const Pnt* p2, int mode)
{
    if (!p1 || !p2)
        return 0.0;
    const double d = std::sqrt(std::pow(p2->easting - p1->easting, 2.0) +
                               std::pow(p2->northing - p1->northing, 2.0));
    // With a scale of 0.9996, a grid distance of 999.6 becomes 1000 on the ground.
    return mode == 1 ? d / jobScale() : d;
}

double rvrs_azm(const double* azimuth)
{
    if (!azimuth)
        return UNSET_VALUE;
    const double a = *azimuth;
    if (!defined(a))
        return a;
    // The result lies in [0, 360) only if the input does; nothing is normalised here.
    return a < 180.0 ? a + 180.0 : a - 180.0;
}

double r2d(const double* radians)
{
    if (!radians)
        return UNSET_VALUE;
    return *radians / COGO_PI * 180.0;
}

double normang(double angle)
{
    // defined() also bounds the loops below: it rejects NaN, infinities and
    // magnitudes of 99999999 or more.
    if (!defined(angle))
        return angle;
    while (angle >= 360.0)
        angle -= 360.0;
    while (angle < 0.0)
        angle += 360.0;
    return angle;
}

double difazm(double a, double b)
{
    if (!defined(a) || !defined(b))
        return UNSET_VALUE;
    // From 350 to 10 the raw difference is -340, which one added turn makes 20, a clockwise turn
    // across north.
    double d = b - a;
    while (d < -180.0)
        d += 360.0;
    while (d > 180.0)
        d -= 360.0;
    // Half a turn either way is reported as +180 so callers see one answer.
    if (std::fabs(std::fabs(d) - 180.0) < 0.0001)
        d = 180.0;
    return d;
}

int cogoCalc_samePnts(const Pnt* p1, const Pnt* p2)
{
    if (!p1 || !p2)
        return 0;
    if (!xyDefined(p1))
        return -1;
    if (!xyDefined(p2))
        return -2;
    // Callers compare the result with 1, since the -1 and -2 of undefined points would also count
    // as true.
    return dist(p1, p2, 1) < 0.00005 ? 1 : 0;
}

double shrtang(const Pnt* p1, const Pnt* p2, const Pnt* p3)
{
    if (!p1 || !p2 || !p3)
        return 0.0;
    if (cogoCalc_samePnts(p1, p2) == 1 || cogoCalc_samePnts(p2, p3) == 1)
        return UNSET_VALUE;
    // Both azimuths lie within one turn, so a single correction is enough. A raw difference of
    // -180 comes out as 180 and one of 180 as -180, so a half turn can carry either sign.
    const double c = azm(p2, p3) - azm(p2, p1);
    if (c <= -180.0)
        return c + 360.0;
    if (c >= 180.0)
        return c - 360.0;
    return c;
}

int dcalc_trav(const Pnt* from, double azimuth, double distance, Pnt* to, int mode)
{
    if (!from || !to)
        return 0;
    // Azimuths run clockwise from north, so the cosine gives the northing and the sine the
    // easting: azimuth 90 moves the point east.
    const double a = normang(azimuth) * COGO_DEG2RAD;
    double dN = std::cos(a) * distance;
    double dE = std::sin(a) * distance;
    if (mode == 1) {
        dN *= jobScale();
        dE *= jobScale();
    }
    // The results are worked out before anything is written, so from and to may be the same point.
    const double e = from->easting + dE;
    const double n = from->northing + dN;
    const double z = from->elevation;
    to->easting = e;
    to->northing = n;
    // When from has no elevation, to keeps its own.
    if (defined(z))
        to->elevation = z;
    return 1;
}

void trav(const Pnt* from, const double* azimuth, const double* distance, Pnt* to)
{
    if (!to)
        return;
    if (azimuth && distance) {
        dcalc_trav(from, *azimuth, *distance, to, 1);
        return;
    }
    // InitPnt clears the key, so it is saved and put back to keep the record tied to its stored
    // point.
    const int key = to->key;
    to->InitPnt();
    to->key = key;
}

void d2dms(double degrees, int places, CString* out)
{
    if (!out)
        return;
    out->Empty();
    if (!defined(degrees))
        return;
    // More places than a double carries would only print noise.
    if (places < 0)
        places = 0;
    if (places > 15)
        places = 15;

    // The sign is set aside because the degrees field alone would lose it: -0.5 has 0 whole
    // degrees and must print as -0.3000.
    const bool negative = degrees < 0.0;
    const double x = std::fabs(degrees);
    const double scale = std::pow(10.0, places);
    int deg = static_cast<int>(std::floor(x));
    const double minutes = (x - deg) * 60.0;
    int m = static_cast<int>(std::floor(minutes));
    const double seconds = (minutes - m) * 60.0;
    int s = static_cast<int>(std::floor(seconds));
    // The fraction of a second in units of the last printed digit.
    double f = (seconds - s) * scale + 0.0000001;

    // A fraction that would round up to a whole second is carried by hand, or it would print one
    // digit too many. With places 0, 359.99999 splits into 359, 59, 59 and 0.964, and the carry
    // runs through to 0.0000.
    if (f + 0.5 >= scale) {
        f = 0.0;
        if (++s == 60) {
            s = 0;
            if (++m == 60) {
                m = 0;
                if (++deg == 360)
                    deg -= 360;
            }
        }
    }

    CString text;
    if (places != 0) {
        text.Format(L"%d.%02d%02d%*.0f", deg, m, s, places, f);
        // The fraction is padded with blanks to its width, so with places 2 a 5 prints as " 5" and
        // becomes "05".
        text.Replace(L' ', L'0');
    } else {
        text.Format(L"%d.%02d%02d", deg, m, s);
    }
    if (negative)
        *out = L"-";
    *out += text;
}

double str2d(const wchar_t* text)
{
    if (!text)
        return UNSET_VALUE;
    double sign = 1.0;
    // The sign is taken first because a minus further on is a separator: -12-30-15 is minus 12
    // degrees, 30 minutes, 15 seconds.
    if (*text == L'-') {
        sign = -1.0;
        ++text;
    }
    if (!*text)
        return UNSET_VALUE;

    double field[3] = {0.0, 0.0, 0.0};
    int count = 0;
    const wchar_t* p = text;
    while (*p && count < 3) {
        while (*p && std::wcschr(DMS_SEPARATORS, *p))
            ++p;
        if (!*p)
            break;
        const wchar_t* start = p;
        while (*p && !std::wcschr(DMS_SEPARATORS, *p))
            ++p;
        field[count++] = _wtof(std::wstring(start, p).c_str());
    }
    // Separators alone carry no degrees.
    if (count == 0)
        return UNSET_VALUE;
    return sign * (field[0] + field[1] / 60.0 + field[2] / 3600.0);
}

double dms2d(const wchar_t* text)
{
    if (!text)
        return UNSET_VALUE;
    CString t(text);
    // Leading blanks would hide a minus sign, which is looked for only in the first character.
    t.Trim(L' ');
    if (t.IsEmpty())
        return UNSET_VALUE;
    if (t.Find(DEGREE_SIGN) >= 0)
        return str2d(t);

    double sign = 1.0;
    double deg = 0.0;
    CString digits;
    const int point = t.Find(L'.');
    CString whole = point >= 0 ? t.Left(point) : t;
    if (point >= 0)
        digits = t.Mid(point + 1);
    // Taking the sign from the text keeps it for angles under one degree: -0.30 gives -(0 + 30 /
    // 60) = -0.5.
    if (!whole.IsEmpty() && whole[0] == L'-') {
        sign = -1.0;
        whole = whole.Mid(1);
    }
    if (!whole.IsEmpty())
        deg = _wtof(whole);

    // Packed minutes and seconds are digits only; anything else is not an
    // angle and must not be turned into one.
    for (int i = 0; i < digits.GetLength(); ++i) {
        if (!isDigit(digits[i]))
            return UNSET_VALUE;
    }
    // Missing digits count as 0 on the right, so 12.3 means 30 minutes, not 3. Digits after the
    // fourth are decimals of a second: 12.30155 has 15.5 seconds.
    auto digitAt = [&digits](int i) { return i < digits.GetLength() ? digits[i] - L'0' : 0; };
    const double minutes = digitAt(0) * 10 + digitAt(1);
    double seconds = digitAt(2) * 10 + digitAt(3);
    if (digits.GetLength() > 4)
        seconds += _wtof(CString(L".") + digits.Mid(4));
    return sign * (deg + minutes / 60.0 + seconds / 3600.0);
}

double ddms2d(double packed)
{
    if (!defined(packed))
        return packed;
    // Whole turns come off the degrees only, since the packed fraction is not decimal: 372.3015
    // becomes 12.3015.
    const double i = std::trunc(packed);
    double d = normang(i);
    if (packed < 0.0)
        d -= 360.0;
    CString text;
    // Rounding to ten decimals removes binary noise; 12.30 held slightly low would otherwise be
    // read as 29 minutes and nearly 100 seconds.
    text.Format(L"%.10lf", d + (packed - i));
    return dms2d(text);
}

void dcalc_d2display(CString* out, int places, double value)
{
    if (!out)
        return;
    out->Empty();
    if (!defined(value))
        return;
    const bool metres = jobDistUnit() == UNIT_METRE;
    const int decimals = places + 2 + (metres ? 1 : 0);
    const wchar_t mark = metres ? L'm' : L'\'';
    // A negative precision passed through * is treated as if none were given and prints six
    // decimals, so zero or fewer decimals take the other branch.
    if (decimals > 0)
        out->Format(L"%.*lf%c", decimals, value, mark);
    else
        out->Format(L"%.lf%c", value, mark);
}

void d2sta(double station, CString* out)
{
    if (!out)
        return;
    out->Empty();
    if (!defined(station))
        return;
    const double a = std::fabs(station);
    // Values this close to zero get a fixed text, so a tiny negative station shows no minus sign.
    if (a < 0.001) {
        *out = L"0+00.00";
        return;
    }
    // Split the whole units as an integer so hundreds and units always agree.
    const double whole = std::floor(a);
    const long long units = static_cast<long long>(whole);
    long h = static_cast<long>(units / 100);
    int u = static_cast<int>(units % 100);
    int c = static_cast<int>(std::trunc((a - whole + 0.005) / 0.01));
    // Rounding can fill up the hundredths: 1299.997 gives c = 100, which carries through 99 units
    // to 13+00.00.
    if (c > 99) {
        c = 0;
        if (++u == 100) {
            u = 0;
            ++h;
        }
    }
    // The minus is written separately because h can be 0: -50 prints as -0+50.00.
    if (station < 0.0)
        out->Format(L"-%ld+%02d.%02d", h, u, c);
    else
        out->Format(L"%ld+%02d.%02d", h, u, c);
}

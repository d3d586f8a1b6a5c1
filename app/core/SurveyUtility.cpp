// Unit settings, conversions and coordinate-order helpers of the units object.
#include "app/core/SurveyUtility.h"

#include "app/core/JobFrame.h"

#include <cmath>

#include "compute/Pnt.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {

// A value times toMetres gives metres, and metres times fromMetres gives the unit. group ties
// together units based on the same foot, with 0 for those that belong to no group.
struct LengthUnit {
    int code;
    double toMetres;
    double fromMetres;
    int group;
    int defaultPrec;
};

// One entry per length code. The inch is the international inch (0.0254 m),
// the same as the rest of the program uses.
constexpr LengthUnit kLengthUnits[] = {
    {UNIT_METRE, 1.0, 1.0, 1, 3},
    {UNIT_FOOT, 0.3048, 3.280839895013123, 2, 2},
    {UNIT_FOOT_INCH, 0.3048, 3.280839895013123, 2, 0},
    {UNIT_US_FOOT, 0.3048006096012192, 3.2808333333333337, 4, 2},
    {UNIT_US_FOOT_INCH, 0.3048006096012192, 3.2808333333333337, 4, 0},
    {UNIT_MILLIMETRE, 0.001, 1000.0, 0, 2},
    {UNIT_CENTIMETRE, 0.01, 100.0, 0, 3},
    {UNIT_INCH, 0.0254, 39.37007874015748, 0, 3},
};

// Returns a pointer into the static table, or null for an unknown code. Each caller has its own
// fallback for null.
const LengthUnit* FindLength(int code) {
    for (const LengthUnit& unit : kLengthUnits)
        if (unit.code == code)
            return &unit;
    return nullptr;
}

// The computation library's value of PI, which its radian factors follow.
constexpr double kPi = 3.1415926535898;
// These factors, kPi and the circle in FullCircle belong together. Changing one of them alone
// would make angles drift when converted to radians and back.
constexpr double kRadToDeg = 57.295779513082195;
constexpr double kDegToRad = 0.017453292519943334;
constexpr double kGonToDeg = 0.9;
constexpr double kDegToGon = 1.1111111111111112;

constexpr double kFoot = 0.3048;
constexpr double kUsFoot = 0.3048006096012192;
// The kPer factors are the reciprocals of the two above, as kAcresPerSqFoot is of kSqFeetPerAcre;
// each pair has to change together.
constexpr double kPerFoot = 3.280839895013123;
constexpr double kPerUsFoot = 3.2808333333333337;
constexpr double kSqFeetPerAcre = 43560.0;
constexpr double kAcresPerSqFoot = 2.295684113865932e-05;

// Full circle of an angle code, 0 when the code has none.
double FullCircle(int unit) {
    // A range test: it relies on the degree codes, from decimal degrees to longitude, being
    // consecutive numbers.
    if (unit >= UNIT_DEG_DECIMAL && unit <= UNIT_LONGITUDE)
        return 360.0;
    if (unit == UNIT_RADIAN)
        return 2.0 * kPi;
    if (unit == UNIT_GON)
        return 400.0;
    return 0.0;
}

}  // namespace

CSurveyUtility::CSurveyUtility() { ResetDefaults(); }

CSurveyUtility::~CSurveyUtility() = default;

// Sets the current values and the m_def values to the same start. The coordinate stored by
// SetCoordValues is left alone.
void CSurveyUtility::ResetDefaults() {
    m_lengthUnit = 1;
    m_defLengthUnit = 1;
    m_angleUnit = 8;
    m_defAngleUnit = 8;
    m_areaUnit = 13;
    m_volumeUnit = 19;
    m_direction = 0;
    m_defDirection = 0;
    m_stationFormat = 1;
    m_lengthPrec = 3;
    m_defLengthPrec = 3;
    m_anglePrec = 0;
    m_defAnglePrec = 0;
    m_scaleFactor = 1.0;
    m_defScaleFactor = 1.0;
    m_correction = 0;
    m_defCorrection = 0;
    m_coordinateOrder = 1;
}

// In this and the following getters and setters a nonzero flag means the default setting and 0 the
// current one. The conversions below read only the current ones.
int CSurveyUtility::GetLengthUnit(int flag) const { return flag ? m_defLengthUnit : m_lengthUnit; }

// Changing the current unit also resets the area and volume units to the matching square and cubic
// ones, so a separately chosen area unit such as hectares is replaced. Changing the default
// touches nothing else.
void CSurveyUtility::SetLengthUnit(int flag, int unit) {
    if (flag) {
        m_defLengthUnit = unit;
        return;
    }
    m_lengthUnit = unit;
    switch (unit) {
    case UNIT_METRE:
        m_areaUnit = UNIT_SQ_METRE;
        m_volumeUnit = UNIT_CU_METRE;
        break;
    case UNIT_FOOT:
    case UNIT_FOOT_INCH:
        m_areaUnit = UNIT_SQ_FOOT;
        m_volumeUnit = UNIT_CU_FOOT;
        break;
    case UNIT_US_FOOT:
    case UNIT_US_FOOT_INCH:
        m_areaUnit = UNIT_US_SQ_FOOT;
        m_volumeUnit = UNIT_US_CU_FOOT;
        break;
    // Millimetres, centimetres, inches and unknown codes keep the area and volume units already
    // set.
    default:
        break;
    }
}

int CSurveyUtility::GetAngleUnit(int flag) const { return flag ? m_defAngleUnit : m_angleUnit; }

void CSurveyUtility::SetAngleUnit(int flag, int unit) { (flag ? m_defAngleUnit : m_angleUnit) = unit; }

int CSurveyUtility::GetDirection(int flag) const { return flag ? m_defDirection : m_direction; }

void CSurveyUtility::SetDirection(int flag, int reference) { (flag ? m_defDirection : m_direction) = reference; }

int CSurveyUtility::GetLengthPrec(int flag) const { return flag ? m_defLengthPrec : m_lengthPrec; }

void CSurveyUtility::SetLengthPrec(int flag, int decimals) {
    // A negative count asks for the usual decimals. They are those of the current length unit,
    // whichever setting flag selects, so the unit has to be set first.
    if (decimals < 0)
        decimals = GetDefaultLengthPrec(0);
    (flag ? m_defLengthPrec : m_lengthPrec) = decimals;
}

int CSurveyUtility::GetAnglePrec(int flag) const { return flag ? m_defAnglePrec : m_anglePrec; }

void CSurveyUtility::SetAnglePrec(int flag, int decimals) {
    // As with lengths, the usual decimals follow the current angle unit, so set that before
    // passing a negative count.
    if (decimals < 0)
        decimals = GetDefaultAnglePrec(0);
    (flag ? m_defAnglePrec : m_anglePrec) = decimals;
}

double CSurveyUtility::GetScaleFactor(int flag) const { return flag ? m_defScaleFactor : m_scaleFactor; }

void CSurveyUtility::SetScaleFactor(int flag, double factor) { (flag ? m_defScaleFactor : m_scaleFactor) = factor; }

int CSurveyUtility::GetCorrection(int flag) const { return flag ? m_defCorrection : m_correction; }

void CSurveyUtility::SetCorrection(int flag, int correction) { (flag ? m_defCorrection : m_correction) = correction; }

// Despite its name this returns an area code: the square unit that goes with the current length
// unit. Lengths without such a partner give the area unit in use.
int CSurveyUtility::GetDistUnitCode() const {
    switch (m_lengthUnit) {
    case UNIT_METRE:
        return UNIT_SQ_METRE;
    case UNIT_FOOT:
    case UNIT_FOOT_INCH:
        return UNIT_SQ_FOOT;
    case UNIT_US_FOOT:
    case UNIT_US_FOOT_INCH:
        return UNIT_US_SQ_FOOT;
    default:
        return m_areaUnit;
    }
}

// Maps to another numbering: 0 for the foot, 1 for the US foot, 2 for the metre and -1 where it
// has no equivalent. Foot-inch units count as their foot.
int CSurveyUtility::GetOldUnits(int flag) const {
    switch (GetLengthUnit(flag)) {
    case UNIT_METRE:
        return 2;
    case UNIT_FOOT:
    case UNIT_FOOT_INCH:
        return 0;
    case UNIT_US_FOOT:
    case UNIT_US_FOOT_INCH:
        return 1;
    default:
        return -1;
    }
}

// 0 covers both an unknown code and the units outside any group, so two results of 0 do not mean
// related units.
int CSurveyUtility::GetLengthUnitGroup(int unit) {
    const LengthUnit* entry = FindLength(unit);
    return entry ? entry->group : 0;
}

// The three degree notations share one group. Latitude and longitude fall under 0, although
// FullCircle treats them as degrees.
int CSurveyUtility::GetAngleUnitGroup(int unit) {
    switch (unit) {
    case UNIT_DEG_DECIMAL:
    case UNIT_DEG_MIN:
    case UNIT_DMS:
        return 8;
    case UNIT_RADIAN:
        return 11;
    case UNIT_GON:
        return 12;
    default:
        return 0;
    }
}

// A unit of 0 stands for the current one, which is how SetLengthPrec calls this. Unknown codes get
// 3 decimals.
int CSurveyUtility::GetDefaultLengthPrec(int unit) const {
    if (unit == 0)
        unit = m_lengthUnit;
    const LengthUnit* entry = FindLength(unit);
    return entry ? entry->defaultPrec : 3;
}

// Here too 0 means the current unit. Decimal degrees, gon and unknown codes share the 4 decimals
// of the default case.
int CSurveyUtility::GetDefaultAnglePrec(int unit) const {
    if (unit == 0)
        unit = m_angleUnit;
    switch (unit) {
    case UNIT_DEG_MIN:
        return 2;
    case UNIT_DMS:
        return 0;
    case UNIT_LATITUDE:
    case UNIT_LONGITUDE:
        return 5;
    case UNIT_RADIAN:
        return 7;
    default:
        return 4;
    }
}

// Changes decimals in place. For decimal units 6 is still accepted and 7 becomes 3; negative
// counts pass unchanged. Foot-inch and inch units are set to 16 whatever came in.
void CSurveyUtility::AdjustLengthPrec(int& decimals, int unit) {
    switch (unit) {
    case UNIT_METRE:
    case UNIT_FOOT:
    case UNIT_US_FOOT:
    case UNIT_MILLIMETRE:
    case UNIT_CENTIMETRE:
        if (decimals > 6)
            decimals = 3;
        break;
    case UNIT_FOOT_INCH:
    case UNIT_US_FOOT_INCH:
    case UNIT_INCH:
        decimals = 16;
        break;
    default:
        break;
    }
}

// An unknown code yields 1.0 here and in LengthFromMetres, so its values are taken as metres.
double CSurveyUtility::LengthToMetres(int unit) {
    const LengthUnit* entry = FindLength(unit);
    return entry ? entry->toMetres : 1.0;
}

double CSurveyUtility::LengthFromMetres(int unit) {
    const LengthUnit* entry = FindLength(unit);
    return entry ? entry->fromMetres : 1.0;
}

double CSurveyUtility::ConvertLength(double value, int from, int to) const {
    // 0 is the job's unit on either side: callers hand job lengths to the
    // instrument as (value, 0, metres).
    if (from == 0)
        from = m_lengthUnit;
    if (to == 0)
        to = m_lengthUnit;
    // Goes through metres, so no table of unit pairs is needed: 10 feet become 3.048 m and then
    // 9.99998 US survey feet.
    return value * LengthToMetres(from) * LengthFromMetres(to);
}

// Goes through decimal degrees: 100 gon become 90 degrees and then about 1.5708 radians. Only a
// target of 0 is replaced by the current unit; a source of 0, like every code except radian and
// gon, is taken as degrees.
double CSurveyUtility::ConvertAngle(double value, int from, int to) const {
    if (to == 0)
        to = m_angleUnit;
    if (from == UNIT_RADIAN)
        value *= kRadToDeg;
    else if (from == UNIT_GON)
        value *= kGonToDeg;
    if (to == UNIT_RADIAN)
        value *= kDegToRad;
    else if (to == UNIT_GON)
        value *= kDegToGon;
    return value;
}

// Areas scale by the square of the length factor. Taking the square root of
// the value first, as was once done, turned any negative area (a clockwise
// polygon's signed area) into no number at all.
double CSurveyUtility::ConvertArea(double value, int from, int to) const {
    if (to == 0)
        to = m_areaUnit;
    // First to square metres: one acre is 43560 x 0.3048 x 0.3048, about 4046.86. Codes not
    // listed, 0 included, are taken as square metres already.
    switch (from) {
    case UNIT_HECTARE:
        value *= 10000.0;
        break;
    case UNIT_SQ_FOOT:
        value *= kFoot * kFoot;
        break;
    case UNIT_ACRE:
        value *= kSqFeetPerAcre * kFoot * kFoot;
        break;
    case UNIT_US_SQ_FOOT:
        value *= kUsFoot * kUsFoot;
        break;
    case UNIT_US_ACRE:
        value *= kSqFeetPerAcre * kUsFoot * kUsFoot;
        break;
    default:
        break;
    }
    // Then from square metres to the target. Acres pass through square feet: 10000 square metres
    // are about 107639 square feet, or 2.471 acres. A code not listed leaves square metres.
    switch (to) {
    case UNIT_HECTARE:
        value *= 0.0001;
        break;
    case UNIT_SQ_FOOT:
        value *= kPerFoot * kPerFoot;
        break;
    case UNIT_ACRE:
        value *= kPerFoot * kPerFoot * kAcresPerSqFoot;
        break;
    case UNIT_US_SQ_FOOT:
        value *= kPerUsFoot * kPerUsFoot;
        break;
    case UNIT_US_ACRE:
        value *= kPerUsFoot * kPerUsFoot * kAcresPerSqFoot;
        break;
    default:
        break;
    }
    return value;
}

// Goes through cubic metres with the cube of the length factor; one cubic foot is about 0.0283.
// Any code other than the two cubic feet counts as cubic metres, on either side.
double CSurveyUtility::ConvertVolume(double value, int from, int to) const {
    if (to == 0)
        to = m_volumeUnit;
    if (from == UNIT_CU_FOOT)
        value *= kFoot * kFoot * kFoot;
    else if (from == UNIT_US_CU_FOOT)
        value *= kUsFoot * kUsFoot * kUsFoot;
    if (to == UNIT_CU_FOOT)
        value *= kPerFoot * kPerFoot * kPerFoot;
    else if (to == UNIT_US_CU_FOOT)
        value *= kPerUsFoot * kPerUsFoot * kPerUsFoot;
    return value;
}

// Goes through Celsius, where 1 is Fahrenheit, 2 is Kelvin and any other code Celsius: 68 with
// code 1 is 20 degrees, or 293.15 with code 2.
double CSurveyUtility::ConvertTemperature(double value, int from, int to) {
    if (from == 1)
        value = (value - 32.0) * 0.5555555555555556;
    else if (from == 2)
        value -= 273.15;
    if (to == 1)
        value = value * 1.8 + 32.0;
    else if (to == 2)
        value += 273.15;
    return value;
}

// Goes through standard atmospheres: code 0 is hectopascals, 1 millimetres and 2 inches of
// mercury, and any other code atmospheres. 1013.25 with code 0 is 1 atmosphere, or 760 with code
// 1. Unlike in the length conversion, 0 is a unit of its own here.
double CSurveyUtility::ConvertPressure(double value, int from, int to) {
    if (from == 0)
        value *= 0.0009869232667160128;
    else if (from == 1)
        value *= 0.0013157894736842105;
    else if (from == 2)
        value *= 0.03342105245567867;
    if (to == 0)
        value *= 1013.25;
    else if (to == 1)
        value *= 760.0;
    else if (to == 2)
        value *= 29.92126;
    return value;
}

double CSurveyUtility::NormalizeAngle(double value, int unit) {
    const double circle = FullCircle(unit);
    // Units without a full circle pass through unchanged. So do infinities and NaN; an infinite
    // value would never leave the loops below.
    if (circle == 0.0 || !std::isfinite(value))
        return value;
    // fmod first, so a huge value costs no long loop; the loops then settle
    // the last step exactly as repeated subtraction would.
    if (std::fabs(value) > 1000.0 * circle)
        value = std::fmod(value, circle);
    // 725 degrees come down to 5, and exactly 360 becomes 0.
    while (value >= circle)
        value -= circle;
    // Also needed after fmod, which keeps the sign of its argument: -30 degrees become 330.
    while (value < 0.0)
        value += circle;
    return value;
}

double CSurveyUtility::NormalizeAngleSigned(double value, int unit) {
    const double circle = FullCircle(unit);
    if (circle == 0.0)
        return value;
    value = NormalizeAngle(value, unit);
    // Exactly half a circle stays positive: 180 remains 180, 181 becomes -179, and -180 comes out
    // as 180.
    if (value > circle / 2.0)
        value -= circle;
    return value;
}

double CSurveyUtility::ToDisplayDirection(double azimuth) const { return JobFrame(this).ToShown(azimuth); }

double CSurveyUtility::FromDisplayDirection(double shown) const { return JobFrame(this).FromShown(shown); }

// Takes the azimuth as stored and converts it itself. An already shown direction must not be
// passed, or it would be converted twice.
CString& CSurveyUtility::FormatDirection(CString& out, double gridAzimuth, int precision) const {
    return FormatAngle(out, ToDisplayDirection(gridAzimuth), 1, 0, 0, precision);
}

// Halves go up, towards positive infinity: with 0 decimals 2.5 gives 3 but -2.5 gives -2. Negative
// decimals round left of the point: 1234 with -2 gives 1200.
double CSurveyUtility::RoundTo(double value, int decimals) {
    const double p = std::pow(10.0, decimals);
    return std::floor(value * p + 0.5) / p;
}

// The arguments are always northing, easting and elevation; the coordinate order plays no part
// here.
void CSurveyUtility::SetCoordValues(double northing, double easting, double elevation) {
    m_coordNorthing = northing;
    m_coordEasting = easting;
    m_coordElevation = elevation;
}

void CSurveyUtility::SetCoordValuesFromPnt(const Pnt& pnt) {
    SetCoordValues(pnt.northing, pnt.easting, pnt.elevation);
}

void CSurveyUtility::SetCoordValuesFromCgPoint(const CgPoint& point) {
    SetCoordValues(point.getNorthing(), point.getEasting(), point.getElevation());
}

// Stores what was entered in the first coordinate field: northing with order 1, easting with
// orders 2 and 3. pnt takes precedence and the plain pointers are used only without it. A null
// target is skipped, and any other order stores nothing.
void CSurveyUtility::SetCoordField1(double value, Pnt* pnt, double* northing, double* easting) const {
    if (m_coordinateOrder == 1) {
        if (pnt)
            pnt->northing = value;
        else if (northing)
            *northing = value;
    } else if (m_coordinateOrder == 2 || m_coordinateOrder == 3) {
        if (pnt)
            pnt->easting = value;
        else if (easting)
            *easting = value;
    }
}

// The mirror of SetCoordField1. The two must treat each order in opposite ways, or both fields
// would land in the same coordinate.
void CSurveyUtility::SetCoordField2(double value, Pnt* pnt, double* northing, double* easting) const {
    if (m_coordinateOrder == 1) {
        if (pnt)
            pnt->easting = value;
        else if (easting)
            *easting = value;
    } else if (m_coordinateOrder == 2 || m_coordinateOrder == 3) {
        if (pnt)
            pnt->northing = value;
        else if (northing)
            *northing = value;
    }
}

// Elevation comes third in every order, so the order is only checked for being valid. The northing
// and easting pointers are accepted but unused.
void CSurveyUtility::SetCoordField3(double value, Pnt* pnt, double*, double*, double* elevation) const {
    if (m_coordinateOrder < 1 || m_coordinateOrder > 3)
        return;
    if (pnt)
        pnt->elevation = value;
    else if (elevation)
        *elevation = value;
}

// Builds the label of a coordinate field: field is its position, 0 to 2, and kind selects the
// long, short or one-letter form. The order decides which coordinate stands at that position, in
// line with SetCoordField1 to 3.
void CSurveyUtility::GetUnitName(CString& out, int field, int kind, int colon, int width) const {
    // String numbers of the long, short and one-letter labels.
    static constexpr UINT kNorthing[3] = {25066, 25069, 25057};
    static constexpr UINT kEasting[3] = {25067, 25070, 25059};
    static constexpr UINT kElevation[3] = {25068, 25071, 25123};
    // Unlike the other tables this one is indexed by field, not by kind: order 3 has one label per
    // position, whatever length is asked for.
    static constexpr UINT kXyz[3] = {25063, 25064, 25065};

    out.Empty();
    // Values out of range, or an unknown order, leave the text empty, but the colon and the
    // padding below are still applied.
    if (field >= 0 && field <= 2 && kind >= 0 && kind <= 2) {
        UINT id = 0;
        // With order 1, field 0 and kind 1 give 25069; order 2 swaps the first two rows, so the
        // same arguments give 25070.
        if (m_coordinateOrder == 1)
            id = (field == 0 ? kNorthing : field == 1 ? kEasting : kElevation)[kind];
        else if (m_coordinateOrder == 2)
            id = (field == 0 ? kEasting : field == 1 ? kNorthing : kElevation)[kind];
        else if (m_coordinateOrder == 3)
            id = kXyz[field];
        if (id)
            out = CLoadStr(id);
    }
    // Added before the padding, so the width includes it: a three-character label with its colon
    // gets two spaces for a width of 6. A longer label is not cut, and -1 turns padding off.
    if (colon == 1)
        out += L":";
    while (width != -1 && out.GetLength() < width)
        out += L' ';
}

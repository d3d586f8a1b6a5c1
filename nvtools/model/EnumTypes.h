// The enumerations of the job file: each attribute type's words with their
// values (0 is "null", no value, in every one), read with parseString and
// written with streamOut. Words are case-sensitive and written exactly, spaces
// and underscores included.
#pragma once

#include <cstdint>

#include "core/CString.h"

class FStream;

namespace enum_words {
// The value whose word equals the text exactly, -1 when none does.
std::int32_t parse(const CString& text, const wchar_t* const* words, std::int32_t count);
// The value's word; empty for a value outside 0 .. count - 1.
const wchar_t* word(std::int32_t value, const wchar_t* const* words, std::int32_t count);
// Writes the value's word; nothing for a value outside 0 .. count - 1.
void write(std::int32_t value, const wchar_t* const* words, std::int32_t count, FStream& out);
}  // namespace enum_words

// The operations every enumeration with words has, over its m_arrValues and
// m_kNumValues.
template <class E>
class EnumWords {
public:
    // The value whose word is the text; -1 (as a Values) when no word is.
    static auto parseString(const CString& text) {
        return static_cast<typename E::Values>(enum_words::parse(text, E::m_arrValues, E::m_kNumValues));
    }
    // Writes the value's word, without quotes or spaces; nothing for a value
    // without a word (-1 included).
    static void streamOut(std::int32_t value, FStream& out) {
        enum_words::write(value, E::m_arrValues, E::m_kNumValues, out);
    }
    // The number of words, "null" included.
    static std::int32_t getCount() { return E::m_kNumValues; }
};

// Enumerations whose words the displays show.
template <class E>
class EnumWordsNamed : public EnumWords<E> {
public:
    // The value's word; empty for a value without one.
    static const wchar_t* String(std::int32_t value) {
        return enum_words::word(value, E::m_arrValues, E::m_kNumValues);
    }
};

// State of an element.
class EnumStateType : public EnumWordsNamed<EnumStateType> {
public:
    enum Values : std::int32_t { null, abandoned, destroyed, existing, proposed };
    static constexpr std::int32_t m_kNumValues = 5;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"abandoned", L"destroyed",
                                                                 L"existing", L"proposed"};
};
static_assert(EnumStateType::proposed + 1 == EnumStateType::m_kNumValues);

// Survey role of a point or a chain.
class EnumSurveyRoleType : public EnumWordsNamed<EnumSurveyRoleType> {
public:
    enum Values : std::int32_t {
        null,
        measured,
        to_stake_out,
        staked_out,
        calculated,
        assistance_point,
        user_entered_point,
        control_point,
        // Stored by the staking tools; counts as staked and is written as
        // "staked out", so it reads back as staked_out.
        staked_out_by_tools = 8
    };
    static constexpr std::int32_t m_kNumValues = 8;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {
        L"null",       L"measured",         L"to stake out",       L"staked out",
        L"calculated", L"assistance point", L"user entered point", L"control point"};

    // As for every enumeration, but staked_out_by_tools is written as
    // staked_out's word.
    static void streamOut(std::int32_t value, FStream& out);
};
static_assert(EnumSurveyRoleType::control_point + 1 == EnumSurveyRoleType::m_kNumValues);

// Whether the surveyor may key the coordinates of a point of a role: always
// (nothing but the surveyor's entry stands behind them), only while the
// point is new (a control point is keyed from its published values, then
// protected), or never (they come from an observation or a computation).
enum class RoleCoordinates { Keyed, KeyedWhenNew, Locked };

// Everything the program says about one survey role, so that the point
// list, the import and attribute lists, the job file, the exports and the
// store point dialog all agree: the number stored with the point, the word
// the job file and LandXML carry, the point list's image (-1 for none), the
// string id of the role's text in the lists, who may key its coordinates
// and whether the point is the work of staking (a design staked out, or the
// position a stake was stored at), which staking never offers to stake.
struct SurveyRoleInfo {
    std::int32_t role;
    const wchar_t* word;
    int listImage;
    unsigned textId;
    RoleCoordinates coordinates;
    bool staked = false;
};
inline constexpr SurveyRoleInfo kSurveyRoles[] = {
    {EnumSurveyRoleType::null, L"null", -1, 22030, RoleCoordinates::Keyed},
    {EnumSurveyRoleType::measured, L"measured", 39, 22031, RoleCoordinates::Locked},
    {EnumSurveyRoleType::to_stake_out, L"to stake out", 16, 22032, RoleCoordinates::Locked},
    {EnumSurveyRoleType::staked_out, L"staked out", 35, 22033, RoleCoordinates::Locked, true},
    {EnumSurveyRoleType::calculated, L"calculated", 38, 22034, RoleCoordinates::Locked},
    {EnumSurveyRoleType::assistance_point, L"assistance point", -1, 22035, RoleCoordinates::Locked},
    {EnumSurveyRoleType::user_entered_point, L"user entered point", 40, 22036, RoleCoordinates::Keyed},
    {EnumSurveyRoleType::control_point, L"control point", 36, 22037, RoleCoordinates::KeyedWhenNew},
    {EnumSurveyRoleType::staked_out_by_tools, L"staked out", 34, 22058, RoleCoordinates::Locked, true},
};
// The row of a role; nullptr for a number no role has.
constexpr const SurveyRoleInfo* FindSurveyRole(std::int32_t role) {
    for (const SurveyRoleInfo& row : kSurveyRoles)
        if (row.role == role) return &row;
    return nullptr;
}
// Whether a point of that role is the work of staking.
constexpr bool RoleIsStaked(std::int32_t role) {
    const SurveyRoleInfo* row = FindSurveyRole(role);
    return row && row->staked;
}
// Whether coordinates of a point of that role may be keyed; a new point is
// not yet stored. A number no role has keys nothing.
constexpr bool RoleCoordinatesKeyed(std::int32_t role, bool newPoint) {
    const SurveyRoleInfo* row = FindSurveyRole(role);
    return row && (row->coordinates == RoleCoordinates::Keyed ||
                   (row->coordinates == RoleCoordinates::KeyedWhenNew && newPoint));
}

// Surface role of a point, a chain or a point group.
class EnumDTMAttributeType : public EnumWordsNamed<EnumDTMAttributeType> {
public:
    enum Values : std::int32_t {
        null,
        determinebyfeature,
        donotinclude,
        spot,
        spotandbreak,
        void_,
        drapevoid,
        breakvoid,
        island,
        boundary,
        contour,
        feature,
        ground,
        xsection,
        user
    };
    static constexpr std::int32_t m_kNumValues = 15;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {
        L"null",      L"determinebyfeature", L"donotinclude", L"spot",     L"spotandbreak", L"void",
        L"drapevoid", L"breakvoid",          L"island",       L"boundary", L"contour",      L"feature",
        L"ground",    L"xsection",           L"user"};
};
static_assert(EnumDTMAttributeType::user + 1 == EnumDTMAttributeType::m_kNumValues);

// Geometry of a point or a chain.
class EnumPointGeometryType : public EnumWordsNamed<EnumPointGeometryType> {
public:
    enum Values : std::int32_t { null, point, curve };
    static constexpr std::int32_t m_kNumValues = 3;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"point", L"curve"};
};
static_assert(EnumPointGeometryType::curve + 1 == EnumPointGeometryType::m_kNumValues);

// Survey type of a coordinate point.
class EnumSurvPntType : public EnumWordsNamed<EnumSurvPntType> {
public:
    enum Values : std::int32_t { null, monument, control, sideShot };
    static constexpr std::int32_t m_kNumValues = 4;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"monument", L"control",
                                                                 L"sideShot"};
};
static_assert(EnumSurvPntType::sideShot + 1 == EnumSurvPntType::m_kNumValues);

// Rotation of a curve or spiral.
class EnumClockwise : public EnumWordsNamed<EnumClockwise> {
public:
    enum Values : std::int32_t { null, cw, ccw };
    static constexpr std::int32_t m_kNumValues = 3;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"cw", L"ccw"};
};
static_assert(EnumClockwise::ccw + 1 == EnumClockwise::m_kNumValues);

// Curve type of a horizontal curve.
class EnumCurveType : public EnumWordsNamed<EnumCurveType> {
public:
    enum Values : std::int32_t { null, arc, chord };
    static constexpr std::int32_t m_kNumValues = 3;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"arc", L"chord"};
};
static_assert(EnumCurveType::chord + 1 == EnumCurveType::m_kNumValues);

// Type of a spiral.
class EnumSpiralType : public EnumWordsNamed<EnumSpiralType> {
public:
    enum Values : std::int32_t {
        null,
        biquadratic,
        bloss,
        clothoid,
        cosine,
        cubic,
        sinusoid,
        revBiquadratic,
        revBloss,
        revCosine,
        revSinusoid
    };
    static constexpr std::int32_t m_kNumValues = 11;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {
        L"null",     L"biquadratic",    L"bloss",    L"clothoid",  L"cosine",     L"cubic",
        L"sinusoid", L"revBiquadratic", L"revBloss", L"revCosine", L"revSinusoid"};
};
static_assert(EnumSpiralType::revSinusoid + 1 == EnumSpiralType::m_kNumValues);

// Kind of a surface definition.
class EnumSurfTypeEnum : public EnumWordsNamed<EnumSurfTypeEnum> {
public:
    enum Values : std::int32_t { null, TIN, grid };
    static constexpr std::int32_t m_kNumValues = 3;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"TIN", L"grid"};
};
static_assert(EnumSurfTypeEnum::grid + 1 == EnumSurfTypeEnum::m_kNumValues);

// Volume method of a cross-section set.
class EnumXsVolCalcMethodType : public EnumWords<EnumXsVolCalcMethodType> {
public:
    enum Values : std::int32_t { null, AverageEndArea, Prismoidal };
    static constexpr std::int32_t m_kNumValues = 3;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"AverageEndArea", L"Prismoidal"};
};
static_assert(EnumXsVolCalcMethodType::Prismoidal + 1 == EnumXsVolCalcMethodType::m_kNumValues);

// Surface type of a grade surface.
class EnumZoneSurfaceType : public EnumWords<EnumZoneSurfaceType> {
public:
    enum Values : std::int32_t { null, finalSurface, subgrade };
    static constexpr std::int32_t m_kNumValues = 3;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"finalSurface", L"subgrade"};
};
static_assert(EnumZoneSurfaceType::subgrade + 1 == EnumZoneSurfaceType::m_kNumValues);

// Vertical value type of a road zone and a zone slope.
class EnumZoneVertType : public EnumWordsNamed<EnumZoneVertType> {
public:
    enum Values : std::int32_t { null, slope, vertDistance };
    static constexpr std::int32_t m_kNumValues = 3;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"slope", L"vertDistance"};
};
static_assert(EnumZoneVertType::vertDistance + 1 == EnumZoneVertType::m_kNumValues);

// Position of a zone hinge.
class EnumZoneHingeType : public EnumWordsNamed<EnumZoneHingeType> {
public:
    enum Values : std::int32_t { null, center, left_edge, right_edge };
    static constexpr std::int32_t m_kNumValues = 4;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"center", L"left_edge",
                                                                 L"right_edge"};
};
static_assert(EnumZoneHingeType::right_edge + 1 == EnumZoneHingeType::m_kNumValues);

// Side of road of a zone set.
class EnumSideofRoadType : public EnumWordsNamed<EnumSideofRoadType> {
public:
    enum Values : std::int32_t { null, right, left, both };
    static constexpr std::int32_t m_kNumValues = 4;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"right", L"left", L"both"};
};
static_assert(EnumSideofRoadType::both + 1 == EnumSideofRoadType::m_kNumValues);

// Category of a road zone.
class EnumZoneCategoryType : public EnumWordsNamed<EnumZoneCategoryType> {
public:
    enum Values : std::int32_t {
        null,
        road_surface,
        road_subsurface,
        road_shoulder,
        road_foreSlope,
        road_backSlope,
        road_curb_gutter,
        bridge_surface,
        bridge_body,
        sidewalk,
        ground,
        ditch,
        wall,
        channel,
        bike_facilities,
        obstruction_offset,
        longitudinal_barrier,
        sound_barrier,
        bridge_abutment,
        vertical_pillar
    };
    static constexpr std::int32_t m_kNumValues = 20;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null",
                                                                 L"road_surface",
                                                                 L"road_subsurface",
                                                                 L"road_shoulder",
                                                                 L"road_foreSlope",
                                                                 L"road_backSlope",
                                                                 L"road_curb_gutter",
                                                                 L"bridge_surface",
                                                                 L"bridge_body",
                                                                 L"sidewalk",
                                                                 L"ground",
                                                                 L"ditch",
                                                                 L"wall",
                                                                 L"channel",
                                                                 L"bike_facilities",
                                                                 L"obstruction_offset",
                                                                 L"longitudinal_barrier",
                                                                 L"sound_barrier",
                                                                 L"bridge_abutment",
                                                                 L"vertical_pillar"};
};
static_assert(EnumZoneCategoryType::vertical_pillar + 1 == EnumZoneCategoryType::m_kNumValues);

// Angular and direction unit.
class EnumAngularType : public EnumWords<EnumAngularType> {
public:
    enum Values : std::int32_t { null, radians, grads, decimal_degrees, decimal_dd_mm_ss };
    static constexpr std::int32_t m_kNumValues = 5;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"radians", L"grads",
                                                                 L"decimal degrees", L"decimal dd.mm.ss"};
};
static_assert(EnumAngularType::decimal_dd_mm_ss + 1 == EnumAngularType::m_kNumValues);

// Imperial linear unit.
class EnumImpLinear : public EnumWords<EnumImpLinear> {
public:
    enum Values : std::int32_t { null, foot, USSurveyFoot, inch, mile };
    static constexpr std::int32_t m_kNumValues = 5;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"foot", L"USSurveyFoot", L"inch",
                                                                 L"mile"};
};
static_assert(EnumImpLinear::mile + 1 == EnumImpLinear::m_kNumValues);

// Imperial width unit.
class EnumImpWidth : public EnumWords<EnumImpWidth> {
public:
    enum Values : std::int32_t { null, foot, USSurveyFoot, inch };
    static constexpr std::int32_t m_kNumValues = 4;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"foot", L"USSurveyFoot", L"inch"};
};
static_assert(EnumImpWidth::inch + 1 == EnumImpWidth::m_kNumValues);

// Imperial height unit.
class EnumImpHeight : public EnumWords<EnumImpHeight> {
public:
    enum Values : std::int32_t { null, foot, USSurveyFoot, inch };
    static constexpr std::int32_t m_kNumValues = 4;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"foot", L"USSurveyFoot", L"inch"};
};
static_assert(EnumImpHeight::inch + 1 == EnumImpHeight::m_kNumValues);

// Imperial diameter unit.
class EnumImpDiameter : public EnumWords<EnumImpDiameter> {
public:
    enum Values : std::int32_t { null, foot, USSurveyFoot, inch };
    static constexpr std::int32_t m_kNumValues = 4;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"foot", L"USSurveyFoot", L"inch"};
};
static_assert(EnumImpDiameter::inch + 1 == EnumImpDiameter::m_kNumValues);

// Imperial area unit.
class EnumImpArea : public EnumWords<EnumImpArea> {
public:
    enum Values : std::int32_t { null, acre, squareFoot, squareInch, squareMiles };
    static constexpr std::int32_t m_kNumValues = 5;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"acre", L"squareFoot",
                                                                 L"squareInch", L"squareMiles"};
};
static_assert(EnumImpArea::squareMiles + 1 == EnumImpArea::m_kNumValues);

// Imperial volume unit. The sixth word is LandXML's acre-foot, so that every
// value has a word of its own and reads back as itself.
class EnumImpVolume : public EnumWords<EnumImpVolume> {
public:
    enum Values : std::int32_t { null, US_gallon, IMP_gallon, cubicInch, cubicFeet, cubicYard, acreFeet };
    static constexpr std::int32_t m_kNumValues = 7;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {
        L"null", L"US_gallon", L"IMP_gallon", L"cubicInch", L"cubicFeet", L"cubicYard", L"acreFeet"};
};
static_assert(EnumImpVolume::acreFeet + 1 == EnumImpVolume::m_kNumValues);

// Imperial pressure unit.
class EnumImpPressure : public EnumWords<EnumImpPressure> {
public:
    enum Values : std::int32_t { null, inchHG, inHG };
    static constexpr std::int32_t m_kNumValues = 3;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"inchHG", L"inHG"};
};
static_assert(EnumImpPressure::inHG + 1 == EnumImpPressure::m_kNumValues);

// Imperial temperature unit.
class EnumImpTemperature : public EnumWords<EnumImpTemperature> {
public:
    enum Values : std::int32_t { null, fahrenheit, kelvin };
    static constexpr std::int32_t m_kNumValues = 3;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"fahrenheit", L"kelvin"};
};
static_assert(EnumImpTemperature::kelvin + 1 == EnumImpTemperature::m_kNumValues);

// Metric linear unit.
class EnumMetLinear : public EnumWords<EnumMetLinear> {
public:
    enum Values : std::int32_t { null, millimeter, centimeter, meter, kilometer };
    static constexpr std::int32_t m_kNumValues = 5;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"millimeter", L"centimeter",
                                                                 L"meter", L"kilometer"};
};
static_assert(EnumMetLinear::kilometer + 1 == EnumMetLinear::m_kNumValues);

// Metric width unit.
class EnumMetWidth : public EnumWords<EnumMetWidth> {
public:
    enum Values : std::int32_t { null, millimeter, centimeter, meter, kilometer };
    static constexpr std::int32_t m_kNumValues = 5;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"millimeter", L"centimeter",
                                                                 L"meter", L"kilometer"};
};
static_assert(EnumMetWidth::kilometer + 1 == EnumMetWidth::m_kNumValues);

// Metric height unit.
class EnumMetHeight : public EnumWords<EnumMetHeight> {
public:
    enum Values : std::int32_t { null, millimeter, centimeter, meter, kilometer };
    static constexpr std::int32_t m_kNumValues = 5;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"millimeter", L"centimeter",
                                                                 L"meter", L"kilometer"};
};
static_assert(EnumMetHeight::kilometer + 1 == EnumMetHeight::m_kNumValues);

// Metric diameter unit.
class EnumMetDiameter : public EnumWords<EnumMetDiameter> {
public:
    enum Values : std::int32_t { null, millimeter, centimeter, meter, kilometer };
    static constexpr std::int32_t m_kNumValues = 5;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"millimeter", L"centimeter",
                                                                 L"meter", L"kilometer"};
};
static_assert(EnumMetDiameter::kilometer + 1 == EnumMetDiameter::m_kNumValues);

// Metric area unit.
class EnumMetArea : public EnumWords<EnumMetArea> {
public:
    enum Values : std::int32_t { null, hectare, squareMeter, squareMillimeter, squareCentimeter };
    static constexpr std::int32_t m_kNumValues = 5;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"hectare", L"squareMeter",
                                                                 L"squareMillimeter", L"squareCentimeter"};
};
static_assert(EnumMetArea::squareCentimeter + 1 == EnumMetArea::m_kNumValues);

// Metric volume unit.
class EnumMetVolume : public EnumWords<EnumMetVolume> {
public:
    enum Values : std::int32_t { null, cubicMeter, liter, hectareMeter };
    static constexpr std::int32_t m_kNumValues = 4;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"cubicMeter", L"liter",
                                                                 L"hectareMeter"};
};
static_assert(EnumMetVolume::hectareMeter + 1 == EnumMetVolume::m_kNumValues);

// Metric pressure unit.
class EnumMetPressure : public EnumWords<EnumMetPressure> {
public:
    enum Values : std::int32_t { null, HPA, milliBars, mmHG, millimeterHG };
    static constexpr std::int32_t m_kNumValues = 5;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"HPA", L"milliBars", L"mmHG",
                                                                 L"millimeterHG"};
};
static_assert(EnumMetPressure::millimeterHG + 1 == EnumMetPressure::m_kNumValues);

// Metric temperature unit.
class EnumMetTemperature : public EnumWords<EnumMetTemperature> {
public:
    enum Values : std::int32_t { null, celsius, kelvin };
    static constexpr std::int32_t m_kNumValues = 3;
    static constexpr const wchar_t* m_arrValues[m_kNumValues] = {L"null", L"celsius", L"kelvin"};
};
static_assert(EnumMetTemperature::kelvin + 1 == EnumMetTemperature::m_kNumValues);

// Value types that the model stores, copies and compares as numbers only; 0
// is no value.
class EnumImpFlow {
public:
    enum Values : std::int32_t { null = 0 };
};
class EnumImpVelocity {
public:
    enum Values : std::int32_t { null = 0 };
};
class EnumMetFlow {
public:
    enum Values : std::int32_t { null = 0 };
};
class EnumMetVelocity {
public:
    enum Values : std::int32_t { null = 0 };
};
class EnumParcelClass {
public:
    enum Values : std::int32_t { null = 0 };
};
class EnumParcelStateType {
public:
    enum Values : std::int32_t { null = 0 };
};
class EnumRoadTerrainType {
public:
    enum Values : std::int32_t { null = 0 };
};
class EnumZoneMaterialType {
public:
    enum Values : std::int32_t { null = 0 };
};

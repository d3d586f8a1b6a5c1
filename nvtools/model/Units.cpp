/*
 * Keeps the unit set a job has selected, moves it to and from LandXML attributes, and answers what
 * one linear unit is worth in metres and how it is called. Both kinds of set share one flagged
 * value store; templates walk the attributes, taking the enumerations as type parameters and the
 * accessors as member pointers. The linear queries go through one lookup, which picks a table by
 * the selected set's type code and fills the outputs asked for. The selected set is owned by its
 * container, so replacing it deletes the old one.
 */
#include "model/Units.h"

#include "model/FStream.h"
#include "model/XmlAttr.h"
#include "ui/CLoadStr.h"

// ---- UnitSet

UnitSet::UnitSet(LandXMLElemType type) : Object(nullptr) {
    setType(type);
    setLoadFlag(kLoadCache);
}

UnitSet::~UnitSet() = default;

// The one place where a value and its flag are raised together, so a refused value leaves both the
// earlier value and the earlier flag in place.
void UnitSet::store(Attr a, std::int32_t v, std::int32_t count) {
    // With a count of 4, values 0 to 3 pass and 4 or -1 is dropped; a count of 0 switches the
    // check off.
    if (count > 0 && (v < 0 || v >= count)) return;
    m_values[a] = v;
    // Resetting lowers this flag only and the number stays behind, so a getter means something
    // only while the flag is up.
    m_has[a] = true;
}

namespace {

// Writes the attribute when its flag is set.
template <class ENUM, class SET, class GET, class HAS>
void writeUnit(FStream& out, const SET& set, const wchar_t* name, GET get, HAS has) {
    // The accessors are virtual, so the call through a member pointer still reaches an override.
    if ((set.*has)()) xmlattr::word<ENUM>(out, name, (set.*get)());
}

// Reads one attribute into the set when its word is in the table.
template <class ENUM, class SET, class SETTER>
void readUnit(SET& set, const wchar_t* name, const XML_Char** atts, SETTER setter) {
    CString text;
    if (!Object::xmlGetAttr(text, name, atts)) return;
    // A negative result means the word is not in the table; the attribute then keeps what it had.
    const std::int32_t v = ENUM::parseString(text);
    if (v >= 0) (set.*setter)(static_cast<typename ENUM::Values>(v));
}

// The enumerations are given by position, and the word writer takes a plain int: two of them
// swapped would still compile and write words from the wrong table.
template <class SET, class AREA, class LINEAR, class VOLUME, class TEMPERATURE, class PRESSURE, class DIAMETER,
          class WIDTH, class HEIGHT>
void writeSet(FStream& out, const SET& s, const wchar_t* element) {
    xmlattr::startTag(out, element);
    writeUnit<AREA>(out, s, L"areaUnit", &SET::getAreaUnit, &SET::hasValue_AreaUnit);
    writeUnit<LINEAR>(out, s, L"linearUnit", &SET::getLinearUnit, &SET::hasValue_LinearUnit);
    writeUnit<VOLUME>(out, s, L"volumeUnit", &SET::getVolumeUnit, &SET::hasValue_VolumeUnit);
    writeUnit<TEMPERATURE>(out, s, L"temperatureUnit", &SET::getTemperatureUnit, &SET::hasValue_TemperatureUnit);
    writeUnit<PRESSURE>(out, s, L"pressureUnit", &SET::getPressureUnit, &SET::hasValue_PressureUnit);
    writeUnit<DIAMETER>(out, s, L"diameterUnit", &SET::getDiameterUnit, &SET::hasValue_DiameterUnit);
    writeUnit<WIDTH>(out, s, L"widthUnit", &SET::getWidthUnit, &SET::hasValue_WidthUnit);
    writeUnit<HEIGHT>(out, s, L"heightUnit", &SET::getHeightUnit, &SET::hasValue_HeightUnit);
    writeUnit<EnumAngularType>(out, s, L"angularUnit", &SET::getAngularUnit, &SET::hasValue_AngularUnit);
    writeUnit<EnumAngularType>(out, s, L"directionUnit", &SET::getDirectionUnit, &SET::hasValue_DirectionUnit);
    // Closes the start tag, so all attributes have to be written before this.
    out.write(L">");
    xmlattr::endTag(out, element);
}

// Here a setter paired with the wrong enumeration does not compile, since the cast yields that
// enumeration's own type.
template <class SET, class AREA, class LINEAR>
void readSet(SET& s, const XML_Char** atts) {
    readUnit<AREA>(s, L"areaUnit", atts, &SET::setAreaUnit);
    readUnit<LINEAR>(s, L"linearUnit", atts, &SET::setLinearUnit);
    readUnit<EnumAngularType>(s, L"angularUnit", atts, &SET::setAngularUnit);
    readUnit<EnumAngularType>(s, L"directionUnit", atts, &SET::setDirectionUnit);
}

// One linear unit; the unit number has meaning only within the enumeration of its own table.
struct LinearRow {
    std::int32_t unit;
    double scale;  // metres per unit
    const wchar_t* text;
    UINT longDesc;  // string resource number
};

// Foot-based factors are computed as the library always has, so that a
// scale compared with a stored one matches to the last bit.
const LinearRow kImperialLinear[] = {
    {EnumImpLinear::foot, 0.3048, L"ft", 23595},
    {EnumImpLinear::USSurveyFoot, 1200.0 / 3937.0, L"usft", 23596},
    {EnumImpLinear::inch, 0.3048 / 12.0, L"\"", 15846},
    {EnumImpLinear::mile, 1609.344, L"mi", 15847},
};

// Has four rows like the imperial table, which the lookup loop relies on.
const LinearRow kMetricLinear[] = {
    {EnumMetLinear::millimeter, 0.001, L"mm", 15843},
    {EnumMetLinear::centimeter, 0.01, L"cm", 15844},
    {EnumMetLinear::meter, 1.0, L"m", 23593},
    {EnumMetLinear::kilometer, 1000.0, L"km", 15845},
};

}  // namespace

// ---- Imperial

Imperial::Imperial() : UnitSet(kLandXMLElemImperial) {}

Imperial::~Imperial() = default;

void Imperial::toXml(FStream& out) {
    writeSet<Imperial, EnumImpArea, EnumImpLinear, EnumImpVolume, EnumImpTemperature, EnumImpPressure,
             EnumImpDiameter, EnumImpWidth, EnumImpHeight>(out, *this, L"Imperial");
}

void Imperial::OnStartElement(const XML_Char** atts) { readSet<Imperial, EnumImpArea, EnumImpLinear>(*this, atts); }

// ---- Metric

Metric::Metric() : UnitSet(kLandXMLElemMetric) {}

Metric::~Metric() = default;

void Metric::toXml(FStream& out) {
    writeSet<Metric, EnumMetArea, EnumMetLinear, EnumMetVolume, EnumMetTemperature, EnumMetPressure,
             EnumMetDiameter, EnumMetWidth, EnumMetHeight>(out, *this, L"Metric");
}

void Metric::OnStartElement(const XML_Char** atts) { readSet<Metric, EnumMetArea, EnumMetLinear>(*this, atts); }

// ---- Units

Units::Units() : Object(nullptr) { setType(kLandXMLElemUnits); }

Units::~Units() { delete m_selected; }

// The comparison comes before the delete; without it, selecting the same set again would leave a
// pointer to a deleted object.
void Units::setSelectedUnits(Object* units) {
    if (units == m_selected) return;
    delete m_selected;
    m_selected = units;
}

void Units::toXml(FStream& out) {
    xmlattr::startTag(out, L"Units");
    out.write(L">");
    // With nothing selected the element is still written, as an empty pair of tags.
    if (m_selected) m_selected->toXml(out);
    xmlattr::endTag(out, L"Units");
}

// The outputs get their defaults first, so each early return leaves a scale of 1.0 and empty
// texts. For an imperial set in inches the scale becomes 0.3048 / 12 = 0.0254.
void Units::getLinearValues(double* scale, CString* text, CString* longDesc) {
    if (scale) *scale = 1.0;
    if (text) text->Empty();
    if (longDesc) longDesc->Empty();
    if (!m_selected) return;

    const LinearRow* rows = nullptr;
    std::int32_t unit = 0;
    // The type code picks the table; the cast guards against an element
    // that carries the code without being a unit set.
    if (m_selected->getType() == kLandXMLElemImperial) {
        const auto* set = dynamic_cast<const Imperial*>(m_selected);
        if (!set || !set->hasValue_LinearUnit()) return;
        rows = kImperialLinear;
        unit = set->getLinearUnit();
    } else if (m_selected->getType() == kLandXMLElemMetric) {
        const auto* set = dynamic_cast<const Metric*>(m_selected);
        if (!set || !set->hasValue_LinearUnit()) return;
        rows = kMetricLinear;
        unit = set->getLinearUnit();
    } else {
        return;
    }
    // The bound is the row count of both tables and has to change with them; a unit without a row
    // leaves the defaults.
    for (int i = 0; i < 4; ++i) {
        if (rows[i].unit != unit) continue;
        if (scale) *scale = rows[i].scale;
        if (text) *text = rows[i].text;
        // The string is loaded only for a caller that wants it, so asking for the scale alone
        // costs no resource lookup.
        if (longDesc) *longDesc = CLoadStr(rows[i].longDesc);
        return;
    }
}

double Units::getLinearScale() {
    double scale = 1.0;
    getLinearValues(&scale, nullptr, nullptr);
    return scale;
}

CString Units::getLinearText() {
    CString text;
    getLinearValues(nullptr, &text, nullptr);
    return text;
}

CString Units::getLinearLongDesc() {
    CString desc;
    getLinearValues(nullptr, nullptr, &desc);
    return desc;
}

// The job's units: the LandXML "Units" element with its one selected unit set,
// an Imperial or a Metric element, and the linear unit queries the program
// asks of it (metres per unit, short text, long description).
#pragma once

#include <cstdint>

#include <expat.h>

#include "core/CString.h"
#include "model/EnumTypes.h"
#include "model/Object.h"

class FStream;

inline constexpr LandXMLElemType kLandXMLElemUnits = 51;
inline constexpr LandXMLElemType kLandXMLElemImperial = 52;
inline constexpr LandXMLElemType kLandXMLElemMetric = 53;

// The twelve unit attributes shared by Imperial and Metric, each a value of
// its set's enumeration with a has-value flag of its own. The set classes
// give the attributes their typed accessors.
class UnitSet : public Object {
public:
    enum Attr {
        kArea,
        kLinear,
        kVolume,
        kTemperature,
        kPressure,
        kDiameter,
        kWidth,
        kHeight,
        kVelocity,
        kFlow,
        kAngular,
        kDirection,
        kAttrCount
    };

    UnitSet(const UnitSet&) = default;
    UnitSet& operator=(const UnitSet&) = default;
    ~UnitSet() override;

protected:
    // Cached only (load flags 4); no parent.
    explicit UnitSet(LandXMLElemType type);

    std::int32_t value(Attr a) const { return m_values[a]; }
    bool has(Attr a) const { return m_has[a]; }
    // Stores the value and raises the flag; a value outside 0 .. count - 1
    // (count: the attribute's number of words; 0 means it has none and any
    // value is kept) is refused and changes nothing.
    void store(Attr a, std::int32_t v, std::int32_t count);
    void reset(Attr a) { m_has[a] = false; }

private:
    std::int32_t m_values[kAttrCount] = {};
    bool m_has[kAttrCount] = {};
};

#define KV_UNIT_ATTR(NAME, ATTR, ENUM, COUNT)                            \
    virtual ENUM::Values get##NAME() const {                            \
        return static_cast<ENUM::Values>(value(ATTR));                  \
    }                                                                   \
    virtual void set##NAME(ENUM::Values v) { store(ATTR, v, COUNT); }   \
    virtual bool hasValue_##NAME() const { return has(ATTR); }          \
    virtual void resetValue_##NAME() { reset(ATTR); }

// The LandXML "Imperial" unit set (element type 52).
class Imperial : public UnitSet {
public:
    Imperial();
    Imperial(const Imperial&) = default;
    Imperial& operator=(const Imperial&) = default;
    ~Imperial() override;

    // <Imperial .../>: every unit but velocity and flow that has a value,
    // always written as an empty element.
    void toXml(FStream& out) override;

    KV_UNIT_ATTR(AreaUnit, kArea, EnumImpArea, EnumImpArea::m_kNumValues)
    KV_UNIT_ATTR(LinearUnit, kLinear, EnumImpLinear, EnumImpLinear::m_kNumValues)
    KV_UNIT_ATTR(VolumeUnit, kVolume, EnumImpVolume, EnumImpVolume::m_kNumValues)
    KV_UNIT_ATTR(TemperatureUnit, kTemperature, EnumImpTemperature, EnumImpTemperature::m_kNumValues)
    KV_UNIT_ATTR(PressureUnit, kPressure, EnumImpPressure, EnumImpPressure::m_kNumValues)
    KV_UNIT_ATTR(DiameterUnit, kDiameter, EnumImpDiameter, EnumImpDiameter::m_kNumValues)
    KV_UNIT_ATTR(WidthUnit, kWidth, EnumImpWidth, EnumImpWidth::m_kNumValues)
    KV_UNIT_ATTR(HeightUnit, kHeight, EnumImpHeight, EnumImpHeight::m_kNumValues)
    KV_UNIT_ATTR(VelocityUnit, kVelocity, EnumImpVelocity, 0)
    KV_UNIT_ATTR(FlowUnit, kFlow, EnumImpFlow, 0)
    KV_UNIT_ATTR(AngularUnit, kAngular, EnumAngularType, EnumAngularType::m_kNumValues)
    KV_UNIT_ATTR(DirectionUnit, kDirection, EnumAngularType, EnumAngularType::m_kNumValues)

    // Reads areaUnit, linearUnit, angularUnit and directionUnit from the start
    // tag; a word not in its table is ignored, other attributes too.
    void OnStartElement(const XML_Char** atts);
};

// The LandXML "Metric" unit set (element type 53).
class Metric : public UnitSet {
public:
    Metric();
    Metric(const Metric&) = default;
    Metric& operator=(const Metric&) = default;
    ~Metric() override;

    void toXml(FStream& out) override;

    KV_UNIT_ATTR(AreaUnit, kArea, EnumMetArea, EnumMetArea::m_kNumValues)
    KV_UNIT_ATTR(LinearUnit, kLinear, EnumMetLinear, EnumMetLinear::m_kNumValues)
    KV_UNIT_ATTR(VolumeUnit, kVolume, EnumMetVolume, EnumMetVolume::m_kNumValues)
    KV_UNIT_ATTR(TemperatureUnit, kTemperature, EnumMetTemperature, EnumMetTemperature::m_kNumValues)
    KV_UNIT_ATTR(PressureUnit, kPressure, EnumMetPressure, EnumMetPressure::m_kNumValues)
    KV_UNIT_ATTR(DiameterUnit, kDiameter, EnumMetDiameter, EnumMetDiameter::m_kNumValues)
    KV_UNIT_ATTR(WidthUnit, kWidth, EnumMetWidth, EnumMetWidth::m_kNumValues)
    KV_UNIT_ATTR(HeightUnit, kHeight, EnumMetHeight, EnumMetHeight::m_kNumValues)
    KV_UNIT_ATTR(VelocityUnit, kVelocity, EnumMetVelocity, 0)
    KV_UNIT_ATTR(FlowUnit, kFlow, EnumMetFlow, 0)
    KV_UNIT_ATTR(AngularUnit, kAngular, EnumAngularType, EnumAngularType::m_kNumValues)
    KV_UNIT_ATTR(DirectionUnit, kDirection, EnumAngularType, EnumAngularType::m_kNumValues)

    void OnStartElement(const XML_Char** atts);
};

#undef KV_UNIT_ATTR

// The LandXML "Units" element (element type 51).
class Units : public Object {
public:
    Units();
    // The selected set is owned: a copy would delete it twice.
    Units(const Units&) = delete;
    Units& operator=(const Units&) = delete;
    // Deletes the selected set.
    ~Units() override;

    // <Units>, the selected set, </Units>.
    void toXml(FStream& out) override;

    // The selected Imperial or Metric set, or null.
    virtual Object* getSelectedUnits() const { return m_selected; }
    // Takes ownership of units (may be null) and deletes the set selected
    // before, unless it is the same set.
    virtual void setSelectedUnits(Object* units);
    // Metres in one linear unit of the selected set; 1.0 when the set (or its
    // linear unit) is missing or not a known unit.
    virtual double getLinearScale();
    // Short text of the linear unit ("ft", "usft", "m" ...); empty when none.
    virtual CString getLinearText();
    // Long description of the linear unit from the string tables; empty when
    // none.
    virtual CString getLinearLongDesc();

protected:
    // Fills whichever outputs are given (scale in metres per unit).
    void getLinearValues(double* scale, CString* text, CString* longDesc);

private:
    Object* m_selected = nullptr;
};

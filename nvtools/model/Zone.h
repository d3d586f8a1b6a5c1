// A zone of a road template (lane, shoulder, curb, slope, ditch ...) over a
// station range, and the records that refine it over parts of that range:
// width changes, slope changes, cut and fill slopes, materials, and the
// hinge records of a zone side.
#pragma once

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"
#include "model/StaInternal.h"

// Stations are internal stations (StaInternal.h), as the file gives them; in
// job units, as are widths; vertical values as the zone's
// vertical type says (cross slope in percent, or vertical distance in job
// units).
class Zone : public Object {
public:
    // Cached, not shown in 3D; no element type of its own; colour index -1.
    explicit Zone(Object* parent);
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;
    // Deletes the records of its five lists.
    ~Zone() override;

    void toXml(FStream& out) override;

    ZoneWidthCollection& zonewidth() { return m_widths; }
    const ZoneWidthCollection& zonewidth() const { return m_widths; }
    ZoneSlopeCollection& zoneslope() { return m_slopes; }
    const ZoneSlopeCollection& zoneslope() const { return m_slopes; }
    ZoneCutFillCollection& zonecutfill() { return m_cutFills; }
    const ZoneCutFillCollection& zonecutfill() const { return m_cutFills; }
    ZoneMaterialCollection& zonematerial() { return m_materials; }
    const ZoneMaterialCollection& zonematerial() const { return m_materials; }
    ZoneCrossSectStructureCollection& zonecrosssectstructure() { return m_structures; }
    const ZoneCrossSectStructureCollection& zonecrosssectstructure() const { return m_structures; }

    KV_ATTR_TEXT(Name, m_name)
    KV_ATTR_TEXT(Desc, m_desc)
    KV_ATTR_CODE(State, m_state)            // EnumStateType
    KV_ATTR_POSITIVE(Priority, m_priority)  // 1 lies next to the alignment
    KV_ATTR_CODE(Category, m_category)      // EnumZoneCategoryType
    KV_ATTR_REAL(StaStart, m_staStart)
    KV_ATTR_REAL(StaEnd, m_staEnd)
    KV_ATTR_REAL(StartWidth, m_startWidth)
    KV_ATTR_REAL(StartVertValue, m_startVertValue)
    KV_ATTR_CODE(StartVertType, m_startVertType)  // EnumZoneVertType
    KV_ATTR_REAL(EndWidth, m_endWidth)
    KV_ATTR_REAL(EndVertValue, m_endVertValue)
    KV_ATTR_CODE(EndVertType, m_endVertType)      // EnumZoneVertType

    // Display colour index, not part of the job file; -1 none.
    int GetClrIndex() const { return m_clrIndex; }
    void SetClrIndex(int index) { m_clrIndex = index; }

    // Takes each attribute that other has. For its width, slope and
    // cut-and-fill lists in turn: when other's list has records, this
    // zone's list is replaced by copies of them (without parent); an empty
    // list of other's leaves this zone's as it is. Materials, structures and
    // the colour index are not copied.
    void Copy(const Zone* other);

    // Reads the zone's attributes at the start of its element, then creates
    // its 3D segment (named after the zone) when it is to be shown and has
    // none.
    virtual void OnStartElement(const XML_Char** atts);

    // ---- Values at a station (job units). A record holds a station from
    // its staStart to its staEnd inclusive; records are visited in list
    // order. A value missing at one end of a range counts as the value at
    // the other end.

    // The zone's width: 0 outside [staStart - 0.0001, staEnd + 0.0001];
    // otherwise interpolated along the zone, the last width record holding
    // the station overriding.
    double getWidthAtSta(StaInternal station) const;
    // 1 with the cut and fill slopes of the first cut-and-fill record that
    // holds the station (within the zone's range widened by 0.0001); 0 and
    // the outputs untouched otherwise.
    int getCutFillAtSta(StaInternal station, double& cutSlope, double& fillSlope) const;
    // The cross slope in percent: 0 outside [staStart, staEnd]. The first
    // slope record holding the station decides (a record without types is
    // completed as slope/slope, or to its end type, and keeps that); else
    // the zone's own vertical values. A vertical distance over a zero width
    // gives slope 0.
    double getSlopeAtSta(StaInternal station) const;
    // The vertical value interpolated along the zone, in the kind of the
    // zone's start type (written to type); the last slope record holding
    // the station overrides, its values converted to that kind. 0 outside
    // [staStart, staEnd], type then untouched.
    double getVertValueAtSta(StaInternal station, int& type) const;
    // The vertical change over the zone's width at the station.
    double getVertDistanceAtSta(StaInternal station) const;

private:
    CString m_name;
    CString m_desc;
    int m_state = 0;
    int m_priority = 0;
    int m_category = 0;
    double m_staStart = kAttrUnset;
    double m_staEnd = kAttrUnset;
    double m_startWidth = kAttrUnset;
    double m_startVertValue = kAttrUnset;
    int m_startVertType = 0;
    double m_endWidth = kAttrUnset;
    double m_endVertValue = kAttrUnset;
    int m_endVertType = 0;
    int m_clrIndex = -1;
    ZoneWidthCollection m_widths;
    ZoneSlopeCollection m_slopes;
    ZoneCutFillCollection m_cutFills;
    ZoneMaterialCollection m_materials;
    ZoneCrossSectStructureCollection m_structures;
};

// A width change over part of a zone's range.
class ZoneWidth : public Object {
public:
    // parent may be null (copies have none). Cached, not shown in 3D.
    explicit ZoneWidth(Object* parent);
    ~ZoneWidth() override;
    void toXml(FStream& out) override;
    // Reads the record's attributes at the start of its element.
    virtual void OnStartElement(const XML_Char** atts);

    KV_ATTR_REAL(StaStart, m_staStart)
    KV_ATTR_REAL(StaEnd, m_staEnd)
    KV_ATTR_REAL(StartWidth, m_startWidth)
    KV_ATTR_REAL(EndWidth, m_endWidth)

    // Takes each attribute that other has.
    void Copy(const ZoneWidth* other);

private:
    double m_staStart = kAttrUnset;
    double m_staEnd = kAttrUnset;
    double m_startWidth = kAttrUnset;
    double m_endWidth = kAttrUnset;
};

// Cut and fill slopes over part of a zone's range.
class ZoneCutFill : public Object {
public:
    explicit ZoneCutFill(Object* parent);
    ~ZoneCutFill() override;
    void toXml(FStream& out) override;
    // Reads the record's attributes at the start of its element.
    virtual void OnStartElement(const XML_Char** atts);

    KV_ATTR_REAL(StaStart, m_staStart)
    KV_ATTR_REAL(StaEnd, m_staEnd)
    KV_ATTR_REAL(CutSlope, m_cutSlope)
    KV_ATTR_REAL(FillSlope, m_fillSlope)

    void Copy(const ZoneCutFill* other);

private:
    double m_staStart = kAttrUnset;
    double m_staEnd = kAttrUnset;
    double m_cutSlope = kAttrUnset;
    double m_fillSlope = kAttrUnset;
};

// A slope change over part of a zone's range.
class ZoneSlope : public Object {
public:
    explicit ZoneSlope(Object* parent);
    ~ZoneSlope() override;
    void toXml(FStream& out) override;
    // Reads the record's attributes at the start of its element.
    virtual void OnStartElement(const XML_Char** atts);

    KV_ATTR_REAL(StaStart, m_staStart)
    KV_ATTR_REAL(StaEnd, m_staEnd)
    KV_ATTR_REAL(StartVertValue, m_startVertValue)
    KV_ATTR_CODE(StartVertType, m_startVertType)  // EnumZoneVertType
    KV_ATTR_REAL(EndVertValue, m_endVertValue)
    KV_ATTR_CODE(EndVertType, m_endVertType)      // EnumZoneVertType
    KV_ATTR_REAL(ParabolicStartStation, m_parabolicStartStation)
    KV_ATTR_REAL(ParabolicEndStation, m_parabolicEndStation)

    void Copy(const ZoneSlope* other);

    // A record given without types is taken as slope to slope, or as its end
    // type throughout; the record keeps the completion.
    void CompleteTypes();

private:
    double m_staStart = kAttrUnset;
    double m_staEnd = kAttrUnset;
    double m_startVertValue = kAttrUnset;
    int m_startVertType = 0;
    double m_endVertValue = kAttrUnset;
    int m_endVertType = 0;
    double m_parabolicStartStation = kAttrUnset;
    double m_parabolicEndStation = kAttrUnset;
};

// A hinge record of a zone side.
class ZoneHinge : public Object {
public:
    explicit ZoneHinge(Object* parent);
    ~ZoneHinge() override;
    void toXml(FStream& out) override;
    // Reads the record's attributes at the start of its element.
    virtual void OnStartElement(const XML_Char** atts);

    KV_ATTR_REAL(StaStart, m_staStart)
    KV_ATTR_REAL(StaEnd, m_staEnd)
    KV_ATTR_CODE(HingeType, m_hingeType)                // EnumZoneHingeType
    KV_ATTR_INDEX(ZonePriorityRef, m_zonePriorityRef)  // priority of the zone hinged on

private:
    double m_staStart = kAttrUnset;
    double m_staEnd = kAttrUnset;
    int m_hingeType = 0;
    int m_zonePriorityRef = 0;
};

// A material over part of a zone's range.
class ZoneMaterial : public Object {
public:
    explicit ZoneMaterial(Object* parent = nullptr);
    ~ZoneMaterial() override;
    void toXml(FStream& out) override;

    KV_ATTR_REAL(StaStart, m_staStart)
    KV_ATTR_REAL(StaEnd, m_staEnd)
    KV_ATTR_CODE(Material, m_material)  // EnumZoneMaterialType (no words)

private:
    double m_staStart = kAttrUnset;
    double m_staEnd = kAttrUnset;
    int m_material = 0;
};

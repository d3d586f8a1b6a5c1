// One side of a road template: its zones, ordered outwards from the
// alignment by priority, and its hinge records.
#pragma once

#include <memory>

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"
#include "model/StaInternal.h"

class Zone;

class Zones : public Object {
public:
    // Cached and shown in 3D; the zone and hinge lists are created empty with
    // this side as their parent.
    explicit Zones(Object* parent);
    Zones(const Zones&) = delete;
    Zones& operator=(const Zones&) = delete;
    // Deletes the zone list, the hinge list and the feature list (and with
    // them their members).
    ~Zones() override;

    // "<Zones" with side, desc, name and state, the zones, the hinges, end
    // tag.
    void toXml(FStream& out) override;

    // Hooks the program's subclass fills: clear and draw a section of the
    // template (an internal station; offsets in job units); nothing here.
    virtual void Clear();
    virtual void DrawSection(StaInternal station, double offset, double elevation, int flag);

    ZoneCollection& zone() { return *m_zones; }
    const ZoneCollection& zone() const { return *m_zones; }
    ZoneHingeCollection& zonehinge() { return *m_hinges; }
    const ZoneHingeCollection& zonehinge() const { return *m_hinges; }
    FeatureCollection& Feature() { return *m_features; }
    const FeatureCollection& Feature() const { return *m_features; }

    KV_ATTR_CODE(Side, m_side)  // EnumSideofRoadType
    KV_ATTR_TEXT(Name, m_name)
    KV_ATTR_TEXT(Desc, m_desc)
    KV_ATTR_CODE(State, m_state)  // EnumStateType

    // Takes each attribute that other has and appends a copy of each of
    // other's zones (children of this side); when other has no zone, this
    // side's zones are deleted. Hinges are not copied.
    void Copy(const Zones* other);

    // Reads name, desc, state and side, then creates the 3D segment (named
    // after the side) when it is to be shown and has none.
    virtual void OnStartElement(const XML_Char** atts);

    // Only zones with a priority (above 0) are ordered; among equal
    // priorities the first in the list is taken.
    // The zone with the smallest priority above priority (and below
    // 99999999), or null.
    Zone* getZoneByPriority(int priority) const;
    // The zone with the largest priority below priority, or null.
    Zone* getZoneByReversePriority(int priority) const;
    // Horizontal offset (job units) of zone's outer edge: the widths of the
    // zones from the alignment out to and including zone, at station when
    // atStation is 1, else their start widths. A zone without a priority
    // gets its own width only.
    double getZoneOffset(const Zone* zone, StaInternal station, int atStation) const;
    // Vertical offset (job units) at zone's outer edge relative to the
    // alignment, adding each zone's slope times width from the alignment
    // outwards; offsetBefore receives the offset at each zone's inner edge
    // as it is added, so it ends with zone's. With atStation 0 the start
    // values are used, and a zone without a start type takes the slope of
    // the zone before it.
    double getZoneVertOffset(const Zone* zone, StaInternal station, double& offsetBefore, int atStation) const;

private:
    int m_side = 0;
    CString m_name;
    CString m_desc;
    int m_state = 0;
    std::unique_ptr<ZoneCollection> m_zones;
    std::unique_ptr<ZoneHingeCollection> m_hinges;
    std::unique_ptr<FeatureCollection> m_features;
};

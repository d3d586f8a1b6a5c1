// One side of a road template: its zones, ordered outwards from the
// alignment by priority, and its hinge records.
#pragma once

#include <memory>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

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
    // template (station, offsets in job units); nothing here.
    virtual void Clear();
    virtual void DrawSection(double station, double offset, double elevation, int flag);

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
    // other's zones (children of this side). Hinges are not copied.
    void Copy(const Zones* other);

private:
    int m_side = 0;
    CString m_name;
    CString m_desc;
    int m_state = 0;
    std::unique_ptr<ZoneCollection> m_zones;
    std::unique_ptr<ZoneHingeCollection> m_hinges;
    std::unique_ptr<FeatureCollection> m_features;
};

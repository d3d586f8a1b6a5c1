// The job's LandXML roadways: a roadway over a station range, and the named
// group of roadways the job document keeps.
#pragma once

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

class Roadway : public Object {
public:
    // Cached and shown in 3D.
    explicit Roadway(Object* parent);
    ~Roadway() override;
    // "<Roadway></Roadway>": the element carries no attributes in the file.
    void toXml(FStream& out) override;
    // Reads no attribute (the reader names the roadway); creates the 3D
    // segment named after it when it is to be shown and has none.
    virtual void OnStartElement(const XML_Char** atts);
    virtual void OnEndElement();

    KV_ATTR_TEXT(Name, m_name)
    KV_ATTR_REAL(StaStart, m_staStart)  // station, job units
    KV_ATTR_REAL(StaEnd, m_staEnd)      // station, job units
    KV_ATTR_TEXT(Desc, m_desc)
    KV_ATTR_CODE(RoadTerrain, m_roadTerrain)  // EnumRoadTerrainType
    KV_ATTR_CODE(State, m_state)              // EnumStateType

private:
    CString m_name;
    double m_staStart = kAttrUnset;
    double m_staEnd = kAttrUnset;
    CString m_desc;
    int m_roadTerrain = 0;
    int m_state = 0;
};

class Roadways : public Object {
public:
    // Cached and shown in 3D; the roadway collection starts empty.
    explicit Roadways(Object* parent);
    Roadways(const Roadways&) = delete;
    Roadways& operator=(const Roadways&) = delete;
    // Deletes its roadways.
    ~Roadways() override;
    // "<Roadways></Roadways>": no attributes and no children.
    void toXml(FStream& out) override;

    // As Roadway::OnStartElement.
    virtual void OnStartElement(const XML_Char** atts);
    virtual void OnEndElement();

    // The roadways, keyed by name.
    RoadwayCollection& Roadway() { return m_roadways; }
    const RoadwayCollection& Roadway() const { return m_roadways; }

    KV_ATTR_TEXT(Name, m_name)
    KV_ATTR_TEXT(Desc, m_desc)
    KV_ATTR_CODE(State, m_state)  // EnumStateType

private:
    RoadwayCollection m_roadways;
    CString m_name;
    CString m_desc;
    int m_state = 0;
};

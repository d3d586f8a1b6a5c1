// A geometry element defined by an ordered list of point names (the program
// looks the points up among the job's points), with the attributes LandXML
// gives a chain.
#pragma once

#include <expat.h>

#include "core/CString.h"
#include "core/collections.h"
#include "model/AttributeKinds.h"
#include "model/CoordGeomType.h"

class Chain : public CoordGeomType {
public:
    // Element type 12; no names, no attribute values, start station 0.
    explicit Chain(Object* parent);
    // Holds its name list by value and owns its points: not copyable (use
    // Copy).
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    ~Chain() override;

    // "<Chain" with the attributes that have a value, ">", the point names
    // each followed by a blank, end tag. The points and the start station
    // are not written.
    void toXml(FStream& out) override;
    // The element text: every point name in order, each followed by a blank.
    void toStream(FStream& out) const;

    // The point names in chain order; the job reader appends to it.
    CStringList& getList() { return m_names; }
    const CStringList& getList() const { return m_names; }

    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Code, CString, m_code)
    KV_ATTR_FLAGGED(State, int, m_state)                  // EnumStateType
    KV_ATTR_FLAGGED(PointGeometry, int, m_pointGeometry)  // EnumPointGeometryType
    KV_ATTR_FLAGGED(DTMAttribute, int, m_DTMAttribute)    // EnumDTMAttributeType
    KV_ATTR_FLAGGED(TimeStamp, CString, m_timeStamp)
    KV_ATTR_FLAGGED(Role, int, m_role)  // EnumSurveyRoleType
    // Station of the chain's start (job units); not written.
    virtual double getStaStart() const { return m_staStart; }
    virtual void setStaStart(double station) { m_staStart = station; }

    // Takes other's parent and its point names (replacing all of this
    // chain's), and its name, code, DTMAttribute, pointGeometry and role
    // where other has them. Desc, state, time stamp, start station and the
    // points stay as they were.
    void Copy(const Chain* other);

    // The job reader's start of the element: name, desc, code, timeStamp,
    // pointGeometry, DTMAttribute, role, state (an enumeration word that is
    // not in its table is ignored).
    void OnStartElement(const XML_Char** atts);

private:
    CStringList m_names;
    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<CString> m_code;
    Flagged<CString> m_timeStamp;
    Flagged<int> m_state;
    Flagged<int> m_pointGeometry;
    Flagged<int> m_role;
    Flagged<int> m_DTMAttribute;
    double m_staStart = 0.0;
};

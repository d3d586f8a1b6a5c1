// The LandXML IrregularLine element: a start and an end point, a point list and
// the attributes of a line. The points and the list belong to whoever sets
// them.
#pragma once

#include "core/CString.h"
#include "model/AttributeKinds.h"
#include "model/Object.h"

class End;
class PntList;
class Start;

// Lengths and stations in job units; dir an azimuth in degrees.
class IrregularLine : public Object {
public:
    // No parent, no points, no list, no attribute values.
    IrregularLine();
    // Copies every field, the three links included (none is owned).
    IrregularLine(const IrregularLine&) = default;
    IrregularLine& operator=(const IrregularLine&) = default;
    ~IrregularLine() override;

    // Not owned.
    virtual Start* getStart() const { return m_start; }
    virtual void setStart(Start* start) { m_start = start; }
    virtual End* getEnd() const { return m_end; }
    virtual void setEnd(End* end) { m_end = end; }

    KV_ATTR_TEXT(Desc, m_desc)
    // Not owned.
    virtual PntList* getPntList() const { return m_pntList; }
    virtual void setPntList(PntList* list) { m_pntList = list; }
    KV_ATTR_REAL(Dir, m_dir)
    KV_ATTR_REAL(Length, m_length)
    KV_ATTR_TEXT(Name, m_name)
    KV_ATTR_REAL(StaStart, m_staStart)
    KV_ATTR_CODE(State, m_state)  // EnumStateType
    KV_ATTR_TEXT(OID, m_OID)

    // End of the element (its text is not used): marks it cached and loaded
    // in 3D as its flags ask; visibility is left as it is.
    void OnEndElement(const wchar_t* text);

private:
    Start* m_start = nullptr;
    End* m_end = nullptr;
    PntList* m_pntList = nullptr;
    CString m_name;
    CString m_desc;
    CString m_OID;
    int m_state = 0;
    double m_length = kAttrUnset;
    double m_dir = kAttrUnset;
    double m_staStart = kAttrUnset;
};

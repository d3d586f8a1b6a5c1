// The coordinate geometry of an alignment, parcel or plan feature: the ordered
// list of its lines, curves, spirals and chains, which it owns.
#pragma once

#include <expat.h>

#include "core/CString.h"
#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

class CoordGeom : public Object {
public:
    // Element type 21; shown in 3D and cached, made visible when the
    // element ends.
    explicit CoordGeom(Object* parent);
    // The geometry list owns its elements: a copy would delete them twice.
    CoordGeom(const CoordGeom&) = delete;
    CoordGeom& operator=(const CoordGeom&) = delete;
    // Deletes every element of the geometry list.
    ~CoordGeom() override;

    // "<CoordGeom" with desc, name and state when set, then the elements in
    // list order, then the end tag.
    void toXml(FStream& out) override;
    // The parent's heads-up text; nothing without a parent.
    void getHUDInfo(CString& info) override;

    // The program's subclass offers a context menu; the model has none.
    virtual void DoContextMenu() {}

    virtual const ObjectCollection& GeomList() const { return m_geomList; }
    virtual ObjectCollection& GeomList() { return m_geomList; }

    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

    // The sum of the elements' lengths (job units), as each reports it: an
    // element without a length adds its unset value.
    double getLength() const;

    // The job reader's start of the element: reads no attribute; creates
    // the 3D segment when the element is to be shown and has none.
    void OnStartElement(const XML_Char** atts);
    // End of the element: marks it cached and shown as its flags ask.
    void OnEndElement();

private:
    Flagged<CString> m_desc;
    Flagged<CString> m_name;
    Flagged<int> m_state;
    ObjectCollection m_geomList;
};

// The label of a geometry element by its element type: "chain", "spiral",
// "curve", "line"; empty for any other type.
CString getLabel(LandXMLElemType type);
// The label of element's type; empty for no element.
CString getLabel(const Object* element);

// The profile of a surface along an alignment: lists of station and
// elevation pairs.
#pragma once

#include <memory>

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

class ProfSurf : public Object {
public:
    // Element type 39.
    explicit ProfSurf(Object* parent);
    ProfSurf(const ProfSurf&) = delete;
    ProfSurf& operator=(const ProfSurf&) = delete;
    // Deletes its point lists and its features.
    ~ProfSurf() override;

    // "<ProfSurf" with name, desc and state, the point lists, the features,
    // end tag.
    void toXml(FStream& out) override;

    // Creates the 3D segment (named after the name held so far) when the
    // element is to be shown and has none, then reads name, desc and state.
    virtual void OnStartElement(const XML_Char** atts);
    // Marks the data cached and the 3D segment built, as the flags ask.
    virtual void OnEndElement();

    PntList2DCollection& getPntList2D() { return *m_lists; }
    const PntList2DCollection& getPntList2D() const { return *m_lists; }
    FeatureCollection& Feature() { return *m_features; }
    const FeatureCollection& Feature() const { return *m_features; }

    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

private:
    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<int> m_state;
    std::unique_ptr<PntList2DCollection> m_lists;
    std::unique_ptr<FeatureCollection> m_features;
};

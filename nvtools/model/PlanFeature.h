// The job's plan features (planimetric features) and their named groups; the
// program's subclasses hold the lists, draw and write them.
#pragma once

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/Object.h"

class PlanFeature : public Object {
public:
    // Cached and shown in 3D; no element type of its own.
    explicit PlanFeature(Object* parent);
    ~PlanFeature() override;

    // Reads no attribute; creates the 3D segment named after the element
    // (its name so far) when it is to be shown and has none.
    virtual void OnStartElement(const XML_Char** atts);
    virtual void OnEndElement();

    KV_ATTR_TEXT(Desc, m_desc)
    KV_ATTR_TEXT(Name, m_name)
    KV_ATTR_CODE(State, m_state)  // EnumStateType

private:
    CString m_name;
    CString m_desc;
    int m_state = 0;
};

class PlanFeatures : public Object {
public:
    explicit PlanFeatures(Object* parent);
    ~PlanFeatures() override;

    // Reads no attribute; creates the 3D segment named after the element
    // (its name so far) when it is to be shown and has none.
    virtual void OnStartElement(const XML_Char** atts);
    virtual void OnEndElement();

    KV_ATTR_TEXT(Name, m_name)
    KV_ATTR_TEXT(Desc, m_desc)
    KV_ATTR_CODE(State, m_state)  // EnumStateType

private:
    CString m_name;
    CString m_desc;
    int m_state = 0;
};

// The job's plan features (planimetric features) and their named groups; the
// program's subclasses hold the lists, draw and write them.
#pragma once

#include "model/AttributeKinds.h"
#include "model/Object.h"

class PlanFeature : public Object {
public:
    // Cached and shown in 3D; no element type of its own.
    explicit PlanFeature(Object* parent);
    ~PlanFeature() override;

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

    KV_ATTR_TEXT(Name, m_name)
    KV_ATTR_TEXT(Desc, m_desc)
    KV_ATTR_CODE(State, m_state)  // EnumStateType

private:
    CString m_name;
    CString m_desc;
    int m_state = 0;
};

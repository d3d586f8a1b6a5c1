// The cross-section set of an alignment with the settings of its volume
// computation (method, curve correction, swell and shrink factors).
#pragma once

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

// The program keeps the sections themselves in its own subclass; this holds
// the set's attributes only. The factors are plain ratios (1.0: no change).
class CrossSects : public Object {
public:
    // Element type 44; the element base's default flags.
    explicit CrossSects(Object* parent);
    // Owns its feature list, so it is never copied.
    CrossSects(const CrossSects&) = delete;
    CrossSects& operator=(const CrossSects&) = delete;
    // Deletes its features.
    ~CrossSects() override;

    virtual const FeatureCollection& Feature() const { return m_features; }
    virtual FeatureCollection& Feature() { return m_features; }

    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(State, int, m_state)            // EnumStateType
    KV_ATTR_FLAGGED(CalcMethod, int, m_calcMethod)  // EnumXsVolCalcMethodType
    KV_ATTR_FLAGGED(CurveCorrection, bool, m_curveCorrection)
    KV_ATTR_FLAGGED(SwellFactor, double, m_swellFactor)
    KV_ATTR_FLAGGED(ShrinkFactor, double, m_shrinkFactor)

    // Reads name, desc and state (names without regard to case; a state word
    // that is not known is skipped). The volume settings are the caller's:
    // they are not read here. When the set is to be put into the 3D view and
    // has no segment yet, creates one named after the set.
    void OnStartElement(const XML_Char** atts);
    // Marks the data loaded when it was to be cached, and the segment made and
    // shown when it was to be put into the 3D view.
    void OnEndElement();

private:
    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<bool> m_curveCorrection;
    Flagged<double> m_swellFactor;
    Flagged<double> m_shrinkFactor;
    Flagged<int> m_state;
    Flagged<int> m_calcMethod;
    FeatureCollection m_features;
};

// The LandXML "Project" element of a job: its name, description, state and
// folder, and its feature elements.
#pragma once

#include "core/CString.h"
#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

class Project : public Object {
public:
    // No parent, no element type of its own, an empty feature list.
    Project();
    // Deep: the copy gets copies of the source's features, with itself as
    // their parent. Assignment replaces (and deletes) the target's features.
    Project(const Project& other);
    Project& operator=(const Project& other);
    // Deletes the feature list and its features.
    ~Project() override;

    // <Project name desc state>features</Project>; the folder is never
    // written.
    void toXml(FStream& out) override;

    virtual const FeatureCollection& Feature() const { return *m_features; }
    virtual FeatureCollection& Feature() { return *m_features; }

    // Setting raises the flag (an empty text too); resetting lowers it and
    // keeps the value.
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    // EnumStateType value.
    KV_ATTR_FLAGGED(State, int, m_state)
    // The job's folder; kept in memory only.
    KV_ATTR_FLAGGED(Dir, CString, m_dir)

private:
    void copyFeatures(const Project& other);

    FeatureCollection* m_features;
    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<int> m_state;
    Flagged<CString> m_dir;
};

// A surface of the job (LandXML "Surface"): its name and descriptive
// attributes, its definition (points and faces), and its tie to the surface
// library, which holds the working triangulation under the surface's library
// name and forgets it when the element is deleted.
#pragma once

#include <memory>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

class Definition;

class Surface : public Object {
public:
    // Element type 9; shown in 3D, cached, visible; no definition;
    // registration switch on.
    explicit Surface(Object* parent);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    // Clears the library's surface of this name, then deletes the definition
    // and the features.
    ~Surface() override;

    FeatureCollection& Feature() { return *m_features; }
    const FeatureCollection& Feature() const { return *m_features; }
    // The definition, or null. The setter takes ownership; a definition it
    // replaces is not deleted.
    virtual Definition* getDefinition() const { return m_definition; }
    virtual void setDefinition(Definition* definition) { m_definition = definition; }

    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(OID, CString, m_OID)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

    // The name the surface library knows the surface by: the name without
    // any "." or blank.
    CString getNameSafe();

    // 1 when the surface is to be registered in the surface library.
    int initDM() const { return m_initDM; }
    // 3D segment key of the drawn triangulation; 0 none.
    long getTINKey() const { return m_tinKey; }
    void setTINKey(long key) { m_tinKey = key; }
    bool getSurfaceLoaded() const { return m_surfaceLoaded; }
    void setSurfaceLoaded(bool loaded) { m_surfaceLoaded = loaded; }

private:
    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<CString> m_OID;
    Flagged<int> m_state;
    Definition* m_definition = nullptr;
    std::unique_ptr<FeatureCollection> m_features;
    int m_initDM = 1;
    long m_tinKey = 0;
    bool m_surfaceLoaded = false;
    CString m_nameSafe;
};

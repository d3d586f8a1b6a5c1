// A terrain or design surface of the job (LandXML "Surface"): its name and
// descriptive attributes, its definition of points and faces, and its place
// in the surface library, where it is held under its library name (the name
// without "." and blanks) from the end of its element until it is deleted.
#pragma once

#include <memory>

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

class Definition;

class Surface : public Object {
public:
    // Longest 8-bit library name kept, terminator included.
    static constexpr int kNameCharSize = 260;

    // Element type 9; shown in 3D, cached, visible; no definition.
    explicit Surface(Object* parent);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    // Clears the surface's library name in the surface library, then deletes
    // the definition and the features.
    ~Surface() override;

    // Releases the definition's cached data, when there is a definition.
    void CacheUnload() override;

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

    // Reads name, desc and state, then creates the 3D segment named after
    // the surface when it is to be shown and has none.
    virtual void OnStartElement(const XML_Char** atts);
    // The element has been read: marks data and segment loaded as the flags
    // ask and, once only and when initDM answers 1, registers the surface
    // in the surface library with its definition's points and faces.
    virtual void OnEndElement();
    // Registers the surface the program builds from the job's points; the
    // program then hands it the points.
    void AddUserSurface();

    // The library name: Name without "." and blanks (also kept).
    CString getNameSafe();
    // The library name in the ANSI code page, cut to 259 bytes.
    const char* getNameChar();

    // 1 when the surface is to be registered at the end of its element.
    virtual int initDM() const { return m_initDM; }
    // Kept for the program's drawing subclass.
    int getSourceType() const { return m_sourceType; }
    void setSourceType(int type) { m_sourceType = type; }
    bool getSurfaceLoaded() const { return m_surfaceLoaded; }
    void setSurfaceLoaded(bool loaded) { m_surfaceLoaded = loaded; }
    long getTINKey() const { return m_tinKey; }
    void setTINKey(long key) { m_tinKey = key; }
    long getContourKey() const { return m_contourKey; }
    void setContourKey(long key) { m_contourKey = key; }

private:
    // Hands the definition's points and faces to the library surface.
    void handDefinition(const CString& libraryName);

    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<CString> m_OID;
    Flagged<int> m_state;
    Definition* m_definition = nullptr;
    std::unique_ptr<FeatureCollection> m_features;
    int m_initDM = 1;
    int m_registered = 0;
    int m_sourceType = 0;
    bool m_surfaceLoaded = false;
    long m_tinKey = 0;
    long m_contourKey = 0;
    CString m_nameSafe;
    char m_nameChar[kNameCharSize] = {};
};

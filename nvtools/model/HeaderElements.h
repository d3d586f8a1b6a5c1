// Small header and reference elements of the job document: the Application
// that wrote the job, a surface's source data, the stake list, an automap
// entry styling one feature code, and a DXF drawing shown as a background.
#pragma once

#include "core/CString.h"
#include "model/AttributeKinds.h"
#include "model/Object.h"

class FeatureControl;

inline constexpr LandXMLElemType kLandXMLElemSourceData = 11;
inline constexpr LandXMLElemType kLandXMLElemDXF = 61;
inline constexpr LandXMLElemType kLandXMLElemAutomap = 64;

// The LandXML "Application" element: the program that wrote the job.
class Application : public Object {
public:
    // No parent, element defaults.
    Application();
    Application(const Application&) = default;
    Application& operator=(const Application&) = default;
    ~Application() override;

    // <Application name desc manufacturer version manufacturerURL
    // timeStamp></Application>, each attribute only when it has a value.
    void toXml(FStream& out) override;

    // Setting raises the flag (an empty text too); resetting lowers it and
    // keeps the text.
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Manufacturer, CString, m_manufacturer)
    KV_ATTR_FLAGGED(Version, CString, m_version)
    KV_ATTR_FLAGGED(ManufacturerURL, CString, m_manufacturerURL)
    KV_ATTR_FLAGGED(TimeStamp, CString, m_timeStamp)

private:
    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<CString> m_manufacturer;
    Flagged<CString> m_version;
    Flagged<CString> m_manufacturerURL;
    Flagged<CString> m_timeStamp;
};

// The source-data element of a surface (element type 11); the program's
// class holds and writes its content.
class SourceData : public Object {
public:
    explicit SourceData(Object* parent);
    SourceData(const SourceData&) = default;
    SourceData& operator=(const SourceData&) = default;
    ~SourceData() override;
};

// The job's stake list. Adding a point gives it the next stake order and
// raises both counters; clearing the list brings them back to 0 and 1.
class StakingList : public Object {
public:
    explicit StakingList(Object* parent);
    StakingList(const StakingList& other) = default;
    StakingList& operator=(const StakingList& other) = default;
    ~StakingList() override;

    // Points on the list.
    int GetCount() const { return m_count; }
    // The stake order the next point added receives.
    int GetNextStakeOrder() const { return m_nextStakeOrder; }

protected:
    int m_count = 0;
    int m_nextStakeOrder = 1;
};

// One automap entry: the display style of points and lines of one feature
// code (element type 64, visible and loaded).
class AutomapObject : public Object {
public:
    AutomapObject();
    // The feature-code entry is owned: a copy would delete it twice.
    AutomapObject(const AutomapObject&) = delete;
    AutomapObject& operator=(const AutomapObject&) = delete;
    // Deletes the feature-code entry.
    ~AutomapObject() override;

    // The code of the entry's feature; empty while the entry has none.
    CString getName() const;
    // The entry's own name (the program gives it the same code).
    void setName(const CString& name) { m_name = name; }
    FeatureControl* getFeature() const { return m_feature; }
    // Takes ownership of feature (may be null); the entry held before is
    // deleted unless it is the same one.
    void setFeature(FeatureControl* feature);

protected:
    FeatureControl* m_feature = nullptr;
    CString m_name;
    // The display attributes as comma-separated values (the program keeps
    // 32 of them).
    CString m_attributes;
};

// A DXF drawing shown as a background layer (element type 61, visible).
class DXFObject : public Object {
public:
    explicit DXFObject(Object* parent);
    DXFObject(const DXFObject&) = default;
    DXFObject& operator=(const DXFObject&) = default;
    ~DXFObject() override;

    CString getName() const { return m_name; }
    void setName(const CString& name) { m_name = name; }
    // Path of the drawing.
    CString getFile() const { return m_file; }
    void setFile(const CString& file) { m_file = file; }

private:
    CString m_file;
    CString m_name;
};

// The job document: the root element standing for a job's LandXML file. It
// owns the job's units, project, application and roadway collections, carries
// the attributes of the LandXML root element and the switches that tell the
// program's writer which sections of the job to write.
#pragma once

#include <cstdint>

#include "core/CString.h"
#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

inline constexpr LandXMLElemType kLandXMLElemLandXML = 49;

class LXDoc : public Object {
public:
    // Number of section switches.
    static constexpr int kSectionCount = 16;

    // No parent, element type 49, loaded; no collections yet (lowInit makes
    // them). Version "1.0" is set; language "English" is there but not set.
    LXDoc();
    // The collections are owned: a copy would delete them twice.
    LXDoc(const LXDoc&) = delete;
    LXDoc& operator=(const LXDoc&) = delete;
    // Deletes the four collections that are still there.
    ~LXDoc() override;

    // Deletes the units, project, application and roadway collections (and
    // their members); the document then has none. Attributes and switches
    // stay.
    virtual void DeleteInternals();

    // The collections. A document without them (never initialised, or after
    // DeleteInternals) gets an empty one on first use, so a caller never
    // reaches through a null pointer.
    virtual const UnitsCollection& units() const;
    virtual UnitsCollection& units();
    virtual const ProjectCollection& project() const;
    virtual ProjectCollection& project();
    virtual const ApplicationCollection& application() const;
    virtual ApplicationCollection& application();
    virtual const RoadwaysCollection& roadways() const;
    virtual RoadwaysCollection& roadways();

    // Setting stores the value and raises its flag; resetting lowers the flag
    // and keeps the value.
    KV_ATTR_FLAGGED(Date, CString, m_date)
    KV_ATTR_FLAGGED(Time, CString, m_time)
    KV_ATTR_FLAGGED(Version, CString, m_version)
    KV_ATTR_FLAGGED(Language, CString, m_language)
    KV_ATTR_FLAGGED(ReadOnly, bool, m_readOnly)
    KV_ATTR_FLAGGED(LandXMLId, std::int32_t, m_landXMLId)
    KV_ATTR_FLAGGED(Crc, std::int32_t, m_crc)

    // True while the document holds its collections.
    bool hasCollections() const { return m_units || m_project || m_application || m_roadways; }

protected:
    // Replaces the four collections with new empty ones (units, project,
    // application, roadways), each flagged as loaded; the old ones and their
    // members are deleted. Starts a new, empty job.
    virtual void lowInit();

    // Section switches 1 to 16 at [0] to [15]: non-zero writes the section
    // (1 units, 3 project, 4 application, 5 alignments, 6 point groups, 7 the
    // active point group, 8 grade models, 10 parcels, 11 plan features, 14
    // surfaces, 16 figures).
    int m_writeSection[kSectionCount] = {1, 0, 1, 1, 1};

private:
    template <class C>
    static C& ensure(C*& collection);

    // Made on demand by the const accessors too.
    mutable UnitsCollection* m_units = nullptr;
    mutable RoadwaysCollection* m_roadways = nullptr;
    mutable ProjectCollection* m_project = nullptr;
    mutable ApplicationCollection* m_application = nullptr;

    Flagged<CString> m_date;
    Flagged<CString> m_time;
    Flagged<CString> m_version;
    Flagged<CString> m_language;
    Flagged<bool> m_readOnly;
    Flagged<std::int32_t> m_landXMLId;
    Flagged<std::int32_t> m_crc;
};

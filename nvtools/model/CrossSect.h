// One cross-section of an alignment at a station: its name, type and skew and
// the cut and fill areas, centroids and volumes stored with it.
#pragma once

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

// The values are only held and read; nothing here computes them. Station,
// centroid offsets in job units; skew angle in degrees; areas in square job
// units; volumes in cubic job units.
class CrossSect : public Object {
public:
    // Element type 45; cached only (not put into the 3D view).
    explicit CrossSect(Object* parent);
    // Owns its feature list, so it is never copied.
    CrossSect(const CrossSect&) = delete;
    CrossSect& operator=(const CrossSect&) = delete;
    // Deletes its features.
    ~CrossSect() override;

    virtual const FeatureCollection& Feature() const { return m_features; }
    virtual FeatureCollection& Feature() { return m_features; }

    KV_ATTR_FLAGGED(Sta, double, m_sta)
    KV_ATTR_FLAGGED(AngleSkew, double, m_angleSkew)
    KV_ATTR_FLAGGED(AreaCut, double, m_areaCut)
    KV_ATTR_FLAGGED(AreaFill, double, m_areaFill)
    KV_ATTR_FLAGGED(CentroidCut, double, m_centroidCut)
    KV_ATTR_FLAGGED(CentroidFill, double, m_centroidFill)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(SectType, CString, m_sectType)
    KV_ATTR_FLAGGED(VolumeCut, double, m_volumeCut)
    KV_ATTR_FLAGGED(VolumeFill, double, m_volumeFill)

    // Reads the start tag's attributes (names without regard to case; a
    // number that does not read is skipped). The section type is not part of
    // what is read. When the section is to be put into the 3D view and has no
    // segment yet, creates one named by the station ("%.6lf").
    void OnStartElement(const XML_Char** atts);

private:
    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<CString> m_sectType;
    Flagged<double> m_volumeFill;
    Flagged<double> m_volumeCut;
    Flagged<double> m_centroidFill;
    Flagged<double> m_centroidCut;
    Flagged<double> m_areaFill;
    Flagged<double> m_areaCut;
    Flagged<double> m_sta;
    Flagged<double> m_angleSkew;
    FeatureCollection m_features;
};

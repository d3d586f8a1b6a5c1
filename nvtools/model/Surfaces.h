// A group of the job's surfaces (LandXML "Surfaces") with its volume
// results: sets of volumes between a base and a comparison surface.
#pragma once

#include <memory>

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

// One volume between two surfaces (volumes in the job's volume unit).
class SurfVolume : public Object {
public:
    explicit SurfVolume(Object* parent = nullptr);
    SurfVolume(const SurfVolume&) = delete;
    SurfVolume& operator=(const SurfVolume&) = delete;
    // Deletes its features.
    ~SurfVolume() override;

    // "<SurfVolume" with surfBase, surfCompare, volCut, volFill, volTotal,
    // desc and name, the features, end tag.
    void toXml(FStream& out) override;

    FeatureCollection& Feature() { return *m_features; }
    const FeatureCollection& Feature() const { return *m_features; }

    KV_ATTR_FLAGGED(SurfBase, CString, m_surfBase)        // name of the base surface
    KV_ATTR_FLAGGED(SurfCompare, CString, m_surfCompare)  // name of the comparison surface
    KV_ATTR_FLAGGED(VolCut, double, m_volCut)
    KV_ATTR_FLAGGED(VolFill, double, m_volFill)
    KV_ATTR_FLAGGED(VolTotal, double, m_volTotal)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Name, CString, m_name)

private:
    Flagged<CString> m_surfBase;
    Flagged<CString> m_surfCompare;
    Flagged<double> m_volCut;
    Flagged<double> m_volFill;
    Flagged<double> m_volTotal;
    Flagged<CString> m_desc;
    Flagged<CString> m_name;
    std::unique_ptr<FeatureCollection> m_features;
};

// A set of volume results.
class SurfVolumes : public Object {
public:
    explicit SurfVolumes(Object* parent = nullptr);
    SurfVolumes(const SurfVolumes&) = delete;
    SurfVolumes& operator=(const SurfVolumes&) = delete;
    // Deletes its volumes and its features.
    ~SurfVolumes() override;

    // "<SurfVolumes" with desc, name and surfVolCalcMethod, the volumes, the
    // features, end tag.
    void toXml(FStream& out) override;

    SurfVolumeCollection& surfvolume() { return *m_volumes; }
    const SurfVolumeCollection& surfvolume() const { return *m_volumes; }
    FeatureCollection& Feature() { return *m_features; }
    const FeatureCollection& Feature() const { return *m_features; }

    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(SurfVolCalcMethod, int, m_surfVolCalcMethod)

private:
    Flagged<CString> m_desc;
    Flagged<CString> m_name;
    Flagged<int> m_surfVolCalcMethod;
    std::unique_ptr<SurfVolumeCollection> m_volumes;
    std::unique_ptr<FeatureCollection> m_features;
};

// The base of the program's surface group, which holds the surfaces and
// writes the group.
class Surfaces : public Object {
public:
    // Element type 8; shown in 3D, cached, visible.
    explicit Surfaces(Object* parent);
    Surfaces(const Surfaces&) = delete;
    Surfaces& operator=(const Surfaces&) = delete;
    // Deletes its volume sets and its features.
    ~Surfaces() override;

    // Reads name, desc and state, then creates the 3D segment named after
    // the group when it is to be shown and has none.
    virtual void OnStartElement(const XML_Char** atts);
    // Marks the data cached and the segment built, as the flags ask.
    virtual void OnEndElement();

    SurfVolumesCollection& surfvolumes() { return *m_volumes; }
    const SurfVolumesCollection& surfvolumes() const { return *m_volumes; }
    FeatureCollection& Feature() { return *m_features; }
    const FeatureCollection& Feature() const { return *m_features; }

    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

private:
    Flagged<CString> m_desc;
    Flagged<CString> m_name;
    Flagged<int> m_state;
    std::unique_ptr<SurfVolumesCollection> m_volumes;
    std::unique_ptr<FeatureCollection> m_features;
};

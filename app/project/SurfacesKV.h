// The program's surfaces: a surface with its source kind, the named set of
// surfaces that a LandXML Surfaces element or a surface file gives, and the
// job's collection of sets.
#pragma once

#include "model/ModelCollections.h"
#include "model/Surface.h"
#include "model/Surfaces.h"

class SurfaceKV;

// Where a surface's triangles come from.
enum SurfaceSourceKind {
    kSurfaceFromLandXML = 0,  // a LandXML Definition
    kSurfaceFromFile = 1,     // a surface file
    kSurfaceFromPoints = 2,   // the project's points and figures
};

// A set's surfaces, keyed by name.
class SurfaceCollectionKV : public OwnedStringMap<SurfaceKV> {};

class SurfaceKV : public Surface {
public:
    explicit SurfaceKV(Object* parent);
    ~SurfaceKV() override;

    // "Surface" with name, desc, OID and state when set, the definition and
    // the features.
    void toXml(FStream& out) override;
};

class SurfacesKV : public Surfaces {
public:
    explicit SurfacesKV(Object* parent);
    ~SurfacesKV() override;

    // "Surfaces" with desc, name and state when set, every surface in map
    // order, the features.
    void toXml(FStream& out) override;

    SurfaceCollectionKV& surfaces() { return m_surfaces; }
    const SurfaceCollectionKV& surfaces() const { return m_surfaces; }

private:
    SurfaceCollectionKV m_surfaces;
};

// The job's surface sets, keyed by name. Sets made elsewhere as plain
// Surfaces are held too; only SurfacesKV sets hold surfaces.
class SurfacesCollectionKV : public ElementCollection<OwnedStringMap<Surfaces>> {
public:
    SurfacesCollectionKV() : ElementCollection(nullptr) {}

    // Removes and deletes every surface of that source kind from every
    // set (its segment deleted first); the other surfaces stay in their
    // sets.
    void RemoveSurfacesOfKind(int kind);
};

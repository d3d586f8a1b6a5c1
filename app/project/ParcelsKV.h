// The program's parcels and plan features: each set owns its members by name,
// parcels write their LandXML elements, label themselves in the map and
// describe themselves in the heads-up display; plan features write nothing.
#pragma once

#include <expat.h>

#include "app/project/AlignmentCollectionsKV.h"
#include "model/ModelCollections.h"
#include "model/Parcel.h"
#include "model/PlanFeature.h"

class CoordGeom;
class ParcelKV;
class ParcelsKV;
class PlanFeatureKV;
class PlanFeaturesKV;

// A Parcels set's parcels, keyed by name.
class ParcelCollectionKV : public ElementCollection<OwnedStringMap<ParcelKV>> {
public:
    ParcelCollectionKV() : ElementCollection(nullptr) {}
};

// The job's Parcels sets, keyed by name.
class ParcelsCollectionKV : public ElementCollection<OwnedStringMap<ParcelsKV>> {
public:
    ParcelsCollectionKV() : ElementCollection(nullptr) {}
};

// A PlanFeatures set's plan features, keyed by name.
class PlanFeatureCollectionKV : public OwnedStringMap<PlanFeatureKV> {};

// The job's PlanFeatures sets, keyed by name; they write nothing.
class PlanFeaturesCollectionKV : public OwnedStringMap<PlanFeaturesKV> {};

class ParcelKV : public Parcel {
public:
    // parent: the ParcelsKV (not owned); no coordinate geometry.
    explicit ParcelKV(Object* parent);
    // Deletes the coordinate geometry, then the parcel.
    ~ParcelKV() override;

    // "Parcel" with every attribute that is set, the centre and the
    // coordinate geometry.
    void toXml(FStream& out) override;
    // The parcel's line: title, name, two blanks, desc.
    void getHUDInfo(CString& info) override;
    // Reads every attribute the writer writes (the base reads name and desc
    // and makes the segment).
    void OnStartElement(const XML_Char** atts) override;
    // End of the element: marks it loaded and puts its name into the map at
    // its centre.
    void DrawLabel();

    CoordGeom* getCoordGeom() const { return m_coordGeom; }
    // Takes ownership; a geometry held before is deleted.
    void setCoordGeom(CoordGeom* geometry);
    // Stores the corners of boundary as job points (a corner shared by two
    // elements once); unless pointsOnly, joins them into one new linework
    // figure and marks it finished.
    static void StoreVertices(CoordGeom* boundary, int pointsOnly);

private:
    CoordGeom* m_coordGeom = nullptr;
};

class ParcelsKV : public Parcels {
public:
    explicit ParcelsKV(Object* parent);
    ~ParcelsKV() override;

    // "Parcels" with desc, name and state when set, the parcels, the
    // features.
    void toXml(FStream& out) override;
    void OnEndElement();
    // A click on a parcel row (column 0, row > 0) fits the map to the parcel
    // when it is loaded and shown. 0 for the header row and other columns.
    int OnGridClick(CGridCtrl* grid, int row, int col) override;

    ParcelCollectionKV& parcels() { return *m_parcels; }
    const ParcelCollectionKV& parcels() const { return *m_parcels; }
    // Whether the parcels list shows the set's parcels (0 at construction).
    int isExpanded() const { return m_expanded; }
    void setExpanded(int expanded) { m_expanded = expanded ? 1 : 0; }

private:
    ParcelCollectionKV* m_parcels = nullptr;
    int m_expanded = 0;
};

class PlanFeatureKV : public PlanFeature {
public:
    explicit PlanFeatureKV(Object* parent);
    ~PlanFeatureKV() override;

    CoordGeomCollectionKV& coordGeoms() { return *m_coordGeoms; }
    const CoordGeomCollectionKV& coordGeoms() const { return *m_coordGeoms; }

private:
    CoordGeomCollectionKV* m_coordGeoms = nullptr;
};

class PlanFeaturesKV : public PlanFeatures {
public:
    explicit PlanFeaturesKV(Object* parent);
    ~PlanFeaturesKV() override;

    PlanFeatureCollectionKV& planFeatures() { return m_features; }
    const PlanFeatureCollectionKV& planFeatures() const { return m_features; }

private:
    PlanFeatureCollectionKV m_features;
};

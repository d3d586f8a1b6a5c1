// The job's land parcels and their named groups: attribute holders with a
// parcel's centre point and each element's features. The program's
// subclasses hold the lists, compute, draw and write them.
#pragma once

#include <memory>

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

class Center;

class Parcel : public Object {
public:
    // Element type 48; cached and shown in 3D; no centre point.
    explicit Parcel(Object* parent);
    Parcel(const Parcel&) = delete;
    Parcel& operator=(const Parcel&) = delete;
    // Deletes its centre point and its features.
    ~Parcel() override;

    // Reads name and desc only (the other attributes are the program's
    // parcel tools' to fill), then creates the 3D segment named after the
    // parcel, made visible, when it is to be shown and has none.
    virtual void OnStartElement(const XML_Char** atts);

    FeatureCollection& Feature() { return *m_features; }
    const FeatureCollection& Feature() const { return *m_features; }
    // The centre point, or null. The setter takes ownership; a point it
    // replaces is not deleted.
    virtual Center* getCenter() const { return m_center; }
    virtual void setCenter(Center* center) { m_center = center; }

    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(OID, CString, m_OID)
    KV_ATTR_FLAGGED(Area, double, m_area)  // job area unit
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(DirClosure, double, m_dirClosure)    // degrees
    KV_ATTR_FLAGGED(DistClosure, double, m_distClosure)  // job units
    KV_ATTR_FLAGGED(Owner, CString, m_owner)
    KV_ATTR_FLAGGED(ParcelType, CString, m_parcelType)
    KV_ATTR_FLAGGED(SetbackFront, double, m_setbackFront)  // job units
    KV_ATTR_FLAGGED(SetbackRear, double, m_setbackRear)
    KV_ATTR_FLAGGED(SetbackSide, double, m_setbackSide)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumParcelStateType
    KV_ATTR_FLAGGED(TaxId, CString, m_taxId)
    KV_ATTR_FLAGGED(Class, int, m_class)  // EnumParcelClass

private:
    Flagged<CString> m_name;
    Flagged<CString> m_OID;
    Flagged<double> m_area;
    Flagged<CString> m_desc;
    Flagged<double> m_dirClosure;
    Flagged<double> m_distClosure;
    Flagged<CString> m_owner;
    Flagged<CString> m_parcelType;
    Flagged<double> m_setbackFront;
    Flagged<double> m_setbackRear;
    Flagged<double> m_setbackSide;
    Flagged<int> m_state;
    Flagged<CString> m_taxId;
    Flagged<int> m_class;
    Center* m_center = nullptr;
    std::unique_ptr<FeatureCollection> m_features;
};

class Parcels : public Object {
public:
    // Element type 47; cached, shown in 3D and visible.
    explicit Parcels(Object* parent);
    Parcels(const Parcels&) = delete;
    Parcels& operator=(const Parcels&) = delete;
    // Deletes its features.
    ~Parcels() override;

    using Object::CreateNDCSegment;
    // Creates the 3D segment with that name.
    virtual void CreateNDCSegment(const CString& name);
    // Reads name, desc and state, then creates the 3D segment named after
    // the group when it is to be shown and has none.
    virtual void OnStartElement(const XML_Char** atts);

    FeatureCollection& Feature() { return *m_features; }
    const FeatureCollection& Feature() const { return *m_features; }

    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

private:
    Flagged<CString> m_desc;
    Flagged<CString> m_name;
    Flagged<int> m_state;
    std::unique_ptr<FeatureCollection> m_features;
};

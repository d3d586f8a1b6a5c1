// A straight element of a coordinate geometry, from its start point to its
// end point, with its direction, length and start station.
#pragma once

#include <cstddef>

#include <expat.h>

#include "core/CString.h"
#include "model/AttributeKinds.h"
#include "model/CoordGeomType.h"
#include "model/ModelCollections.h"

// Lengths and stations in job units; dir an azimuth in degrees clockwise from
// north.
class Line : public CoordGeomType {
public:
    // Element type 19; no points, no attribute values, an empty feature
    // list.
    explicit Line(Object* parent);
    // A copy of other as Copy makes it.
    explicit Line(const Line* other);
    // No parent (a bare null would name either constructor).
    explicit Line(std::nullptr_t) : Line(static_cast<Object*>(nullptr)) {}
    // The line owns its points and features: a copy would delete them
    // twice.
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    // Deletes the features; the base deletes the points.
    ~Line() override;

    // "<Line" with the attributes that have a value, the start and end
    // points, the features, end tag.
    void toXml(FStream& out) override;

    // The length attribute when set; otherwise the ground distance between
    // the points when both are present and distinct (stored without the
    // flag, so it follows the points), else the stored value.
    double getLength() const override;
    void setLength(double length) override { m_length.set(length); }
    bool hasValue_Length() const override { return m_length.has; }
    void resetValue_Length() override { m_length.has = false; }

    virtual const FeatureCollection& Feature() const { return m_features; }
    virtual FeatureCollection& Feature() { return m_features; }

    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    // The direction attribute when set; otherwise the azimuth from the start
    // to the end point when both are present and distinct, which then
    // becomes the attribute; else the stored value.
    virtual double getDir() const;
    virtual void setDir(double dir) { m_dir.set(dir); }
    virtual bool hasValue_Dir() const { return m_dir.has; }
    virtual void resetValue_Dir() { m_dir.has = false; }
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(StaStart, double, m_staStart)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType
    KV_ATTR_FLAGGED(OID, CString, m_OID)

    // Becomes a copy of other: its parent, its attributes that have a value
    // (not the OID) and copies of its points; no 3D segment. A point other
    // lacks is deleted here.
    void Copy(const Line* other);
    // Gives the line a new empty start and end point (replacing any it had).
    void Init();
    // Stores the ground distance and the azimuth between the points as
    // length and direction, leaving their flags as they are. Nothing
    // without both points or when either lacks plan coordinates.
    void UpdateLengthAndDir();
    // Sets the direction (with its flag) to the azimuth from the start to
    // the end point. Nothing without both points or when either lacks plan
    // coordinates.
    void Validate();

    // The job reader's start of the element: OID, name, desc, length, dir,
    // staStart, state; then the 3D segment when the line is to be shown and
    // has none yet.
    void OnStartElement(const XML_Char** atts);

private:
    void lowInit();
    void lowCopy(const Line& other);
    // Both points as records; false when either point is missing.
    bool pointRecords(Pnt& start, Pnt& end) const;

    Flagged<CString> m_desc;
    Flagged<CString> m_name;
    Flagged<CString> m_OID;
    Flagged<int> m_state;
    // Derived values are stored by the const getters.
    mutable Flagged<double> m_length;
    Flagged<double> m_staStart;
    mutable Flagged<double> m_dir;
    FeatureCollection m_features;
};

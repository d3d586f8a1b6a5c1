// A design profile of an alignment: its ordered vertical intersection points
// and vertical curves. Each vertical element keeps its station in the
// northing and its elevation in the elevation of its coordinate triple.
#pragma once

#include <memory>

#include "model/AttributeKinds.h"
#include "model/DoubleCollection.h"
#include "model/ModelCollections.h"

// A vertical point of intersection (station, elevation in job units).
class PVI : public DoubleCollection {
public:
    // Element type 40; cached and shown in 3D.
    explicit PVI(Object* parent);
    ~PVI() override;
    // "<PVI" with desc, ">", station and elevation, end tag.
    void toXml(FStream& out) override;

    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    double getStation() const { return getNorthing(); }
    void setStation(double station) { setNorthing(station); }

    // Takes other's description when it has one, and its station and
    // elevation.
    void Copy(const PVI* other);

private:
    Flagged<CString> m_desc;
};

// A symmetric parabolic vertical curve at its PVI (length in job units).
class ParaCurve : public DoubleCollection {
public:
    // Element type 41.
    explicit ParaCurve(Object* parent);
    ~ParaCurve() override;
    void toXml(FStream& out) override;

    KV_ATTR_FLAGGED(Length, double, m_length)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    double getStation() const { return getNorthing(); }
    void setStation(double station) { setNorthing(station); }

    void Copy(const ParaCurve* other);

private:
    Flagged<double> m_length;
    Flagged<CString> m_desc;
};

// An unsymmetric parabolic vertical curve at its PVI (lengths in job units).
class UnsymParaCurve : public DoubleCollection {
public:
    // Element type 42.
    explicit UnsymParaCurve(Object* parent);
    ~UnsymParaCurve() override;
    void toXml(FStream& out) override;

    KV_ATTR_FLAGGED(LengthIn, double, m_lengthIn)
    KV_ATTR_FLAGGED(LengthOut, double, m_lengthOut)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    double getStation() const { return getNorthing(); }
    void setStation(double station) { setNorthing(station); }

    // Takes other's description when it has one, then both lengths, station
    // and elevation as they stand.
    void Copy(const UnsymParaCurve* other);

private:
    Flagged<double> m_lengthIn;
    Flagged<double> m_lengthOut;
    Flagged<CString> m_desc;
};

class ProfAlign : public Object {
public:
    // Element type 38, cached only; vertical exaggeration 1.
    explicit ProfAlign(Object* parent);
    ProfAlign(const ProfAlign&) = delete;
    ProfAlign& operator=(const ProfAlign&) = delete;
    // Deletes its vertical elements and its features.
    ~ProfAlign() override;

    // "<ProfAlign" with name, desc and state, the vertical elements in order,
    // end tag (the features are not written).
    void toXml(FStream& out) override;

    PVIElementCollection& PVIElements() { return *m_elements; }
    const PVIElementCollection& PVIElements() const { return *m_elements; }
    FeatureCollection& Feature() { return *m_features; }
    const FeatureCollection& Feature() const { return *m_features; }

    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

    // Factor the program's drawing multiplies elevations by.
    double getVertExaggeration() const { return m_vertExaggeration; }
    void setVertExaggeration(double factor) { m_vertExaggeration = factor; }

    // Takes other's desc, name and state where it has them, and replaces
    // this profile's vertical elements by copies of other's PVI, ParaCurve
    // and UnsymParaCurve elements, in order. Features are not copied.
    void Copy(const ProfAlign* other);

private:
    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<int> m_state;
    int m_reserved = 0;
    double m_vertExaggeration = 1.0;
    std::unique_ptr<PVIElementCollection> m_elements;
    std::unique_ptr<FeatureCollection> m_features;
};

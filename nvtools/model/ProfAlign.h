// A design profile of an alignment: its ordered vertical intersection points
// and vertical curves. Each vertical element keeps its station in the
// northing and its elevation in the elevation of its coordinate triple.
#pragma once

#include <memory>

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/DoubleCollection.h"
#include "model/ModelCollections.h"

// The element text of a vertical element, "station elevation" (job units):
// both are taken when it holds exactly two finite numbers; otherwise the
// element keeps what it had and false is returned.
bool readStationElevation(DoubleCollection& element, const wchar_t* text);
// The same text written: the station, then the elevation after one blank,
// each only when set.
void writeStationElevation(FStream& out, const DoubleCollection& element);

// A vertical point of intersection (station, elevation in job units).
class PVI : public DoubleCollection {
public:
    // Element type 40; cached and shown in 3D.
    explicit PVI(Object* parent);
    ~PVI() override;
    // "<PVI" with desc, ">", station and elevation, end tag.
    void toXml(FStream& out) override;

    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    // Station (job units) in the northing; -99999999.0 when unset.
    virtual double getStation() const { return getNorthing(); }
    virtual void setStation(double station) { setNorthing(station); }

    // Reads desc.
    virtual void OnStartElement(const XML_Char** atts);
    // The element text "station elevation" (readStationElevation).
    virtual void OnEndElement(const wchar_t* text);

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
    // Station (job units) in the northing; -99999999.0 when unset.
    virtual double getStation() const { return getNorthing(); }
    virtual void setStation(double station) { setNorthing(station); }

    // Reads desc and length.
    virtual void OnStartElement(const XML_Char** atts);
    // As PVI::OnEndElement.
    virtual void OnEndElement(const wchar_t* text);

    // Takes other's description and length where it has them, and its
    // station and elevation.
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
    // Station (job units) in the northing; -99999999.0 when unset.
    virtual double getStation() const { return getNorthing(); }
    virtual void setStation(double station) { setNorthing(station); }

    // Reads desc, lengthIn and lengthOut.
    virtual void OnStartElement(const XML_Char** atts);
    // As PVI::OnEndElement.
    virtual void OnEndElement(const wchar_t* text);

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

    // Reads name, desc and state, then creates the 3D segment named after
    // the profile when it is to be shown and has none.
    virtual void OnStartElement(const XML_Char** atts);
    // The element text; nothing to do here.
    virtual void OnEndElement(const wchar_t* text);

    // Station and elevation (job units) of a vertical element (PVI,
    // ParaCurve, UnsymParaCurve, CircCurve); -99999999.0 for any other
    // element.
    double GetStation(const Object* element) const;
    double GetElev(const Object* element) const;
    // 1 when start <= station < start + length (stations in job units).
    int IsInRange(double station, double start, double length) const;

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

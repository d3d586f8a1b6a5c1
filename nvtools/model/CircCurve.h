// A circular vertical curve of a vertical profile: station and elevation as
// its element text, with its length, radius and description.
#pragma once

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/DoubleCollection.h"

// The station is the northing of the coordinate triple; the elevation is its
// elevation. Station, length and radius in job units. Holds, reads and writes
// the curve; the grade line works out its heights.
class CircCurve : public DoubleCollection {
public:
    // Element type 43; neither cached nor put into the 3D view.
    explicit CircCurve(Object* parent);
    // Owns nothing: a copy carries every value and the same parent.
    CircCurve(const CircCurve&) = default;
    CircCurve& operator=(const CircCurve&) = default;
    ~CircCurve() override;

    // "<CircCurve" with length, radius and desc when set, ">", station and
    // elevation as a PVI writes them, "</CircCurve>".
    void toXml(FStream& out) override;

    KV_ATTR_FLAGGED(Length, double, m_length)
    KV_ATTR_FLAGGED(Radius, double, m_radius)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)

    virtual double getStation() const { return getNorthing(); }
    virtual void setStation(double station) { setNorthing(station); }

    // Reads desc, length and radius (names without regard to case; a number
    // that does not read is skipped).
    void OnStartElement(const XML_Char** atts);
    // The element text "station elevation" (readStationElevation): false,
    // with nothing changed, when it does not read.
    bool OnEndElement(const wchar_t* text);

private:
    Flagged<double> m_length;
    Flagged<double> m_radius;
    Flagged<CString> m_desc;
};

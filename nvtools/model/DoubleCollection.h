// The element base of points and vertical elements: a northing, an easting and
// an elevation (job units), each of which may be unset, written as the
// element's coordinate text.
#pragma once

#include "compute/Pnt.h"
#include "model/Object.h"

class DoubleCollection : public Object {
public:
    // No parent (subclasses set it), element type none, all three unset.
    DoubleCollection();
    DoubleCollection(const DoubleCollection&) = default;
    DoubleCollection& operator=(const DoubleCollection&) = default;
    ~DoubleCollection() override;

    double getNorthing() const { return m_northing; }
    double getEasting() const { return m_easting; }
    double getElevation() const { return m_elevation; }
    // Storing UNSET_VALUE (or anything at or below it) unsets the value.
    void setNorthing(double v) { m_northing = v; }
    void setEasting(double v) { m_easting = v; }
    void setElevation(double v) { m_elevation = v; }
    // Set when strictly above UNSET_VALUE.
    bool hasValue_Northing() const { return m_northing > UNSET_VALUE; }
    bool hasValue_Easting() const { return m_easting > UNSET_VALUE; }
    bool hasValue_Elevation() const { return m_elevation > UNSET_VALUE; }
    void resetValue_Northing() { m_northing = UNSET_VALUE; }
    void resetValue_Easting() { m_easting = UNSET_VALUE; }
    void resetValue_Elevation() { m_elevation = UNSET_VALUE; }

    // The coordinate text, northing first as LandXML has it: "N E Z", "N E"
    // or "Z", single spaces, eight decimals; northing and easting only as a
    // pair.
    virtual void toStream(FStream& out);

private:
    double m_northing = UNSET_VALUE;
    double m_easting = UNSET_VALUE;
    double m_elevation = UNSET_VALUE;
};

/*
 * Writes a point's coordinates as text, leaving out what is unset.
 */
#include "model/DoubleCollection.h"

#include "model/FStream.h"
#include "model/ValueObject.h"

DoubleCollection::DoubleCollection() : Object(nullptr) {}

DoubleCollection::~DoubleCollection() = default;

void DoubleCollection::toStream(FStream& out) {
    const bool plan = hasValue_Northing() && hasValue_Easting();
    if (plan) {
        DoubleObject::streamOut(m_northing, out);
        out.write(L" ");
        DoubleObject::streamOut(m_easting, out);
        // Only an elevation that follows needs this space, so "N E" never ends in a blank.
        if (hasValue_Elevation()) out.write(L" ");
    }
    if (hasValue_Elevation()) DoubleObject::streamOut(m_elevation, out);
}

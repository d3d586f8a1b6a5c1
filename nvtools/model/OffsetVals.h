// The LandXML offset values of a position: in and out, left and right, up and
// down.
#pragma once

#include "model/AttributeKinds.h"
#include "model/Object.h"

// Offsets in job units. Each starts at 0.0 without a value.
class OffsetVals : public Object {
public:
    // No parent, no element type of its own, the element base's flags.
    OffsetVals();
    // Owns nothing: a copy carries every value and flag.
    OffsetVals(const OffsetVals&) = default;
    OffsetVals& operator=(const OffsetVals&) = default;
    ~OffsetVals() override;

    // "<OffsetVals" with offsetInOut, offsetLeftRight and offsetUpDown when
    // set, "></OffsetVals>".
    void toXml(FStream& out) override;

    KV_ATTR_FLAGGED(OffsetInOut, double, m_offsetInOut)
    KV_ATTR_FLAGGED(OffsetLeftRight, double, m_offsetLeftRight)
    KV_ATTR_FLAGGED(OffsetUpDown, double, m_offsetUpDown)

private:
    Flagged<double> m_offsetInOut;
    Flagged<double> m_offsetLeftRight;
    Flagged<double> m_offsetUpDown;
};

/*
 * Writes an offset element in which an offset without a value is left out, so a reader can tell it
 * from a real 0.0.
 */
#include "model/OffsetVals.h"

#include "model/XmlAttr.h"

OffsetVals::OffsetVals() : Object(nullptr) {}

OffsetVals::~OffsetVals() = default;

void OffsetVals::toXml(FStream& out) {
    xmlattr::startTag(out, L"OffsetVals");
    if (m_offsetInOut.has) xmlattr::real(out, L"offsetInOut", m_offsetInOut.value);
    if (m_offsetLeftRight.has) xmlattr::real(out, L"offsetLeftRight", m_offsetLeftRight.value);
    if (m_offsetUpDown.has) xmlattr::real(out, L"offsetUpDown", m_offsetUpDown.value);
    // Closes the start tag, so attributes must be written before it.
    out.write(L">");
    xmlattr::endTag(out, L"OffsetVals");
}

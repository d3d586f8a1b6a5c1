/*
 * Writes a feature as one XML element without content. The has-value marks decide which attributes
 * appear, not the text, so a code set to an empty string still gets its attribute.
 */
#include "model/LXFeature.h"

#include "model/FStream.h"
#include "model/ValueObject.h"

LXFeature::LXFeature(Object* parent) : Object(nullptr) { setParent(parent); }

LXFeature::~LXFeature() = default;

void LXFeature::toXml(FStream& out) {
    out.write(L"<");
    out.write(L"Feature");
    if (hasValue_Code()) {
        out.write(L" code=\"");
        StringObject::streamOut(getCode(), out);
        out.write(L"\"");
    }
    if (hasValue_Source()) {
        out.write(L" source=\"");
        StringObject::streamOut(getSource(), out);
        out.write(L"\"");
    }
    out.write(L">");
    out.write(L"</");
    out.write(L"Feature");
    out.write(L">");
}

/*
 * Gives plan features and their groups a 3D segment when their element starts, unless they already
 * have a key.
 */
#include "model/PlanFeature.h"

PlanFeature::PlanFeature(Object* parent) : Object(parent) { setLoadFlag(kLoadNDC | kLoadCache); }
PlanFeature::~PlanFeature() = default;

PlanFeatures::PlanFeatures(Object* parent) : Object(parent) { setLoadFlag(kLoadNDC | kLoadCache); }
PlanFeatures::~PlanFeatures() = default;

void PlanFeature::OnStartElement(const XML_Char**) {
    // The base creation sets the face, line, marker and text flags but not isVisible.
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(m_name);
}
void PlanFeature::OnEndElement() {}

void PlanFeatures::OnStartElement(const XML_Char**) {
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(m_name);
}
void PlanFeatures::OnEndElement() {}

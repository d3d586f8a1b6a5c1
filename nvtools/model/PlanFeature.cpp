#include "model/PlanFeature.h"

PlanFeature::PlanFeature(Object* parent) : Object(parent) { setLoadFlag(kLoadNDC | kLoadCache); }
PlanFeature::~PlanFeature() = default;

PlanFeatures::PlanFeatures(Object* parent) : Object(parent) { setLoadFlag(kLoadNDC | kLoadCache); }
PlanFeatures::~PlanFeatures() = default;

#include "model/StaEquation.h"

StaEquation::StaEquation() : Object(nullptr) {}

StaEquation::~StaEquation() = default;

#include "model/CgPoints.h"

#include "model/LXFeature.h"

CgPoints::CgPoints(Object* parent) : Object(nullptr), m_features(new FeatureCollection) {
    setType(kLandXMLElemCgPoints);
    setParent(parent);
}

CgPoints::~CgPoints() { delete m_features; }

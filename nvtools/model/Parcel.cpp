#include "model/Parcel.h"

#include "model/PointType.h"

Parcel::Parcel(Object* parent) : Object(parent), m_features(std::make_unique<FeatureCollection>()) {
    setType(48);
    setLoadFlag(kLoadNDC | kLoadCache);
}

Parcel::~Parcel() {
    delete m_center;
    m_center = nullptr;
    m_features.reset();
}

Parcels::Parcels(Object* parent) : Object(parent), m_features(std::make_unique<FeatureCollection>()) {
    setType(47);
    setLoadFlag(kDefaultLoadFlags);
}

Parcels::~Parcels() { m_features.reset(); }

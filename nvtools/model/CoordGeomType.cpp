#include "model/CoordGeomType.h"

#include "model/PointType.h"

CoordGeomType::CoordGeomType() : Object(nullptr) {}

CoordGeomType::~CoordGeomType() {
    delete m_start;
    delete m_end;
}

double CoordGeomType::getLength() const { return -99999999.0; }
void CoordGeomType::setLength(double) {}
bool CoordGeomType::hasValue_Length() const { return false; }
void CoordGeomType::resetValue_Length() {}
int CoordGeomType::getPntAtDistanceOffset(Pnt*, double, double) { return 0; }
int CoordGeomType::getDistanceOffsetAtPnt(double&, double&, double, double) { return 0; }

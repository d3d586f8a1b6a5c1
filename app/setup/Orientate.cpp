#include "app/setup/Orientate.h"

#include "model/CgPoint.h"

void COrientate::Clear()
{
    stationPoint = nullptr;
    backsightPoint = nullptr;
    stationSet = 0;
    backsightObserved = 0;
    heightSet = 0;
}

const Pnt* COrientate::GetStationPnt()
{
    if (!stationPoint)
        return nullptr;
    stationPoint->getPnt(stationPnt);
    return &stationPnt;
}

const Pnt* COrientate::GetBacksightPnt()
{
    if (!backsightPoint)
        return nullptr;
    backsightPoint->getPnt(backsightPnt);
    return &backsightPnt;
}

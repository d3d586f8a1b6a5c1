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

namespace {

// The record takes what the point's own class fills in, then the resolved
// coordinates, which every point class answers even where its record copy
// leaves them out.
void Refresh(CgPoint& point, Pnt& out)
{
    out.InitPnt();
    point.getPnt(out);
    out.SetCoords(point.getEasting(), point.getNorthing(), point.getElevation());
}

}  // namespace

const Pnt* COrientate::GetStationPnt()
{
    if (!stationPoint)
        return nullptr;
    Refresh(*stationPoint, stationPnt);
    return &stationPnt;
}

const Pnt* COrientate::GetBacksightPnt()
{
    if (!backsightPoint)
        return nullptr;
    Refresh(*backsightPoint, backsightPnt);
    return &backsightPnt;
}

int COrientate::IsStationPoint(const CString& name, unsigned instType) const
{
    if (instType != 2 && instType != 3 && instType != 256)
        return 0;
    for (const CgPoint* point : {stationPoint, backsightPoint})
        if (point && point->getName().CompareNoCase(name) == 0)
            return 1;
    return 0;
}

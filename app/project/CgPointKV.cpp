#include "app/project/CgPointKV.h"

#include "compute/Pnt.h"

CgPointKV::CgPointKV(Object* parent) : CgPoint(parent) {}

void CgPointKV::getPnt(Pnt* pnt)
{
    if (!pnt)
        return;
    pnt->InitPnt();
    pnt->key = static_cast<int>(m_key);
    pnt->easting = getEasting();
    pnt->northing = getNorthing();
    pnt->elevation = getElevation();
    pnt->status = 1;
    pnt->SetIdTxt(getName());
    pnt->SetDesc(hasValue_Code() ? getCode() : getDesc());
    pnt->SetNote(getNote());
}

/*
 * Fills a point from another by passing the source's values through this point's setters; the
 * geodetic set is copied only when the source has one, and neither m_key nor the marker key is
 * assigned here.
 */
#include "app/project/CgPointKV.h"

void CgPointKV::CopyFrom(const CgPoint* source)
{
    if (!source || source == this)
        return;
    setName(source->getName());
    setNorthing(source->getNorthing());
    setEasting(source->getEasting());
    setElevation(source->getElevation());
    setRole(source->getRole());
    setDTMAttribute(source->getDTMAttribute());
    setDesc(source->getDesc());
    setCode(source->getCode());
    setPntSurv(source->getPntSurv());
    setNote(source->getNote());
    setPointGeometry(source->getPointGeometry());
    setState(source->getState());
    if (source->HasGeodetic())
        SetGeodetic(source->GetLat(), source->GetLon(), source->GetHgt(), source->GetLatStdDev(),
                    source->GetLonStdDev(), source->GetHgtStdDev());
}

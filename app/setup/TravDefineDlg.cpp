#include "app/setup/TravDefineDlg.h"

#include "app/setup/Orientate.h"
#include "compute/StatusRecords.h"
#include "ui/CKVBaseApp.h"

void CTravDefineDlg::ResetTraverse(TscStat* status)
{
    if (!status) {
        CKVBaseApp* app = KVGetApp();
        status = app ? app->GetState() : nullptr;
    }
    m_status = status;
    if (!m_status)
        return;
    TravStat& trav = m_status->trav;
    trav.workInt = 0;  // traverses started
    trav.pnt1.InitPnt();
    trav.pnt2.InitPnt();
    trav.pnt4.InitPnt();
    trav.pnt5.InitPnt();
    if (!m_resetOnce) {
        trav.pnt6.InitPnt();
        trav.pnt7.InitPnt();
        m_resetOnce = 1;
    }
}

void CTravDefineDlg::AddTraverseStation(const Pnt& point, const Shot* observation, int kind)
{
    Station station;
    station.point = point;
    if (observation)
        station.observation = *observation;
    station.kind = kind;
    m_stations.push_back(station);
}

const CTravDefineDlg::Station* CTravDefineDlg::GetStation(int index) const
{
    return index >= 0 && index < GetStationCount() ? &m_stations[static_cast<size_t>(index)] : nullptr;
}

void CTravDefineDlg::StartTraverse(COrientate* orientation)
{
    m_stations.clear();
    if (!orientation || !orientation->IsReady(1))
        return;
    if (!m_status)
        ResetTraverse(nullptr);
    const Pnt* station = orientation->GetStationPnt();
    const Pnt* backsight = orientation->GetBacksightPnt();
    if (!station)
        return;
    if (m_status) {
        TravStat& trav = m_status->trav;
        trav.pnt1 = *station;
        if (backsight)
            trav.pnt2 = *backsight;
        else
            trav.pnt2.InitPnt();
        trav.pnt4 = *station;
        trav.totalDist = 0.0;
        trav.legCount = 0;
        ++trav.workInt;
    }
    if (backsight)
        AddTraverseStation(*backsight, nullptr, kBacksight);
    AddTraverseStation(*station, nullptr, kStation);
}

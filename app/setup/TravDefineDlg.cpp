#include "app/setup/TravDefineDlg.h"

#include "app/setup/Orientate.h"
#include "compute/StatusRecords.h"
#include "ui/CKVBaseApp.h"

CTravDefineDlg::~CTravDefineDlg() = default;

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
    if (!m_endPointsSet) {
        trav.pnt6.InitPnt();
        trav.pnt7.InitPnt();
        m_endPointsSet = 1;
    }
}

void CTravDefineDlg::AddRecord(const Pnt& point, const Shot* observation, int kind)
{
    auto record = std::make_unique<structTravRec>();
    record->pnt = point;
    if (observation)
        record->shot = *observation;
    record->type = kind;
    m_records.push_back(std::move(record));
}

void CTravDefineDlg::RemoveLastRecord()
{
    if (!m_records.empty())
        m_records.pop_back();
}

structTravRec* CTravDefineDlg::GetRecord(int index) const
{
    return index >= 0 && index < GetRecordCount() ? m_records[static_cast<size_t>(index)].get() : nullptr;
}

void CTravDefineDlg::StartTraverse(COrientate* orientation)
{
    ClearRecords();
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
    if (backsight && backsight->key != 0)
        AddRecord(*backsight, nullptr, kTravBacksight);
    AddRecord(*station, nullptr, kTravStart);
}

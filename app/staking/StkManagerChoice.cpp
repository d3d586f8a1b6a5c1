// Which point staking takes next: from the staking list in stake order, from
// the point table in table order, or the one nearest the rod.
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CgPointKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/StakingListKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "compute/crds.h"
#include "model/EnumTypes.h"
#include "ui/CLoadStr.h"

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CSvPnts* Store()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

COrientate* Setup()
{
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    return setup ? setup->GetOrientate() : nullptr;
}

void Tell(UINT text)
{
    CPrompt prompt(CString(CLoadStr(24730)), 4);
    prompt.ShowMessage(CString(CLoadStr(text)));
}

// A point that is the work of staking (a design staked out, or a stake's
// stored position), by the one table of roles.
bool IsStakedRole(int role) { return RoleIsStaked(role); }

}  // namespace

int StkManager::IsSetupPoint(const CString& name) const
{
    CKestrovaApp* app = App();
    COrientate* o = Setup();
    if (!app || !o || name.IsEmpty())
        return 0;
    // Only the point under the instrument cannot be staked: the backsight
    // is staked to check the setup.
    return o->IsStationPoint(name);
}

int StkManager::CheckPointStakeable(const Pnt& point, int useList, int interactive)
{
    if (IsSetupPoint(point.GetIdTxt())) {
        if (interactive == 1)
            Tell(24731);
        return 0;
    }
    if (point.status == 2 || point.status == 3) {
        if (interactive == 1)
            Tell(point.status == 2 ? 24732 : 24733);
        return 0;
    }
    CSvPnts* store = Store();
    CgPointKV* stored = store ? store->FindPoint(point.GetIdTxt()) : nullptr;
    if (stored && stored->IsPointStaked(useList)) {
        if (interactive != 1)
            return 0;
        m_restakeConfirmed = 1;
        CString text;
        text.Format(CString(CLoadStr(24734)), point.GetIdTxt().GetString());
        CPrompt prompt(CString(CLoadStr(24730)), 4);
        if (prompt.AskYesNo(text, 1) != 1) {
            m_restakeConfirmed = 0;
            return 0;
        }
    }
    return 1;
}

namespace {

// Walks the point table from from (next or previous); 1 with out filled.
int WalkTable(StkManager& stk, const Pnt& from, Pnt* out, int useList, int roleFilter, bool next)
{
    CSvPnts* store = Store();
    if (!store)
        return 0;
    // Following the list, a point the list does not give is looked for from
    // the table's start, not from where the surveyor stands in it.
    if (useList != 1 && from.status < 2) {
        Pnt walker = from;
        // The table is finite: each step moves on or reports the end.
        while (next ? store->GetNextPoint(&walker) : store->GetPreviousPoint(&walker)) {
            CgPointKV* stored = store->FindPoint(walker.GetIdTxt());
            if (!stored)
                continue;
            // A stake just stored is not a design to stake next.
            const bool take = roleFilter ? stored->getRole() == roleFilter
                                         : !IsStakedRole(stored->getRole()) &&
                                               stk.CheckPointStakeable(walker, useList, 0) == 1;
            if (take) {
                *out = walker;
                return 1;
            }
            if (walker.GetIdTxt() == from.GetIdTxt())
                break;
        }
    }
    // Round from the other end, without the role filter.
    CgPointKV* point = next ? store->GetFirstPoint() : store->GetLastPoint();
    if (!point)
        return 0;
    Pnt walker;
    point->getPnt(walker);
    const CString start = walker.GetIdTxt();
    for (int guard = 0; guard < 10000000; ++guard) {
        CgPointKV* stored = store->FindPoint(walker.GetIdTxt());
        if (stored && stored->IsPointStakable(useList) && !IsStakedRole(stored->getRole()) &&
            !stk.IsSetupPoint(walker.GetIdTxt())) {
            *out = walker;
            return 1;
        }
        if (!(next ? store->GetNextPoint(&walker) : store->GetPreviousPoint(&walker)))
            return 0;
        if (walker.GetIdTxt() == start)
            return 0;
    }
    return 0;
}

int ListStep(const Pnt& from, Pnt* out, bool next)
{
    CSvPnts* store = Store();
    Pnt current = from, got;
    StakingListKV& list = TheLXDoc().stakingList();
    const int found = next ? list.NextPoint(&current, &got) : list.PreviousPoint(&current, &got);
    if (found && store && store->ReadPoint(out, got.GetIdTxt()))
        return 1;
    return 0;
}

}  // namespace

int StkManager::NextStakePoint(const Pnt& from, Pnt* out, int useList, int roleFilter)
{
    const Pnt start = from;
    if (useList == 1 && ListStep(start, out, true))
        return 1;
    return WalkTable(*this, start, out, useList, roleFilter, true);
}

int StkManager::PreviousStakePoint(const Pnt& from, Pnt* out, int useList, int roleFilter)
{
    const Pnt start = from;
    if (useList == 1 && ListStep(start, out, false))
        return 1;
    return WalkTable(*this, start, out, useList, roleFilter, false);
}

int StkManager::FindStakePoint(const Pnt* position, const Pnt* last, int nearest, int useList, int roleFilter,
                               Pnt** out)
{
    if (IsStakeType(4) || IsStakeType(5))
        return 1;
    Pnt at;
    if (position && crds_xyDefined(position)) {
        at = *position;
    } else {
        COrientate* o = Setup();
        const Pnt* station = o ? o->GetStationPnt() : nullptr;
        if (!station)
            return 0;
        at = *station;
    }
    CSvPnts* store = Store();
    if (!store)
        return 0;
    Pnt chosen;
    int found = 0;
    const auto nearestInTable = [&] {
        if (CgPointKV* p = store->FindNearestPoint(at.northing, at.easting, at.GetIdTxt(), roleFilter, 1)) {
            p->getPnt(chosen);
            found = 1;
        }
    };
    if (useList == 1) {
        if (nearest == 1) {
            if (CgPointKV* p = TheLXDoc().stakingList().FindNearestTarget(at.northing, at.easting);
                p && !IsSetupPoint(p->getName()) && !IsStakedRole(p->getRole())) {
                p->getPnt(chosen);
                found = 1;
            }
        } else {
            found = ListStep(last ? *last : Pnt(), &chosen, true);
        }
    } else if (nearest == 1) {
        nearestInTable();
    } else if (last && !last->GetIdTxt().IsEmpty()) {
        found = NextStakePoint(*last, &chosen, 0, roleFilter);
    } else if (position && !position->GetIdTxt().IsEmpty()) {
        found = NextStakePoint(*position, &chosen, 0, roleFilter);
    } else {
        nearestInTable();
    }
    if (!found || !out)
        return 0;
    *out = new Pnt(chosen);
    return 1;
}

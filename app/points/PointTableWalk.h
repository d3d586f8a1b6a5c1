// The project's point table walked in record order, each record's point
// looked up in the point store: the order exports write points in.
#pragma once

#include <type_traits>

#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"

// One visit; false when it asks the walk to end.
template <typename Visit>
bool TableWalkGoesOn(Visit& visit, CgPointKV* point)
{
    if constexpr (std::is_same_v<decltype(visit(point)), bool>) {
        return visit(point);
    } else {
        visit(point);
        return true;
    }
}

// visit(CgPointKV*) for every record; null for a record whose point the
// store does not hold and, with includeDeleted, for a deleted record (so a
// caller can keep one entry per record). A visit that answers a bool ends
// the walk with false (a run stopped by its Cancel).
template <typename Visit>
void ForEachTablePoint(CSvPnts* store, bool includeDeleted, Visit visit)
{
    CgPointsKV* group = store ? store->GetPoints() : nullptr;
    CCgPointDBKV* table = group ? group->GetTable() : nullptr;
    if (!table || !table->GetData().isValid())
        return;
    const long count = table->GetData().recCount();
    for (long record = 1; record <= count; ++record) {
        if (!table->RecGoto(record))
            break;
        if (table->GetData().deleted()) {
            if (includeDeleted && !TableWalkGoesOn(visit, static_cast<CgPointKV*>(nullptr)))
                break;
            continue;
        }
        CgPointKV* point = store->FindPoint(table->ReadName());
        if ((point || includeDeleted) && !TableWalkGoesOn(visit, point))
            break;
    }
}

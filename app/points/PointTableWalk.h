// The project's point table walked in record order, each record's point
// looked up in the point store: the order exports write points in.
#pragma once

#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"

// visit(CgPointKV*) for every record; null for a record whose point the
// store does not hold and, with includeDeleted, for a deleted record (so a
// caller can keep one entry per record).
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
            if (includeDeleted)
                visit(static_cast<CgPointKV*>(nullptr));
            continue;
        }
        CgPointKV* point = store->FindPoint(table->ReadName());
        if (point || includeDeleted)
            visit(point);
    }
}

/*
 * Totals alignments over the groups, copies template sides between lists and fetches the first
 * geometry group; both walks pass over null members.
 */
#include "app/project/AlignmentCollectionsKV.h"

#include "app/project/AlignmentKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/ZonesKV.h"

int AlignmentsCollectionKV::CountAlignments() const
{
    int count = 0;
    for (POSITION pos = GetStartPosition(); pos;) {
        CString key;
        Alignments* group = nullptr;
        GetNextAssoc(pos, key, group);
        if (group)
            count += static_cast<int>(group->alignment().GetCount());
    }
    return count;
}

// Sides already here stay ahead of the copies: two copied into a list of three leave five.
void ZonesCollectionKV::CopyFrom(const ZonesCollectionKV& source)
{
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        const ZonesKV* side = source.GetNext(pos);
        if (!side)
            continue;
        auto* copy = new ZonesKV(getParent());
        copy->Copy(side);
        AddTail(copy);
    }
}

// GetHead needs a non-empty list, hence the test first.
CoordGeomKV* CoordGeomCollectionKV::First() const { return IsEmpty() ? nullptr : GetHead(); }

/*
 * Keeps one point group per name, deleting the one it replaces, and empties loaded caches of
 * groups without a database.
 */
#include "app/project/PointCollectionsKV.h"

void CgPointsCollectionKV::AddGroup(CgPointsKV* group)
{
    if (!group)
        return;
    const CString key = group->getName();
    CgPointsKV* held = nullptr;
    // Filing the group already held must not delete it.
    if (Lookup(key, held) && held != group) {
        RemoveKey(key);
        delete held;
    }
    SetAt(key, group);
}

void CgPointsCollectionKV::UnloadCachedGroups()
{
    for (POSITION pos = GetStartPosition(); pos;) {
        CString key;
        CgPointsKV* group = nullptr;
        GetNextAssoc(pos, key, group);
        if (group && !group->has_Database() && group->isLoadedCache())
            group->CacheUnload();
    }
}

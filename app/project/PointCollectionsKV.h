// The job's point groups, keyed by group name: the groups read from job
// files (the active group belongs to the point store and is not held here).
#pragma once

#include "app/project/CgPointsKV.h"
#include "model/ModelCollections.h"

class CgPointsCollectionKV : public ElementCollection<OwnedStringMap<CgPointsKV>> {
public:
    CgPointsCollectionKV() : ElementCollection(nullptr) {}

    // Files the group under its name; a group of that name held before is
    // deleted (one group per key).
    void AddGroup(CgPointsKV* group);
    // Empties the cache of every group that is not bound to a table and has
    // loaded its points (a new job file block is about to be read).
    void UnloadCachedGroups();
};

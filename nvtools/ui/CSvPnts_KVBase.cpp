#include "ui/CSvPnts_KVBase.h"

CgPoint* CSvPnts_KVBase::IdLookup(long) { return nullptr; }

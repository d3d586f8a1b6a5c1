#include "compute/crds.h"

#include "compute/Pnt.h"
#include "model/CgPoint.h"
#include "ui/CKVBaseApp.h"
#include "ui/CPntNames.h"
#include "ui/CSvPnts_KVBase.h"

int crds_distUnits() { return KVGetApp()->Util_GetOldUnits(0); }

void crds_convDistUnits(int unit, double* dist) {
    if (dist == nullptr) {
        return;
    }
    const int job = crds_distUnits();
    if (unit == job || unit < 0 || unit > 2 || job < 0 || job > 2) {
        return;
    }
    switch (unit) {
        case CRDS_UNIT_FOOT:
            *dist *= job == CRDS_UNIT_US_FOOT ? 0.999998 : 0.3048;
            break;
        case CRDS_UNIT_US_FOOT:
            *dist *= job == CRDS_UNIT_FOOT ? 1.0000020000040002 : 0.30480060960121924;
            break;
        case CRDS_UNIT_METRE:
            if (job == CRDS_UNIT_FOOT) {
                *dist /= 0.3048;
            } else {
                *dist *= 3.2808333333333333;
            }
            break;
    }
}

int crds_pntExists(const int* key) {
    CSvPnts_KVBase* store = KVGetApp()->GetPointsBase();
    if (key == nullptr || store == nullptr) {
        return 0;
    }
    return store->IdLookup(*key) != nullptr ? 1 : 0;
}

CString crds_idToStr(const int* key) {
    CSvPnts_KVBase* store = KVGetApp()->GetPointsBase();
    if (key == nullptr || store == nullptr) {
        return CString();
    }
    const CgPoint* point = store->IdLookup(*key);
    return point != nullptr ? point->getName() : CString();
}

int crds_nameIsInList(const wchar_t* name, const wchar_t* first, const wchar_t* last) {
    // Without a job the rules of a new point store still order the names.
    static const CPntNames defaultRules;
    CSvPnts_KVBase* store = KVGetApp()->GetPointsBase();
    const CPntNames& rules = store != nullptr ? store->GetPntNames() : defaultRules;
    return rules.IsInList(name != nullptr ? name : L"", first != nullptr ? first : L"", last != nullptr ? last : L"");
}

int crds_xyDefined(const Pnt* pnt) {
    if (pnt == nullptr) {
        return 0;
    }
    return defined(pnt->easting) && defined(pnt->northing) ? 1 : 0;
}

int crds_typeNull() { return 0; }
int crds_typeMonument() { return 1; }
int crds_typeControl() { return 2; }
int crds_typeSideshot() { return 3; }
int crds_roleNull() { return 0; }
int crds_roleMeas() { return 1; }
int crds_roleTostake() { return 2; }
int crds_roleStaked() { return 3; }
int crds_roleCalcd() { return 4; }
int crds_roleAssistPnt() { return 5; }
int crds_roleEntered() { return 6; }
int crds_roleControl() { return 7; }
int crds_dtmNull() { return 0; }
int crds_dtmDeterminebyfeature() { return 1; }

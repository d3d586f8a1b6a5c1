// Point-record helpers that connect a field point with the job: stored-point
// look-up, name ranges, the job's distance unit and the point code tables.
#pragma once

#include "core/CString.h"

class Pnt;

// Distance unit codes.
enum : int {
    CRDS_UNIT_FOOT = 0,
    CRDS_UNIT_US_FOOT = 1,
    CRDS_UNIT_METRE = 2,
};

// The job's distance unit code; -1 when the program gives none.
int crds_distUnits();
// Converts *dist in place from unit (a unit code) into the job's unit.
// Equal units, or a code outside 0..2 on either side, change nothing.
void crds_convDistUnits(int unit, double* dist);
// 1 when the job's point store holds a point with that key.
int crds_pntExists(const int* key);
// The name of the job's stored point with that key; empty when none.
CString crds_idToStr(const int* key);
// 1 when name lies in the range first..last (both included, either order).
int crds_nameIsInList(const wchar_t* name, const wchar_t* first, const wchar_t* last);
// 1 when both easting and northing hold a value; the elevation does not count.
int crds_xyDefined(const Pnt* pnt);

// Point type codes.
int crds_typeNull();
int crds_typeMonument();
int crds_typeControl();
int crds_typeSideshot();
// Survey role codes.
int crds_roleNull();
int crds_roleMeas();
int crds_roleTostake();
int crds_roleStaked();
int crds_roleCalcd();
int crds_roleAssistPnt();
int crds_roleEntered();
int crds_roleControl();
// DTM attribute codes.
int crds_dtmNull();
int crds_dtmDeterminebyfeature();

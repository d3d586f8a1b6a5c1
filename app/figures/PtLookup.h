// The kept error of the last failed point look-up: the point tool bar's name
// look-up keeps it, the point store shows it when a vertex cannot be stored.
#pragma once

#include "core/CString.h"

class CgPoint;
class CSvPnts;

// 0 and the point (or, for a rejected name, null and the store's error
// kept); 1 when the name is valid and free.
int ptlookup_find(const wchar_t* name, CgPoint** point);
// Shows the kept error and returns 1; value when none is kept.
int ptlookup_showError(int value);
// Keeps the store's pending error (message, detail, third text, at most 79
// characters each) and clears it in the store; nothing without one.
void ptlookup_keepError(CSvPnts* store);
// The kept texts (tests and callers that show them elsewhere).
CString ptlookup_keptText(int which);

// Turning direction and lengths of the circular arc from PC about the centre C
// to PT. Lengths are ground lengths (the radius is the scaled distance PC-C).
#pragma once

#include "compute/Pnt.h"

// 1 when the short arc turns clockwise, -1 counterclockwise (also when PC or PT
// coincides with C), 0 for a half circle or PT in the direction of PC.
int crvdir(const Pnt* PC, const Pnt* C, const Pnt* PT);
// Signed length of the short arc (negative counterclockwise); 0 when PC or PT
// coincides with C.
double arc_len(const Pnt* PC, const Pnt* C, const Pnt* PT);
// Signed length of the long arc, whose sign is the opposite of the short
// arc's; the whole circle (negative) when PT lies in the direction of PC.
double arc_longLen(const Pnt* PC, const Pnt* C, const Pnt* PT);

/*
 * Puts an observation into its reset state, with readings that defined() rejects but a target
 * height of 0 that it accepts.
 */
#include "compute/Shot.h"

#include "compute/Pnt.h"

Shot::Shot() { InitShot(); }

void Shot::InitShot()
{
    hz = UNSET_VALUE;
    zenith = UNSET_VALUE;
    slopeDist = UNSET_VALUE;
    targetHt = 0.0;
}

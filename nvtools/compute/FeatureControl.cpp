/*
 * Puts a feature-code entry back to its defaults; the constructor runs the same reset.
 */
#include "compute/FeatureControl.h"

void FeatureControl::InitFeatureControl() {
    numberText.Empty();
    code.Empty();
    description.Empty();
    extraText.Empty();
    slot1 = slot2 = slot3 = 0;
    slot4 = slot5 = 0;
    flag1 = 1;
    flag2 = 1;
    flag3 = 0;
    a.Reset();
    b.Reset();
    c.Reset();
    d.Reset();
}

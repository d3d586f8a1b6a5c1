/*
 * Resets a node, at construction or later; its neighbours' links stay as they are.
 */
#include "ui/SegmentPnt.h"

SegmentPnt::SegmentPnt() { InitSegmentPnt(); }

void SegmentPnt::InitSegmentPnt() {
    prev = nullptr;
    next = nullptr;
    fig = nullptr;
    pnt.InitPnt();
    type = kLine;
    segKind = 0;
    num = 0;
    hKey = 0;
}

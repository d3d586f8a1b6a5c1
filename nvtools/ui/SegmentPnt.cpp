#include "ui/SegmentPnt.h"

SegmentPnt::SegmentPnt() { pnt.InitPnt(); }

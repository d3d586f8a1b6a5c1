#pragma once

#include "kits/CGridCtrl.h"

// Adds the pictures of a strip to a grid's image list: square pictures as
// wide as the strip is high, left to right, at most `most` of them. Returns
// how many were added (none for an empty strip).
int AddImageStrip(CGridImageList& list, const kv::draw::Image& strip, int most = 256);
